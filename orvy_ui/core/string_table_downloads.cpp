/*
 * Keeps the download page's texts, from the source list to the states of a background job, in a
 * constant array that callers read through a span. Only dl.ready carries a fourth text, because
 * its {0} is a count of models: 1 gives "1 model", 3 gives "3 models". The {0} in dl.heldByLimit
 * is a speed whose unit reads the same for any number.
 */
#include "core/string_table_rows.h"

namespace orvy {

namespace OrvyStringTable {

namespace {

// The download page: sources, the models they offer and the background jobs.
// clang-format off
constexpr Row kRows[] = {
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
};
// clang-format on

} // namespace

// dl.cancel and dl.retry repeat the words of common.cancel and common.retry but are rows of their
// own, so rewording one leaves the other as it was.
std::span<const Row> downloadRows()
{
    // Row has to be a complete type here, as the span steps through the array by its size.
    return kRows;
}

} // namespace OrvyStringTable

} // namespace orvy
