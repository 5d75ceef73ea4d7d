#include "downloads/file_transfer.h"

#include "base/regular_file.h"
#include "downloads/staged_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <chrono>

namespace orvy::backend {

using namespace std::chrono_literals;
using orvy::backend::StagedFile;

namespace {

// The most taken from the network per step; more arrives while a step is written.
constexpr qint64 kNetworkPiece = 4 * 1024 * 1024;
// The most the kernel copies per step from a file:// source: large enough that
// the steps cost nothing, small enough that cancel and progress stay prompt.
constexpr qint64 kCopyPiece = 16 * 1024 * 1024;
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

TransferError transferError(const QString &where, const QString &problem)
{
    return TransferError(QStringLiteral("%1: %2").arg(where, problem), TransferFailure::Transfer);
}

TransferError tooLarge(const QUrl &source)
{
    return transferError(source.toString(), QStringLiteral("larger than the manifest says"));
}

} // namespace

FileTransfer::FileTransfer(QNetworkAccessManager &network)
    : m_network(network)
{
    // One thread writes while the other hashes; a third would have nothing to do.
    m_workers.setMaxThreadCount(2);
}

QCoro::Task<> FileTransfer::fetch(std::shared_ptr<DownloadJob> job, QUrl source,
                                  QString destination, ManifestFile expected, qint64 bytesBefore,
                                  int run)
{
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // A leftover larger than the file can only be wrong; start that file over.
    if (QFileInfo(destination).size() > expected.size)
        QFile::remove(destination);
    if (source.isLocalFile()) {
        QCoro::Task<> local = fetchLocal(job, source, destination, expected, bytesBefore, run);
        co_await local;
    } else {
        QCoro::Task<> http = fetchHttp(job, source, destination, expected, bytesBefore, run);
        co_await http;
    }
}

void FileTransfer::verify(const StagedFile &staged, const QString &destination,
                          const ManifestFile &expected, const QString &modelId)
{
    if (staged.size() != expected.size) {
        QFile::remove(destination);
        throw TransferError(
            QStringLiteral("file %1 of %2 does not match its manifest (%3 bytes, not %4)")
                .arg(expected.path, modelId)
                .arg(staged.size())
                .arg(expected.size),
            TransferFailure::Verification);
    }
    if (staged.hexDigest() != expected.sha256) {
        // A corrupt file is dropped so a retry fetches it whole.
        QFile::remove(destination);
        throw TransferError(QStringLiteral("file %1 of %2 does not match its manifest (sha256)")
                                .arg(expected.path, modelId),
                            TransferFailure::Verification);
    }
}

QCoro::Task<> FileTransfer::fetchLocal(std::shared_ptr<DownloadJob> job, QUrl source,
                                       QString destination, ManifestFile expected,
                                       qint64 bytesBefore, int run)
{
    const QString sourcePath = source.toLocalFile();
    // Opened on a worker and only as a regular file: a FIFO or a stalled mount in
    // the source must not hold up the thread that answers requests.
    QCoro::Task<std::shared_ptr<RegularFile>> opening = RegularFile::open(sourcePath, m_workers);
    const std::shared_ptr<RegularFile> in = co_await opening;
    if (job->stale(run))
        throw canceledError();
    if (!in->isOpen())
        throw transferError(sourcePath, in->error());
    if (in->size() > expected.size)
        throw tooLarge(source);
    StagedFile staged(destination, m_workers);
    if (const QString problem = staged.open(); !problem.isEmpty())
        throw transferError(destination, problem);
    job->bytesDone = bytesBefore + staged.size();
    if (staged.size() > 0) {
        // Continue where an earlier attempt stopped; what it left is hashed first.
        QCoro::Task<QString> hashing = staged.hashExisting();
        const QString problem = co_await hashing;
        if (job->stale(run))
            throw canceledError();
        if (!problem.isEmpty())
            throw transferError(destination, problem);
    }
    // A source shorter than the manifest says is copied as it is and refused by
    // its size at the end.
    const qint64 available = in->size();
    SpeedMeter meter(*job);
    while (staged.size() < available) {
        staged.copyFrom(in->handle(), staged.size(), qMin(kCopyPiece, available - staged.size()));
        QCoro::Task<QString> settling = staged.settle();
        const QString problem = co_await settling;
        if (job->stale(run))
            throw canceledError();
        if (!problem.isEmpty())
            throw transferError(destination, problem);
        job->bytesDone = bytesBefore + staged.size();
        meter.update();
    }
    QCoro::Task<QString> finishing = staged.finish();
    const QString problem = co_await finishing;
    if (job->stale(run))
        throw canceledError();
    if (!problem.isEmpty())
        throw transferError(destination, problem);
    verify(staged, destination, expected, job->modelId);
}

QCoro::Task<> FileTransfer::fetchHttp(std::shared_ptr<DownloadJob> job, QUrl source,
                                      QString destination, ManifestFile expected,
                                      qint64 bytesBefore, int run)
{
    StagedFile staged(destination, m_workers);
    if (const QString problem = staged.open(); !problem.isEmpty())
        throw transferError(destination, problem);
    const qint64 have = staged.size();
    job->bytesDone = bytesBefore + have;
    if (have == expected.size && expected.size > 0) {
        // Complete from an earlier run; the checksum decides if it is right.
        QCoro::Task<QString> finishing = staged.finish();
        const QString problem = co_await finishing;
        if (job->stale(run))
            throw canceledError();
        if (!problem.isEmpty())
            throw transferError(destination, problem);
        verify(staged, destination, expected, job->modelId);
        co_return;
    }
    QNetworkRequest request(source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (have > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + '-');
    QNetworkReply *reply = m_network.get(request);
    // A bounded buffer holds the server back when the disk is slower than the net.
    reply->setReadBufferSize(4 * kNetworkPiece);
    job->activeReply = reply;
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });

    bool decided = false;
    SpeedMeter meter(*job);
    while (true) {
        if (job->stale(run)) {
            reply->abort();
            throw canceledError();
        }
        if (!decided && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            decided = true;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 206 && have > 0) {
                // The part kept from last time counts towards the hash too.
                QCoro::Task<QString> hashing = staged.hashExisting();
                const QString problem = co_await hashing;
                if (!problem.isEmpty()) {
                    reply->abort();
                    throw transferError(destination, problem);
                }
                continue; // re-checks the cancel first
            } else if (status == 200) {
                // The server ignored the range: take the whole file from the start.
                if (const QString problem = staged.restart(); !problem.isEmpty()) {
                    reply->abort();
                    throw transferError(destination, problem);
                }
                job->bytesDone = bytesBefore;
            } else if (status >= 400) {
                reply->abort();
                throw TransferError(
                    QStringLiteral("%1: HTTP %2").arg(source.toString()).arg(status),
                    TransferFailure::Transfer);
            }
        }
        if (decided && reply->bytesAvailable() > 0) {
            // The previous piece is written first; meanwhile more has arrived, so
            // the next piece is larger when the disk or the hash is the slower.
            QCoro::Task<QString> settling = staged.settle();
            const QString problem = co_await settling;
            if (!problem.isEmpty()) {
                reply->abort();
                throw transferError(destination, problem);
            }
            if (job->stale(run))
                continue;
            const QByteArray piece = reply->read(kNetworkPiece);
            if (staged.size() + piece.size() > expected.size) {
                reply->abort();
                throw tooLarge(source);
            }
            staged.append(piece);
            job->bytesDone = bytesBefore + staged.size();
            meter.update();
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
    // Whatever arrived is written out, so a retry can continue from there.
    QCoro::Task<QString> finishing = staged.finish();
    const QString problem = co_await finishing;
    if (job->stale(run))
        throw canceledError();
    if (reply->error() != QNetworkReply::NoError)
        throw transferError(source.toString(), reply->errorString());
    if (!problem.isEmpty())
        throw transferError(destination, problem);
    if (staged.size() < expected.size) {
        // The server said it was done, early: keep what came, a retry continues.
        throw TransferError(QStringLiteral("%1: the server sent %2 of %3 bytes")
                                .arg(source.toString())
                                .arg(staged.size())
                                .arg(expected.size),
                            TransferFailure::Transfer);
    }
    verify(staged, destination, expected, job->modelId);
}

} // namespace orvy::backend
