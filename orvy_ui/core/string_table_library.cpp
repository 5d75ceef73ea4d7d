/*
 * Holds one area's share of the interface texts as a constant array and hands it out as a
 * read-only span for the joined table. Each row is filled by position: key, Chinese text, English
 * text and, where needed, the English singular. All four fields are plain C strings, so texts put
 * in the wrong order still compile and simply show up in the wrong language.
 */
#include "core/string_table_rows.h"

namespace orvy {

namespace OrvyStringTable {

namespace {

// The brand, the sidebar and the window's buttons, the model library (the home
// page) and the model view.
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
};
// clang-format on

} // namespace

// Gives a view of the array and copies nothing. The array has static storage and its strings are
// literals, so the span and the pointers in it stay valid for the whole run.
std::span<const Row> libraryRows()
{
    // The span takes its length from the array's type, so a row added above is included with no
    // count to update. Only home.count sets enOne here; in the other rows it is null.
    return kRows;
}

} // namespace OrvyStringTable

} // namespace orvy
