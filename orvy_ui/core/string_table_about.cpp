/*
 * Holds the about page's texts as one constant array and hands it out as a read-only view. A row
 * is a key, its Chinese text, its English text and, where a count needs it, an English text for
 * one: with 1, about.contributions reads "1 commit", with 5 "5 commits".
 */
#include "core/string_table_rows.h"

namespace orvy {

namespace OrvyStringTable {

namespace {

// The about page.
// clang-format off
constexpr Row kRows[] = {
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
};
// clang-format on

} // namespace

// Sits outside the unnamed namespace so that other source files can link to it, while kRows stays
// private to this one.
std::span<const Row> aboutRows()
{
    // The span points at the array without copying it; kRows has static storage, so the view stays
    // valid after the return.
    return kRows;
}

} // namespace OrvyStringTable

} // namespace orvy
