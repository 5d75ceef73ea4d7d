#include "downloads/file_transfer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace orvy::backend {

using namespace std::chrono_literals;

namespace {

constexpr qint64 kChunk = 1024 * 1024;
// A server that sends nothing for this long is treated as gone.
constexpr auto kStallLimit = 60s;

// Keeps the job's speed as an average over the last half second or more.
class SpeedMeter
{
public:
    explicit SpeedMeter(DownloadJob &job)
        : m_job(job)
        , m_startBytes(job.bytesDone)
    {
        m_clock.start();
    }
    void update()
    {
        const qint64 ms = m_clock.elapsed();
        if (ms >= 500) {
            m_job.bytesPerSecond = double(m_job.bytesDone - m_startBytes) * 1000.0 / double(ms);
            m_startBytes = m_job.bytesDone;
            m_clock.restart();
        }
    }

private:
    DownloadJob &m_job;
    qint64 m_startBytes;
    QElapsedTimer m_clock;
};

TransferError canceledError()
{
    return TransferError(QStringLiteral("canceled"), TransferFailure::Canceled);
}

// The last bytes of a file sit in QFile's buffer until the flush; a full disk
// shows up there, and is worth its own words rather than a checksum mismatch.
void finishFile(QFile &out)
{
    if (!out.flush())
        throw TransferError(QStringLiteral("%1: %2").arg(out.fileName(), out.errorString()),
                            TransferFailure::Transfer);
    out.close();
}

} // namespace

FileTransfer::FileTransfer(QNetworkAccessManager &network)
    : m_network(network)
{
}

QCoro::Task<> FileTransfer::fetch(std::shared_ptr<DownloadJob> job, QUrl source,
                                  QString destination, qint64 expectedSize, qint64 bytesBefore,
                                  int run)
{
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // A leftover larger than the file can only be wrong; start that file over.
    if (QFileInfo(destination).size() > expectedSize)
        QFile::remove(destination);
    if (source.isLocalFile())
        co_await fetchLocal(job, source, destination, expectedSize, bytesBefore, run);
    else
        co_await fetchHttp(job, source, destination, expectedSize, bytesBefore, run);
}

QCoro::Task<> FileTransfer::fetchLocal(std::shared_ptr<DownloadJob> job, QUrl source,
                                       QString destination, qint64 expectedSize, qint64 bytesBefore,
                                       int run)
{
    QFile in(source.toLocalFile());
    if (!in.open(QIODevice::ReadOnly))
        throw TransferError(QStringLiteral("%1: %2").arg(source.toLocalFile(), in.errorString()),
                            TransferFailure::Transfer);
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        throw TransferError(QStringLiteral("%1: %2").arg(destination, out.errorString()),
                            TransferFailure::Transfer);
    qint64 have = out.size();
    if (have > 0 && !in.seek(have))
        throw TransferError(QStringLiteral("%1: %2").arg(source.toLocalFile(), in.errorString()),
                            TransferFailure::Transfer);
    SpeedMeter meter(*job);
    job->bytesDone = bytesBefore + have;
    while (have < expectedSize || !in.atEnd()) {
        if (job->stale(run))
            throw canceledError();
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            throw TransferError(QStringLiteral("%1: %2").arg(destination, out.errorString()),
                                TransferFailure::Transfer);
        have += chunk.size();
        job->bytesDone = bytesBefore + have;
        meter.update();
        // Give the server its turn between chunks, so requests (and cancel) are
        // answered while a large file is copied.
        co_await QCoro::sleepFor(0ms);
    }
    finishFile(out);
}

QCoro::Task<> FileTransfer::fetchHttp(std::shared_ptr<DownloadJob> job, QUrl source,
                                      QString destination, qint64 expectedSize, qint64 bytesBefore,
                                      int run)
{
    QFile out(destination);
    if (!out.open(QIODevice::ReadWrite))
        throw TransferError(QStringLiteral("%1: %2").arg(destination, out.errorString()),
                            TransferFailure::Transfer);
    const qint64 have = out.size();
    if (have == expectedSize && expectedSize > 0) {
        job->bytesDone = bytesBefore + have;
        co_return; // complete from an earlier run; the checksum decides if it is right
    }
    QNetworkRequest request(source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (have > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + '-');
    QNetworkReply *reply = m_network.get(request);
    // A bounded buffer holds the server back when the disk is slower than the net.
    reply->setReadBufferSize(16 * kChunk);
    job->activeReply = reply;
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });

    bool decided = false;
    qint64 written = have;
    SpeedMeter meter(*job);
    job->bytesDone = bytesBefore + have;
    while (true) {
        if (job->stale(run)) {
            reply->abort();
            throw canceledError();
        }
        if (!decided && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            decided = true;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 206 && have > 0) {
                out.seek(have);
            } else if (status == 200) {
                // The server ignored the range: take the whole file from the start.
                out.resize(0);
                out.seek(0);
                written = 0;
                job->bytesDone = bytesBefore;
            } else if (status >= 400) {
                reply->abort();
                throw TransferError(
                    QStringLiteral("%1: HTTP %2").arg(source.toString()).arg(status),
                    TransferFailure::Transfer);
            }
        }
        if (decided && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(4 * kChunk);
            if (out.write(chunk) != chunk.size())
                throw TransferError(QStringLiteral("%1: %2").arg(destination, out.errorString()),
                                    TransferFailure::Transfer);
            written += chunk.size();
            job->bytesDone = bytesBefore + written;
            meter.update();
            if (written > expectedSize) {
                reply->abort();
                throw TransferError(
                    QStringLiteral("%1: larger than the manifest says").arg(source.toString()),
                    TransferFailure::Transfer);
            }
            continue;
        }
        if (reply->isFinished())
            break;
        const bool more = co_await qCoro(reply).waitForReadyRead(kStallLimit);
        if (!more && !reply->isFinished() && !job->stale(run)) {
            reply->abort();
            throw TransferError(
                QStringLiteral("%1: the server stopped sending").arg(source.toString()),
                TransferFailure::Transfer);
        }
    }
    job->activeReply = nullptr;
    if (job->stale(run))
        throw canceledError();
    if (reply->error() != QNetworkReply::NoError) {
        out.flush();
        throw TransferError(QStringLiteral("%1: %2").arg(source.toString(), reply->errorString()),
                            TransferFailure::Transfer);
    }
    finishFile(out);
}

} // namespace orvy::backend
