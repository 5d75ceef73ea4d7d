/*
 * Supplies the user page's wording in both languages from a compile-time array, exposed through a
 * single accessor. The texts share the "user." prefix and cover logging in, the daily check-in,
 * the verification question, theme colours and the two small games. Values known only at run time
 * are left as numbered placeholders, and both languages of a row use the same numbers, so one list
 * of arguments fits either. Keep that match when rewording a row.
 */
#include "core/string_table_rows.h"

namespace orvy {

namespace OrvyStringTable {

namespace {

// The user page: the account, theme colours, the fortune roll and the random
// pick.
// clang-format off
constexpr Row kRows[] = {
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
};
// clang-format on

} // namespace

// Some numbers are part of the words: user.themeDesc spells out the prices 50 and 150, and
// user.refundHint the 80% and the hour, so changing one of those means editing both languages.
// user.customColorCost takes its price through {0} instead and has a fourth text, giving "150
// points" but "1 point". In English, "Sign in" serves both the daily check-in and the account
// login; the Chinese text tells which one a row means.
std::span<const Row> accountRows()
{
    // The array is constexpr, so it is complete before any code runs and this call gives the full
    // rows even during the start-up of other static objects.
    return kRows;
}

} // namespace OrvyStringTable

} // namespace orvy
