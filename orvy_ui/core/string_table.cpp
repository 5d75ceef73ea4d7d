/*
 * Holds the interface's texts in Chinese and English and hands them out by language code. The
 * texts sit in one constant array, and a small table of languages says which column of a row
 * belongs to which code. From these two, hash tables for lookup are built on first use and kept
 * until the program ends, one set for the normal texts and one for the English singulars. The
 * position of a language in the language table is also its position in both sets, so the three
 * must keep the same order and size. A code that is not in the table yields null or an empty list,
 * never another language's text.
 */
#include "core/string_table.h"

#include <array>
#include <iterator>

namespace orvy {

// Rows keep both languages of a key side by side, so a text and its
// translation are reviewed together and a key can never exist in one language
// only. Chinese texts use full-width punctuation and 「」 around quoted names;
// progress texts end in the single "…" character. Placeholders are "{0}",
// "{1}", ... filled by position (I18n::fill).
//
// A text that counts something ("{0} models") names the count {0}. English
// says "1 model" but "0 models" and "2 models", so such a row also carries the
// English singular (I18n::count picks it); Chinese has one form for every
// number and needs none.

namespace OrvyStringTable {

namespace {

// One line of the table. The fields are filled by position and all have the same type, so the
// compiler cannot notice two texts in the wrong order: swapping the second and third would show
// English to Chinese users and the reverse. A new language needs a field here, its text in each
// row and an entry in tableLanguages(). Put the field last with a default, or every row that gives
// a singular would shift by one.
struct Row
{
    // The name the text is looked up by, matched exactly. Nothing checks that keys are unique:
    // with a key listed twice, the lookup tables keep the later row's text, while entries() lists
    // both rows.
    const char *key;
    // UTF-8 bytes, decoded when the tables are built. The source has to be saved and compiled as
    // UTF-8, or the Chinese texts and characters such as "…" in the English ones come out garbled.
    const char *zhCN;
    // Mind the comma before this text. Adjacent string literals join into one, so without it the
    // Chinese and English texts would both land in zhCN and this pointer would be null, which
    // QString::fromUtf8 turns into an empty text. The row would still compile.
    const char *en;
    // Left out in most rows, which then get null and have no entry among the singulars. A row that
    // splits its English text over two literals, as "set.downloadLimit.desc" does, must have no
    // comma between them: the second half would become the singular and the normal text would stop
    // in mid-sentence. "lessons.noteTooLong" has no singular although it counts characters,
    // because its count is {1} and its {0} is the number of a step.
    const char *enOne = nullptr; // the English text for a count {0} of one
};

// clang-format off
constexpr Row kRows[] = {
    // Brand
    {"app.name", "Brisvel ORVY", "Brisvel ORVY"},
    {"app.tagline", "天文教学模型 · 可视化启动器", "Astronomy teaching models · visual launcher"},

    // Sidebar navigation
    {"nav.home", "主页", "Home"},
    {"nav.courseware", "等高线课件", "Contour Course"},
    {"nav.download", "下载", "Download"},
    {"nav.settings", "设置", "Settings"},
    {"nav.about", "关于", "About"},
    {"nav.user", "用户", "User"},
    {"window.minimize", "最小化", "Minimise"},
    {"window.maximize", "最大化", "Maximise"},
    {"window.restore", "还原", "Restore"},
    {"window.close", "关闭", "Close"},

    // Model library
    {"home.title", "模型库", "Model library"},
    {"home.subtitle",
     "选择模型，用可交互的三维演示讲清自转、公转与四季成因。",
     "Pick a model and explain rotation, revolution and the seasons with an interactive 3D scene."},
    {"home.launch", "启动模型", "Launch model"},
    {"home.download", "下载模型", "Get models"},
    {"home.settings", "设置", "Settings"},
    {"home.installed", "已安装模型", "Installed models"},
    {"home.count", "{0} 个模型", "{0} models", "{0} model"},
    {"home.noDescription", "暂无简介", "No description"},
    {"home.empty", "模型库还是空的", "No models yet"},
    {"home.emptyHint",
     "启动时会自动检查并下载模型。若当前断网：可把模型文件夹放进 .ORVY/model/ 后重新打开，或联网后在「下载」页点重试。",
     "Models are checked and downloaded on startup. Offline: drop model folders into .ORVY/model/ and reopen, or retry from the Download page once online."},
    {"home.emptyAction", "去下载模型", "Get models"},
    {"home.open", "打开目录", "Open folder"},
    {"home.delete", "删除", "Delete"},
    {"home.deleteConfirm",
     "删除模型「{0}」？模型文件会从本地模型库移除。",
     "Delete the model \"{0}\"? Its files will be removed from the local library."},
    {"home.stats.models", "已安装", "Installed"},
    {"home.stats.sources", "模型源", "Sources"},
    {"home.stats.memory", "内存预算", "Memory budget"},
    {"home.recent", "最近使用", "Recently used"},
    {"home.noBuiltin", "「{0}」暂时没有内置渲染实现", "\"{0}\" has no built-in renderer yet"},
    {"home.launchHint",
     "模型直接在应用内运行，可播放/暂停、切换视角并使用教学要点。",
     "Models render inside the app with play/pause, view controls and teaching notes."},

    // Model view
    {"model.back", "返回", "Back"},
    {"model.missing", "这个模型还没有 Qt 渲染实现", "This model has no Qt renderer yet"},
    {"model.missingHint",
     "请到「下载」页更新模型，或等待新版启动器。",
     "Update the model from the Download page, or wait for a newer launcher."},

    // Downloads: sources, remote models and background jobs
    {"dl.title", "下载模型", "Download models"},
    {"dl.subtitle",
     "选择一个模型源，查看它提供的模型。",
     "Pick a source to see the models it offers."},
    {"dl.sources", "模型源", "Sources"},
    {"dl.refresh", "刷新模型源", "Refresh sources"},
    {"dl.available", "可下载的模型", "Available models"},
    {"dl.download", "下载", "Download"},
    {"dl.installed", "已安装", "Installed"},
    {"dl.reinstall", "重新安装", "Reinstall"},
    {"dl.background", "后台任务", "Background tasks"},
    {"dl.bgEmpty", "暂无后台任务", "No background tasks"},
    {"dl.cancel", "取消", "Cancel"},
    {"dl.retry", "重试", "Retry"},
    {"dl.clearDone", "清除已结束", "Clear finished"},
    {"dl.removeTask", "移除", "Remove"},
    {"dl.status.queued", "排队中", "Queued"},
    {"dl.status.downloading", "下载中", "Downloading"},
    {"dl.status.done", "已完成", "Completed"},
    {"dl.status.failed", "失败", "Failed"},
    {"dl.status.canceled", "已取消", "Canceled"},
    {"dl.heldByLimit", "受下载限速限制，保持在 {0} KB/s", "Held to {0} KB/s by your download limit"},
    {"dl.empty", "这个源里没有模型", "No models in this source"},
    {"dl.emptyHint",
     "仓库需要包含 model/<模型ID>/<模型ID>.json 结构",
     "A source needs model/<model-id>/<model-id>.json layout"},
    {"dl.syncing", "正在同步模型源…", "Syncing sources…"},
    {"dl.ready", "共 {0} 个模型", "{0} models", "{0} model"},
    {"dl.fromCache", "来自本地缓存", "from local cache"},
    {"dl.pickSource", "请先选择一个模型源", "Pick a source first"},
    {"dl.signed", "已签名", "Signed"},
    {"dl.signedKey", "已签名 · 密钥 {0}", "Signed · key {0}"},
    {"dl.signedKeySpoken", "已签名，密钥指纹 {0}", "Signed, key fingerprint {0}"},

    // Settings
    {"set.title", "设置", "Settings"},
    {"set.subtitle",
     "语言、外观、性能与更新，修改后立即生效。",
     "Language, appearance, performance and updates; changes apply at once."},
    {"set.general", "常规", "General"},
    {"set.appearance", "外观", "Appearance"},
    {"set.theme", "主题", "Theme"},
    {"set.theme.desc",
     "深色、浅色，或跟随系统设置。",
     "Dark, light, or follow the system setting."},
    {"set.theme.dark", "深色", "Dark"},
    {"set.theme.light", "浅色", "Light"},
    {"set.theme.system", "跟随系统", "System"},
    {"set.language", "界面语言", "Language"},
    {"set.language.auto", "跟随系统", "Follow system"},
    {"set.fps", "渲染帧率", "Render frame rate"},
    {"set.fps.desc", "越高越顺滑，CPU 占用也越高。", "Higher is smoother but uses more CPU."},
    {"set.memory", "内存", "Memory"},
    {"set.memory.desc",
     "启动器把这份预算交给模型：模型自己决定用它缓存多少数据（贴图分辨率、缓冲等）。",
     "The launcher hands this budget to each model; models decide how much data to cache with it."},
    {"set.memory.current", "当前占用", "Current usage"},
    {"set.memory.auto", "自动分配内存预算", "Automatic memory budget"},
    {"set.memory.hint",
     "建议 2048 MB 以上，低配设备可选 1024 MB。",
     "2048 MB or more is recommended; 1024 MB for low-end devices."},
    {"set.downloads", "下载", "Downloads"},
    {"set.downloadLimit", "限制下载速度", "Limit download speed"},
    {"set.downloadLimit.speed", "最高速度", "Highest speed"},
    {"set.downloadLimit.desc",
     "所有下载合计不超过这个速度，上课时把学校的网络留给其他人。修改立即对正在进行的下载生效。",
     "All downloads together stay under this speed, leaving the school's network to everyone "
     "else during class. A change applies to running downloads at once."},
    {"set.sources", "模型源", "Model sources"},
    {"set.sources.desc",
     "停用的模型源不会出现在下载页。",
     "Disabled sources are hidden from the Download page."},
    {"set.sourceEnabled", "已启用", "Enabled"},
    {"set.storage", "存储", "Storage"},
    {"set.modelDir", "模型目录", "Model folder"},
    {"set.dataDir", "数据目录", "Data folder"},
    {"set.openFolder", "打开模型目录", "Open model folder"},
    {"set.clearCache", "清理缓存", "Clear cache"},
    {"set.cacheCleared", "缓存已清理", "Cache cleared"},
    {"set.about", "关于", "About"},
    {"set.version", "版本", "Version"},
    {"set.platform", "平台", "Platform"},
    {"set.license", "许可证", "License"},
    {"set.licenseValue", "MIT", "MIT"},
    {"set.checkUpdate", "启动时检查更新", "Check for updates on startup"},
    {"set.checkUpdate.desc",
     "启动时自动检查模型与启动器是否为最新版。",
     "Check on startup whether models and the launcher are up to date."},
    {"set.backend", "本地后端", "Local backend"},
    {"set.backend.desc",
     "界面（Qt，C++）与后端（自研 C++ 服务）相互独立，经本机 HTTP 通信；后端只监听回环地址。",
     "The interface (Qt, C++) and the backend (our own C++ service) run separately and talk over local HTTP; the backend listens on the loopback address only."},
    {"set.backend.ui", "模型窗口", "Model window"},
    {"set.backend.uiOk", "可用", "available"},
    {"set.backend.uiBad", "不可用", "unavailable"},

    // Sharing with the room: the settings card, and the download page's
    // network, folder and copy parts
    {"share.title", "共享", "Sharing"},
    {"share.switch", "在这个网络上共享我的模型", "Share my models on this network"},
    {"share.desc",
     "打开后，同一网络中的其他电脑可以从这台电脑下载已安装的模型（只读）。",
     "When on, other PCs on this network can download this PC's installed models (read only)."},
    {"share.name", "教室名称", "Room name"},
    {"share.addresses", "在其他电脑上输入的地址", "Address to type on another PC"},
    {"share.off", "未共享", "Not shared"},
    {"share.announced",
     "正在以「{0}」共享，同一网络中的电脑会自动发现它",
     "Shared as \"{0}\"; PCs on this network find it by themselves"},
    {"share.notAnnounced",
     "正在共享，但无法在网络上公布（没有 Avahi 服务）：请在其他电脑上输入下方地址",
     "Shared, but it cannot be announced on this network (no Avahi service): type the address below on the other PCs"},
    {"share.failed", "无法共享：{0}", "Cannot share: {0}"},
    {"dl.nearby", "本网络中的模型源", "On this network"},
    {"dl.nearbyHint", "同一网络中共享模型的电脑。", "PCs on this network that share their models."},
    {"dl.nearbyNone", "暂未发现共享模型的电脑", "No PC on this network shares its models yet"},
    {"dl.nearbyLooking", "正在查找…", "Looking…"},
    {"dl.nearbyAdd", "添加", "Add"},
    {"dl.nearbyAdded", "已添加", "Added"},
    {"dl.nearbyRefresh", "重新查找", "Look again"},
    {"dl.address", "其他电脑的地址", "Address of another PC"},
    {"dl.addressHint",
     "输入另一台电脑在「设置 › 共享」中显示的地址。",
     "Type the address the other PC shows under Settings › Sharing."},
    {"dl.addressAdd", "添加地址", "Add address"},
    {"dl.folders", "文件夹与 U 盘", "Folders and USB sticks"},
    {"dl.foldersHint",
     "把 U 盘上的模型源添加进来，或把已安装的模型复制到文件夹，带到别的电脑上安装。",
     "Add a source from a USB stick, or copy installed models into a folder to install them on another PC."},
    {"dl.addFolder", "添加文件夹作为模型源", "Add a folder as a source"},
    {"dl.addFolderTitle", "选择作为模型源的文件夹", "Choose the folder to add as a source"},
    {"dl.export", "复制到文件夹…", "Copy to a folder…"},
    {"dl.exportTitle", "复制模型到文件夹", "Copy models to a folder"},
    {"dl.exportPick",
     "选择要复制的已安装模型。复制好的文件夹可以在其他电脑上作为模型源添加。",
     "Pick the installed models to copy. The folder can then be added as a source on another PC."},
    {"dl.exportChooseFolder", "选择文件夹…", "Choose folder…"},
    {"dl.exportFolderTitle", "选择复制到的文件夹", "Choose the folder to copy into"},
    {"dl.exportNothing", "还没有可以复制的已安装模型", "There are no installed models to copy yet"},
    {"dl.exportStarted",
     "正在把 {0} 个模型复制到 {1}，进度见「后台任务」",
     "Copying {0} models to {1}; see Background tasks",
     "Copying {0} model to {1}; see Background tasks"},
    {"dl.removeSource", "移除模型源", "Remove source"},
    {"dl.removeSourceConfirm",
     "移除模型源「{0}」？已安装的模型会保留。",
     "Remove the source \"{0}\"? Installed models stay."},
    {"dl.status.exporting", "导出中", "Exporting"},
    // Display: contrast and display size, presenting, and outcomes
    {"set.contrast", "对比度", "Contrast"},
    {"set.contrast.standard", "标准", "Standard"},
    {"set.contrast.high", "高对比度", "High"},
    {"set.contrast.desc",
     "高对比度让文字和标记在投影仪上也清晰可辨。",
     "High contrast keeps text and marks clear on a projector."},
    {"set.uiScale", "显示大小", "Display size"},
    {"set.uiScale.desc",
     "放大整个界面和模型窗口，适合投影仪和高分辨率屏幕。",
     "Makes the whole interface and the model windows larger, for projectors and high-resolution screens."},
    {"set.uiScale.nextStart", "下次启动时生效", "Takes effect at the next start"},
    {"home.caption", "模型库", "MODEL LIBRARY"},
    {"home.present", "演示", "Present"},
    {"present.hint",
     "在第二块屏幕上全屏显示（只有一块屏幕时就在这块上），按 Esc 退出",
     "Full screen on the second screen (on this one when there is only one); Esc leaves"},
    {"course.fullScreen", "全屏", "Full screen"},
    {"course.present", "演示", "Present"},
    {"notice.reinstall", "重新安装", "Reinstall"},
    {"notice.openDownload", "打开下载页", "Open download page"},
    {"notice.reinstalling", "正在重新安装「{0}」…", "Reinstalling \"{0}\"…"},
    {"notice.notInSource", "在模型源中找不到「{0}」", "\"{0}\" is in none of the sources"},
    {"down.title", "ORVY 服务没有运行", "The ORVY service is not running"},
    {"down.help",
     "启动器需要它来列出和打开模型。请点击「重试」；如果仍然不行，请重新打开本程序，或请管理员检查安装。",
     "The launcher needs it to list and open models. Press Retry; if that does not help, open this program again or ask whoever looks after this computer to check the installation."},
    {"down.details", "详细信息", "Details"},
    {"down.tokenReady", "令牌已就绪", "session token ready"},
    {"down.tokenMissing", "缺少会话令牌", "no session token"},

    // Update check and update bar
    {"update.title", "更新", "Updates"},
    {"update.auto", "自动检查更新", "Automatic update check"},
    {"update.checkNow", "立即检查", "Check now"},
    {"update.source", "更新源", "Update source"},
    {"update.lastCheck", "上次检查", "Last checked"},
    {"update.never", "从未检查", "Never"},
    {"update.none", "已是最新版本", "Everything is up to date"},
    {"update.checking", "正在检查更新…", "Checking for updates…"},
    {"update.offline",
     "暂时无法连接更新服务器，继续使用本地模型",
     "Update server unavailable — continuing with local models"},
    {"update.noChange", "没有需要更新的模型", "No models needed updating"},
    {"update.applied", "已更新 {0} 个模型，立即生效", "Updated {0} models, applied now",
     "Updated {0} model, applied now"},
    {"update.done", "更新检查完成", "Update check complete"},
    {"update.pendingReady",
     "启动器新版 {0} 已就绪，下次启动生效",
     "Launcher {0} is ready, applies on next start"},

    // Shared buttons, titles and states
    {"common.cancel", "取消", "Cancel"},
    {"common.confirm", "确定", "Confirm"},
    {"common.delete", "删除", "Delete"},
    {"common.close", "关闭", "Close"},
    {"common.open", "打开", "Open"},
    {"common.applied", "已应用", "Applied"},
    {"common.confirmTitle", "请确认", "Please confirm"},
    {"common.retry", "重试", "Retry"},
    {"common.loading", "加载中…", "Loading…"},
    {"common.error", "出错了", "Something went wrong"},
    {"common.refresh", "刷新", "Refresh"},
    {"common.backendStartFailed", "无法启动本地后端：{0}", "Could not start the local backend: {0}"},
    {"common.backendDownHelp",
     "请确认 orvy-backend 与本程序在同一文件夹中，该文件夹可以写入且磁盘仍有空间，然后点击「重试」。也可以先运行 orvy-backend，再打开本程序。",
     "Make sure orvy-backend is in the same folder as this program, that the folder can be written to and the disk has space left, then press Retry. You can also start orvy-backend first and then open this program."},

    // About page
    {"about.developers", "开发者", "Developers"},
    {"about.contributorsHint",
     "来自代码仓库提交记录的贡献者。",
     "Contributors from the repository's commit history."},
    {"about.repository", "代码仓库", "Repository"},
    {"about.openRepository", "打开仓库", "Open repository"},
    {"about.redownload", "重新下载启动器", "Re-download launcher"},
    {"about.redownloading", "正在下载并校验…", "Downloading and verifying…"},
    {"about.redownloadOk",
     "已下载 v{0}，完整性校验通过（sha256 一致），重启后生效",
     "Downloaded v{0}, integrity verified (sha256 matched); applies after restart"},
    {"about.redownloadFail", "重新下载失败", "Re-download failed"},
    {"about.contributions", "{0} 次提交", "{0} commits", "{0} commit"},
    {"about.noContributors", "暂无贡献者信息", "No contributor information"},
    {"about.architecture", "架构", "Architecture"},
    {"about.architectureValue",
     "前端 Qt（C++）+ 后端自研 C++ 服务，经本机回环地址上的 HTTP 连接",
     "Qt (C++) front end + our own C++ backend service, joined over local HTTP on the loopback address"},
    {"about.sourceLanguage", "源代码语言", "Source language"},
    {"about.frontend", "前端框架", "Front end"},
    {"about.gitService", "Git 服务", "Git service"},
    {"about.thanks", "致谢", "Thanks"},
    {"about.thanksHint",
     "感谢为这个项目提供帮助的朋友。",
     "With thanks to those who helped this project."},
    {"about.thanksGit", "Git 托管与部署", "Git hosting and deployment"},
    {"about.thanksGeo", "地理内容指导", "Geography content guidance"},

    // Account, theme colours, fortune roll and random pick
    {"user.points", "积分", "Points"},
    {"user.days", "连续签到", "Streak"},
    {"user.signin", "签到", "Sign in"},
    {"user.login", "登录", "Log in"},
    {"user.register", "注册", "Register"},
    {"user.pick", "帮我选", "Random pick"},
    {"user.themeColor", "主题色", "Theme color"},
    {"user.username", "用户名", "Username"},
    {"user.password", "密码", "Password"},
    {"user.option1", "选项一", "Option 1"},
    {"user.option2", "选项二", "Option 2"},
    {"user.pickRandom", "随机选一个", "Pick one"},
    {"user.switchToRegister", "没有账号？去注册", "No account? Register"},
    {"user.switchToLogin", "已有账号？去登录", "Have an account? Log in"},
    {"user.loginSuccess", "登录成功", "Login successful"},
    {"user.registerSuccess", "注册成功", "Registration successful"},
    {"user.signinSuccess", "签到成功", "Signed in"},
    {"user.alreadySigned", "今天已经签到过了", "Already signed in today"},
    {"user.fillAll", "请填写用户名和密码", "Please fill in username and password"},
    {"user.fillOptions", "请填写两个选项", "Please fill in both options"},
    {"user.loginFirst", "请先登录", "Please login first"},
    {"user.notLoggedIn", "未登录", "Not signed in"},
    {"user.loginHint",
     "登录后可签到攒积分、解锁主题色",
     "Sign in to earn points and unlock theme colors"},
    {"user.logout", "退出登录", "Sign out"},
    {"user.logoutDone", "已退出登录", "Signed out"},
    {"user.cycleDay", "第 {0} / {1} 天", "Day {0} / {1}"},
    {"user.signedToday", "今天已签到，明天再来", "Signed in today, come back tomorrow"},
    {"user.signedTodayShort", "已签到", "Signed"},
    {"user.nextReward", "现在签到可得 {0} 积分", "Sign in now for {0} points",
     "Sign in now for {0} point"},
    {"user.refunded", "已退回", "refunded"},
    {"user.usernameRule",
     "1–20 个字符，不能有空格，不能与他人重复",
     "1–20 chars, no spaces, must be unique"},
    {"user.captcha", "点击刷新获取验证题", "Press refresh to get a question"},
    {"user.captchaMissing", "请先获取人机验证题", "Please load the verification question first"},
    {"user.captchaAnswer", "验证答案", "Answer"},
    {"user.fillCaptcha", "请填写验证码答案", "Please answer the verification question"},
    {"user.refreshCaptcha", "换一题", "New question"},
    {"user.noRecharge",
     "积分只能通过每日签到获得，不提供任何充值渠道。",
     "Points come from daily check-ins only. There is no way to buy points."},
    {"user.fortune", "今日运势", "Today's luck"},
    {"user.fortuneDesc",
     "每天可以无限次计算，纯属娱乐，不影响积分。",
     "Unlimited rolls per day. Just for fun — no points involved."},
    {"user.fortuneIdle", "点一下，看看今天的运气。", "Roll to see today's luck."},
    {"user.fortuneRoll", "测一测", "Roll"},
    {"user.fortuneAgain", "再测一次", "Roll again"},
    {"user.pickDesc", "写下两个选项，让随机替你决定。", "Type two options and let chance decide."},
    {"user.pickResult", "选中：", "Picked:"},
    {"user.themeDesc",
     "默认蓝色免费；预置色 50 积分一个，自定义色 150 积分一个。",
     "Default blue is free; preset colors cost 50, custom colors 150."},
    {"user.custom", "自定义", "Custom"},
    {"user.customColor", "自定义颜色", "Custom color"},
    {"user.customColorCost", "自定义颜色需要 {0} 积分。", "A custom color costs {0} points.",
     "A custom color costs {0} point."},
    {"user.confirmBuy", "确认购买", "Confirm purchase"},
    {"user.hexInvalid", "格式应为 #RRGGBB", "Format must be #RRGGBB"},
    {"user.free", "免费", "Free"},
    {"user.locked", "未解锁", "Locked"},
    {"user.themeUpdated", "主题色已更新", "Theme color updated"},
    {"user.refundHint",
     "1 小时内换色可退 80%，当前可退（剩余 {0}）",
     "Change within 1 hour for a 80% refund (left {0})"},
    {"user.minutes", "分钟", "min"},
    {"user.seconds", "秒", "s"},

    // Lessons, presenting a lesson and the teacher PIN
    {"nav.lessons", "课程", "Lessons"},
    {"lessons.subtitle",
     "提前备好课：把模型和课件按顺序排好，上课时逐步演示。",
     "Prepare a lesson ahead: the models and the courseware in order, then step through them in class."},
    {"lessons.new", "新建课程", "New lesson"},
    {"lessons.empty", "还没有课程", "No lessons yet"},
    {"lessons.emptyHint", "新建一个课程，把要讲的模型按顺序排好。", "Make a lesson and put the models you will teach in order."},
    {"lessons.stepCount", "{0} 个步骤", "{0} steps", "{0} step"},
    {"lessons.checking", "正在检查…", "Checking…"},
    {"lessons.ready", "已就绪", "Ready"},
    {"lessons.notReady", "尚未就绪", "Not ready"},
    {"lessons.checkFailed", "无法检查：{0}", "Could not check: {0}"},
    {"lessons.problem.missing", "第 {0} 步（{1}）：未安装", "Step {0} ({1}): not installed"},
    {"lessons.problem.damaged",
     "第 {0} 步（{1}）：已损坏，有文件缺失或被改动",
     "Step {0} ({1}): damaged, a file is missing or changed"},
    {"lessons.problem.outdated",
     "第 {0} 步（{1}）：已过时，有新版本",
     "Step {0} ({1}): outdated, a newer version is available"},
    {"lessons.problem.unknown", "第 {0} 步（{1}）：无法使用", "Step {0} ({1}): cannot be used"},
    {"lessons.fix", "修复", "Fix"},
    {"lessons.start", "开始", "Start"},
    {"lessons.edit", "编辑", "Edit"},
    {"lessons.fixStarted",
     "正在下载：{0}。下载完成后会重新检查。",
     "Downloading: {0}. The lesson is checked again once they are done."},
    {"lessons.fixUnavailable", "没有已启用的源提供：{0}", "No enabled source offers: {0}"},
    {"lessons.deleteConfirm", "确定删除课程「{0}」吗？", "Delete the lesson \"{0}\"?"},
    {"lessons.editTitle", "编辑课程", "Edit lesson"},
    {"lessons.titleLabel", "课程标题", "Lesson title"},
    {"lessons.steps", "步骤", "Steps"},
    {"lessons.noSteps",
     "还没有步骤。在下面选择模型或课件并添加。",
     "No steps yet. Pick a model or the courseware below and add it."},
    {"lessons.pick", "模型或课件", "Model or courseware"},
    {"lessons.addStep", "添加步骤", "Add step"},
    {"lessons.choiceInstalled", "{0}（已安装）", "{0} (installed)"},
    {"lessons.choiceAvailable", "{0}（可下载）", "{0} (to download)"},
    {"lessons.stepLabel", "第 {0} 步：{1}", "Step {0}: {1}"},
    {"lessons.note", "备注（只有老师看得到）", "Note (only the teacher sees it)"},
    {"lessons.moveUp", "上移", "Move up"},
    {"lessons.moveDown", "下移", "Move down"},
    {"lessons.removeStep", "移除步骤", "Remove step"},
    {"lessons.save", "保存", "Save"},
    {"lessons.needTitle", "请填写课程标题", "The lesson needs a title"},
    {"lessons.titleTooLong", "课程标题最多 {0} 个字符", "The title may be at most {0} characters long",
     "The title may be at most {0} character long"},
    {"lessons.needStep", "请至少添加一个步骤", "Add at least one step"},
    {"lessons.tooManySteps", "一个课程最多 {0} 个步骤", "A lesson has at most {0} steps",
     "A lesson has at most {0} step"},
    {"lessons.noteTooLong", "第 {0} 步的备注最多 {1} 个字符", "The note of step {0} may be at most {1} characters long"},
    {"present.position", "第 {0} 步，共 {1} 步", "Step {0} of {1}"},
    {"present.previous", "上一步", "Previous"},
    {"present.next", "下一步", "Next"},
    {"present.end", "结束", "End"},
    {"present.noNote", "这一步没有备注", "No note for this step"},
    {"present.modelWindow", "模型在自己的窗口中打开", "The model opens in its own window"},
    {"present.teacherPanel", "老师面板", "Teacher panel"},
    {"present.keys",
     "Page Down 或 → 下一步 · Page Up 或 ← 上一步 · Esc 结束",
     "Page Down or → next · Page Up or ← previous · Esc ends"},
    {"present.windowTitle", "演示：{0}", "Presenting: {0}"},
    {"teacher.title", "老师 PIN", "Teacher PIN"},
    {"teacher.promptTitle", "需要老师 PIN", "Teacher PIN needed"},
    {"teacher.unlock", "解锁", "Unlock"},
    {"teacher.statusNone",
     "未设置老师 PIN：任何人都可以更改设置和模型。",
     "No teacher PIN is set: anyone may change settings and models."},
    {"teacher.statusSet",
     "已设置老师 PIN：更改设置、删除模型、下载和编辑课程都需要它。",
     "A teacher PIN is set: changing settings, deleting models, downloads and editing lessons need it."},
    {"teacher.statusUnlocked", "本机已解锁，还剩 {0} 分钟。", "Unlocked here for {0} minutes more.",
     "Unlocked here for {0} minute more."},
    {"teacher.newPin", "新 PIN（4–12 位数字）", "New PIN (4–12 digits)"},
    {"teacher.currentPin", "当前 PIN", "Current PIN"},
    {"teacher.set", "设置 PIN", "Set PIN"},
    {"teacher.change", "更改 PIN", "Change PIN"},
    {"teacher.remove", "移除 PIN", "Remove PIN"},
    {"teacher.lockNow", "立即锁定", "Lock now"},
    {"teacher.badPin", "PIN 必须是 4 到 12 位数字", "The PIN must be 4 to 12 digits"},
    {"teacher.needCurrent", "请输入当前 PIN", "Enter the current PIN"},
    {"teacher.emptyPin", "请输入 PIN", "Enter the PIN"},
};
// clang-format on

struct Language
{
    // Compared whole and with case, so this spelling is the one callers must pass.
    QString code;
    // A pointer to a member of Row: it names a column, not a text. Applied to a row as
    // row.*language.text it gives that row's text, so for "nav.home" the first language gives "主页"
    // and the second "Home". This lets one loop serve every language without a branch on the code.
    const char *Row::*text;
    // Has to be tested before it is applied to a row: using a null member pointer is undefined,
    // not an empty text.
    const char *Row::*one; // its singular texts; null when it has no plural
};

// The languages in their fixed order: index 0 is "zh-CN" and index 1 is "en". texts() and
// singulars() fill their arrays by these same indices, so an entry added here needs a larger array
// and one more build call in both of them. If only the array sizes grew, the extra slot would be
// an empty hash, and the new language would look known but have no texts.
const std::array<Language, 2> &tableLanguages()
{
    // Made on the first call, not at program start, so code that runs during static initialisation
    // can use it already. C++ guarantees that a local static is initialised once even when several
    // threads arrive together. Being static also keeps its address fixed, which findLanguage() and
    // languageIndex() depend on.
    static const std::array<Language, 2> table {
        Language { QStringLiteral("zh-CN"), &Row::zhCN, nullptr },
        Language { QStringLiteral("en"), &Row::en, &Row::enOne },
    };
    return table;
}

// Finds the table entry for a code, or null when there is none. There is no fallback from a
// regional code to its base language: "en" is found, but "en-US", "EN" and "zh" are not. A setting
// such as "auto" has to be turned into one of the table's codes before it comes here. The pointer
// leads into the static table, so it stays valid and must not be deleted.
const Language *findLanguage(const QString &code)
{
    // The loop variable must stay a reference. Its address is returned, and the address of a copy
    // would dangle as soon as the loop moved on.
    for (const auto &language : tableLanguages()) {
        if (language.code == code)
            return &language;
    }
    return nullptr;
}

// Makes the lookup table of one language, from key to text, by reading a single column of each
// row. It converts every key and text to a QString, which costs an allocation for nearly each of
// them; this is why texts() keeps the result instead of calling this for every lookup.
QHash<QString, QString> buildTexts(const Language &language)
{
    QHash<QString, QString> texts;
    // The number of rows is known at compile time, so the hash gets its room once and does not
    // have to grow and rehash while it is filled.
    texts.reserve(std::size(kRows));
    // Insert replaces the value of a key that is already there, so the last of several rows with
    // the same key wins. The placeholders stay in the text as they are: "home.count" is stored as
    // "{0} models", and the number is put in later by whoever shows it.
    for (const Row &row : kRows)
        texts.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.*language.text));
    return texts;
}

// Makes the table of texts for a count of one, which holds only the keys that have such a text. In
// English "home.count" gives "{0} model", while "home.title" has no entry at all. The absence is
// the signal that the normal text is to be used for every number.
QHash<QString, QString> buildSingulars(const Language &language)
{
    QHash<QString, QString> texts;
    // Chinese ends here with an empty table. The check has to come before the loop, which applies
    // the member pointer to each row.
    if (!language.one)
        return texts;
    for (const Row &row : kRows) {
        // A row without a singular is skipped, not stored as an empty text. With an entry for it,
        // a lookup would succeed and a count of one would show nothing, instead of missing and
        // leaving the caller with the normal text.
        if (const char *one = row.*language.one)
            texts.insert(QString::fromUtf8(row.key), QString::fromUtf8(one));
    }
    return texts;
}

// The index of a table language in tableLanguages(), or -1.
qsizetype languageIndex(const QString &code)
{
    // The entry's distance from the start of the array is its index: "en" is the second entry, so
    // the subtraction gives 1. This is defined only because both pointers lead into the same
    // array, which holds as tableLanguages() returns a reference to one static object. If it
    // returned a copy, the two addresses would be unrelated.
    const Language *found = findLanguage(code);
    return found ? found - tableLanguages().data() : -1;
}

} // namespace

// The codes that the other functions accept, in table order: "zh-CN", then "en". The list is taken
// from the language table, so it cannot fall out of step with what findLanguage() finds.
const QStringList &languages()
{
    // The lambda is called on the spot, once, so the list can be filled in a loop and still be
    // const. Later calls return the same list, and the reference stays good until the program
    // ends.
    static const QStringList codes = [] {
        QStringList list;
        for (const auto &language : tableLanguages())
            list << language.code;
        return list;
    }();
    return codes;
}

// All keys and texts of one language as pairs, in the order of the rows, which a hash would not
// keep. The list is built anew on each call and belongs to the caller, so this suits going through
// the whole table and not looking up a single text; texts() is for that. Singulars are not
// included.
QList<std::pair<QString, QString>> entries(const QString &language)
{
    QList<std::pair<QString, QString>> list;
    const Language *found = findLanguage(language);
    // An unknown code gives an empty list. As the table has rows, a known language never does, so
    // callers can tell the two apart.
    if (!found)
        return list;
    list.reserve(std::size(kRows));
    // Here the column is reached through a pointer to the entry. The arrow binds tighter than the
    // member access, so row.*found->text reads as row.*(found->text) and needs no brackets.
    for (const Row &row : kRows)
        list.append({ QString::fromUtf8(row.key), QString::fromUtf8(row.*found->text) });
    return list;
}

// The lookup table of a language, or null when the code is not in the language table. The caller
// does not own it and may keep the pointer, since the tables live until the program ends and are
// not changed once built. The first call pays for both languages, whichever was asked for and even
// if the code is unknown; after that, switching language only means asking for the other pointer.
// A missing key is for the caller to handle: the hash's value() gives an empty string for it.
const QHash<QString, QString> *texts(const QString &language)
{
    // Built once per language on first use; screens look texts up on every
    // redraw, so each lookup is one hash probe.
    static const std::array<QHash<QString, QString>, 2> byLanguage {
        buildTexts(tableLanguages()[0]),
        buildTexts(tableLanguages()[1]),
    };
    // Looked up on every call, but this compares at most two codes, so a caller that needs many
    // texts loses little by asking each time.
    const qsizetype index = languageIndex(language);
    // The sign has to be tested before the cast: -1 turned into an unsigned index would be a huge
    // number, far outside the array.
    return index < 0 ? nullptr : &byLanguage[static_cast<std::size_t>(index)];
}

// The texts for a count of one. Null and an empty table mean different things here: null says that
// the language is unknown, while "zh-CN" gets a valid pointer to an empty table because it has one
// form for every number. So a caller checks the pointer first, then looks for the key, and takes
// the text from texts() when the key is missing.
const QHash<QString, QString> *singulars(const QString &language)
{
    // Separate from the array in texts(), so these tables are built only when a singular is first
    // asked for. The order must be that of tableLanguages(): with the two calls swapped, English
    // would find no singulars and Chinese would show the English ones.
    static const std::array<QHash<QString, QString>, 2> byLanguage {
        buildSingulars(tableLanguages()[0]),
        buildSingulars(tableLanguages()[1]),
    };
    const qsizetype index = languageIndex(language);
    // For "en" the index is 1 and this gives the address of the second table. The array is static,
    // so the address outlives the call.
    return index < 0 ? nullptr : &byLanguage[static_cast<std::size_t>(index)];
}

} // namespace OrvyStringTable

} // namespace orvy
