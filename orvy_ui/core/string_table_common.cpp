/*
 * Provides the wording that is not tied to one page, as a constant array behind one accessor. None
 * of these rows has a separate text for a count of one, since none of them counts anything.
 */
#include "core/string_table_rows.h"

namespace orvy {

namespace OrvyStringTable {

namespace {

// Buttons, titles and states every page shares.
// clang-format off
constexpr Row kRows[] = {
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
};
// clang-format on

} // namespace

// common.backendDownHelp quotes the button label from common.retry in both languages, so renaming
// that button means changing both rows.
std::span<const Row> commonRows()
{
    // Array order is kept in the span.
    return kRows;
}

} // namespace OrvyStringTable

} // namespace orvy
