/*
 * Turns a download job's state and byte counts into the JSON a client displays. toJson() gathers
 * the other methods' results: the progress fraction, the state name, the throttling flag and, for
 * a failed job, a headline by kind of failure. The transfer's speed cap reports in through
 * noteHeldBack(), whose mark runs out by itself, so nothing has to clear it.
 */
#include "downloads/download_job.h"

#include "base/text_format.h"

namespace orvy::backend {

double DownloadJob::progress() const
{
    // Comes before the size check, so a completed job shows 1.0 even when its total was never
    // known.
    if (state == State::Completed)
        return 1.0;
    if (bytesTotal <= 0)
        return 0.0;
    // Clamped because the count may pass the announced total: 300 of 400 bytes gives 0.75, 500 of
    // 400 gives 1.0.
    return qBound(0.0, double(bytesDone) / double(bytesTotal), 1.0);
}

void DownloadJob::noteHeldBack(qint64 bytesPerSecond)
{
    // Under a cap below what the line gives, a transfer waits several times a
    // second; a second without a wait means the cap no longer holds it.
    heldBackUntil = QDeadlineTimer(std::chrono::seconds(1));
    heldToBytesPerSecond = bytesPerSecond;
}

bool DownloadJob::throttled() const
{
    // The state is checked as well, since the mark can outlast the download by up to a second.
    return state == State::Downloading && !heldBackUntil.hasExpired();
}

QString DownloadJob::stateName(State state)
{
    // These names are the same in both languages, unlike statusText. Without a default case,
    // compilers can warn when a new state is not handled here.
    switch (state) {
    case State::Queued:
        return QStringLiteral("Queued");
    case State::Downloading:
        return QStringLiteral("Downloading");
    case State::Completed:
        return QStringLiteral("Completed");
    case State::Failed:
        return QStringLiteral("Failed");
    case State::Canceled:
        return QStringLiteral("Canceled");
    }
    return {};
}

QString DownloadJob::failureHeadline(const QString &language) const
{
    // Any language other than exactly "en" gets the Chinese text.
    const bool en = language == u"en";
    switch (failure) {
    case TransferFailure::Source:
        return en ? QStringLiteral("Cannot read the model source: ")
                  : QStringLiteral("无法读取模型源：");
    case TransferFailure::Verification:
        return en ? QStringLiteral("Verification failed: ") : QStringLiteral("文件校验失败：");
    case TransferFailure::Installation:
        return en ? QStringLiteral("Installation failed: ") : QStringLiteral("安装失败：");
    // These two have no headline of their own and share the general one below.
    case TransferFailure::Canceled:
    case TransferFailure::Transfer:
        break;
    }
    return en ? QStringLiteral("Download failed: ") : QStringLiteral("下载失败：");
}

QJsonObject DownloadJob::toJson(const QString &language) const
{
    const bool en = language == u"en";
    QString status;
    switch (state) {
    case State::Queued:
        status = en ? QStringLiteral("Waiting") : QStringLiteral("等待中");
        break;
    case State::Downloading:
        status = en ? QStringLiteral("Downloading") : QStringLiteral("下载中");
        break;
    case State::Completed:
        status = en ? QStringLiteral("Installed") : QStringLiteral("已安装");
        break;
    case State::Failed:
        status = en ? QStringLiteral("Failed") : QStringLiteral("失败");
        break;
    case State::Canceled:
        status = en ? QStringLiteral("Canceled") : QStringLiteral("已取消");
        break;
    }
    QString detail;
    // With an unknown total the detail stays empty. Otherwise 1536 of 3145728 bytes reads "1.5 KB
    // / 3.0 MB", with the speed added only while data is flowing.
    if (bytesTotal > 0) {
        detail = QStringLiteral("%1 / %2").arg(formatBytes(bytesDone), formatBytes(bytesTotal));
        if (state == State::Downloading && bytesPerSecond > 0)
            detail += QStringLiteral(" · ") + formatSpeed(bytesPerSecond);
    }
    // Name and version come from the manifest once there is one, and from the job's own fields
    // until then. limitKBps is a whole number: 524288 bytes per second becomes 512, and anything
    // under 1024 becomes 0.
    QJsonObject o {
        { QStringLiteral("id"), id },
        { QStringLiteral("modelId"), modelId },
        { QStringLiteral("name"), manifest ? manifest->displayName(language) : name },
        { QStringLiteral("version"), manifest ? manifest->version : version },
        { QStringLiteral("state"), stateName(state) },
        { QStringLiteral("progress"), progress() },
        { QStringLiteral("statusText"), status },
        { QStringLiteral("detailText"), detail },
        { QStringLiteral("isActive"), isActive() },
        { QStringLiteral("canRetry"), canRetry() },
        { QStringLiteral("isDone"), isDone() },
        { QStringLiteral("throttled"), throttled() },
        { QStringLiteral("limitKBps"), throttled() ? heldToBytesPerSecond / 1024 : 0 },
    };
    // The key is left out in other states, so its presence alone marks a failure.
    if (state == State::Failed)
        o.insert(QStringLiteral("error"), failureHeadline(language) + error);
    return o;
}

} // namespace orvy::backend
