#include "downloads/file_transfer.h"

#include "base/regular_file.h"
#include "downloads/staged_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <qcoro/qcoronetworkreply.h>

#include <chrono>
#include <optional>
#include <vector>

namespace orvy::backend {

using namespace std::chrono_literals;
using orvy::backend::StagedFile;

namespace {

// The most taken from the network per step; more arrives while a step is written.
constexpr qint64 kNetworkPiece = 1024 * 1024;
// What a reply may hold that has not been taken yet: without a cap, enough to
// keep the line busy while a step is written; under a cap, two steps, so the
// server is held back by the connection rather than running ahead into memory.
constexpr qint64 kReadAhead = 4 * kNetworkPiece;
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

// Keeps a reply listed on its job while it is in use, so that a cancel can
// abort it at once, and lets it go with the event loop afterwards.
class ListedReply
{
public:
    ListedReply(DownloadJob &job, QNetworkReply *reply)
        : m_job(job)
        , m_reply(reply)
    {
        m_job.activeReplies.append(reply);
    }
    ~ListedReply()
    {
        m_job.activeReplies.removeAll(m_reply);
        m_reply->deleteLater();
    }
    ListedReply(const ListedReply &) = delete;
    ListedReply &operator=(const ListedReply &) = delete;

private:
    DownloadJob &m_job;
    QNetworkReply *m_reply;
};

qint64 readAheadUnder(const DownloadLimit &limit)
{
    return limit.active() ? 2 * limit.pieceSize(kNetworkPiece) : kReadAhead;
}

// Lets the step in flight end before the file is given up, so that the event
// loop never waits for a worker when the file goes.
QCoro::Task<> letStepEnd(StagedFile &staged)
{
    QCoro::Task<QString> settling = staged.settle();
    co_await settling;
}

// A lane's network asks the first network's proxy factory (the proxy setting,
// else the environment) at each request, so every lane goes the same way.
class SameProxiesAs : public QNetworkProxyFactory
{
public:
    explicit SameProxiesAs(QNetworkAccessManager &network)
        : m_network(network)
    {
    }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (QNetworkProxyFactory *factory = m_network.proxyFactory())
            return factory->queryProxy(query);
        return { m_network.proxy() };
    }

private:
    QNetworkAccessManager &m_network;
};

} // namespace

// The files of one download, taken by the lanes one after another, and what
// they share: the job, its run, its speed and the first fault.
class FileTransfer::Batch
{
public:
    Batch(std::shared_ptr<DownloadJob> job, QList<FileToFetch> files, int run)
        : job(std::move(job))
        , run(run)
        , files(std::move(files))
        , meter(*this->job)
    {
    }

    // The run was cancelled, or another file failed: every lane stops.
    bool stopping() const { return failure.has_value() || job->stale(run); }

    // Keeps the first fault and stops the other files at once.
    void fail(const TransferError &error)
    {
        if (stopping())
            return;
        failure = error;
        for (const QPointer<QNetworkReply> &reply : job->activeReplies) {
            if (reply)
                reply->abort();
        }
    }

    // Moves the job's count of bytes done by what one file now has.
    void count(qint64 &counted, qint64 now)
    {
        job->bytesDone += now - counted;
        counted = now;
        meter.update();
    }

    const std::shared_ptr<DownloadJob> job;
    const int run;
    const QList<FileToFetch> files;
    qsizetype next = 0;
    std::optional<TransferError> failure;
    SpeedMeter meter;
};

FileTransfer::FileTransfer(QNetworkAccessManager &network,
                           std::function<qint64()> limitBytesPerSecond)
    : m_network(network)
    , m_limit(std::move(limitBytesPerSecond))
{
    // Each file in flight has one worker writing while another hashes.
    m_workers.setMaxThreadCount(qBound(2, QThread::idealThreadCount(), 2 * kFilesAtOnce));
}

QCoro::Task<> FileTransfer::fetch(std::shared_ptr<DownloadJob> job, QList<FileToFetch> files,
                                  int run)
{
    const qsizetype lanes = qMin<qsizetype>(kFilesAtOnce, files.size());
    auto batch = std::make_shared<Batch>(job, std::move(files), run);
    std::vector<QCoro::Task<>> running;
    for (int i = 0; i < int(lanes); ++i)
        running.push_back(lane(batch, i));
    // The lanes never throw, so this waits for every one of them.
    for (QCoro::Task<> &each : running)
        co_await each;
    if (job->stale(run))
        throw canceledError();
    if (batch->failure)
        throw *batch->failure;
}

QNetworkAccessManager &FileTransfer::networkOf(int lane)
{
    if (lane <= 0)
        return m_network;
    std::unique_ptr<QNetworkAccessManager> &network = m_laneNetworks.at(size_t(lane - 1));
    if (!network) {
        network = std::make_unique<QNetworkAccessManager>();
        network->setProxyFactory(new SameProxiesAs(m_network));
    }
    return *network;
}

QCoro::Task<> FileTransfer::lane(std::shared_ptr<Batch> batch, int index)
{
    while (!batch->stopping() && batch->next < batch->files.size()) {
        const FileToFetch file = batch->files.at(batch->next++);
        batch->job->currentFile = file.expected.path;
        try {
            QCoro::Task<> fetching = fetchOne(batch, file, index);
            co_await fetching;
        } catch (const TransferError &error) {
            batch->fail(error);
        } catch (const std::exception &error) {
            batch->fail(
                TransferError(QString::fromLocal8Bit(error.what()), TransferFailure::Transfer));
        }
    }
}

QCoro::Task<> FileTransfer::fetchOne(std::shared_ptr<Batch> batch, FileToFetch file, int lane)
{
    QDir().mkpath(QFileInfo(file.destination).absolutePath());
    // A leftover larger than the file can only be wrong; start that file over.
    if (QFileInfo(file.destination).size() > file.expected.size)
        QFile::remove(file.destination);
    if (file.source.isLocalFile()) {
        QCoro::Task<> local = fetchLocal(batch, file);
        co_await local;
    } else {
        QCoro::Task<> http = fetchHttp(batch, file, lane);
        co_await http;
    }
}

QCoro::Task<> FileTransfer::awaitTurn(std::shared_ptr<Batch> batch)
{
    QCoro::Task<bool> turn = m_limit.awaitTurn();
    const bool heldBack = co_await turn;
    if (heldBack && m_limit.active())
        batch->job->noteHeldBack(m_limit.bytesPerSecond());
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

QCoro::Task<> FileTransfer::fetchLocal(std::shared_ptr<Batch> batch, FileToFetch file)
{
    const QString sourcePath = file.source.toLocalFile();
    const QString &destination = file.destination;
    // Opened on a worker and only as a regular file: a FIFO or a stalled mount in
    // the source must not hold up the thread that answers requests.
    QCoro::Task<std::shared_ptr<RegularFile>> opening = RegularFile::open(sourcePath, m_workers);
    const std::shared_ptr<RegularFile> in = co_await opening;
    if (batch->stopping())
        throw canceledError();
    if (!in->isOpen())
        throw transferError(sourcePath, in->error());
    if (in->size() > file.expected.size)
        throw tooLarge(file.source);
    StagedFile staged(destination, m_workers);
    if (const QString problem = staged.open(); !problem.isEmpty())
        throw transferError(destination, problem);
    qint64 counted = 0;
    batch->count(counted, staged.size());
    if (staged.size() > 0) {
        // Continue where an earlier attempt stopped; what it left is hashed first.
        QCoro::Task<QString> hashing = staged.hashExisting();
        const QString problem = co_await hashing;
        if (batch->stopping())
            throw canceledError();
        if (!problem.isEmpty())
            throw transferError(destination, problem);
    }
    // A source shorter than the manifest says is copied as it is and refused by
    // its size at the end.
    const qint64 available = in->size();
    while (staged.size() < available) {
        QCoro::Task<> turn = awaitTurn(batch);
        co_await turn;
        if (batch->stopping())
            throw canceledError();
        const qint64 piece = m_limit.pieceSize(qMin(kCopyPiece, available - staged.size()));
        m_limit.charge(piece);
        staged.copyFrom(in->handle(), staged.size(), piece);
        QCoro::Task<QString> settling = staged.settle();
        const QString problem = co_await settling;
        if (batch->stopping())
            throw canceledError();
        if (!problem.isEmpty())
            throw transferError(destination, problem);
        batch->count(counted, staged.size());
    }
    QCoro::Task<QString> finishing = staged.finish();
    const QString problem = co_await finishing;
    if (batch->stopping())
        throw canceledError();
    if (!problem.isEmpty())
        throw transferError(destination, problem);
    verify(staged, destination, file.expected, batch->job->modelId);
}

QCoro::Task<> FileTransfer::fetchHttp(std::shared_ptr<Batch> batch, FileToFetch file, int lane)
{
    const QString &destination = file.destination;
    const ManifestFile &expected = file.expected;
    const QUrl &source = file.source;
    DownloadJob &job = *batch->job;
    StagedFile staged(destination, m_workers);
    if (const QString problem = staged.open(); !problem.isEmpty())
        throw transferError(destination, problem);
    const qint64 have = staged.size();
    qint64 counted = 0;
    batch->count(counted, have);
    if (have == expected.size && expected.size > 0) {
        // Complete from an earlier run; the checksum decides if it is right.
        QCoro::Task<QString> finishing = staged.finish();
        const QString problem = co_await finishing;
        if (batch->stopping())
            throw canceledError();
        if (!problem.isEmpty())
            throw transferError(destination, problem);
        verify(staged, destination, expected, job.modelId);
        co_return;
    }
    QNetworkRequest request(source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (have > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + '-');
    QNetworkReply *reply = networkOf(lane).get(request);
    // A bounded buffer holds the server back when the disk is slower than the
    // net, or the download limit lower.
    qint64 readAhead = readAheadUnder(m_limit);
    reply->setReadBufferSize(readAhead);
    const ListedReply listed(job, reply);

    bool decided = false;
    while (true) {
        if (batch->stopping()) {
            reply->abort();
            QCoro::Task<> ending = letStepEnd(staged);
            co_await ending;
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
                batch->count(counted, 0);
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
            QCoro::Task<> turn = awaitTurn(batch);
            co_await turn;
            if (batch->stopping())
                continue;
            // The cap may have changed while this waited.
            if (const qint64 wanted = readAheadUnder(m_limit); wanted != readAhead) {
                readAhead = wanted;
                reply->setReadBufferSize(readAhead);
            }
            const QByteArray piece = reply->read(m_limit.pieceSize(kNetworkPiece));
            m_limit.charge(piece.size());
            if (staged.size() + piece.size() > expected.size) {
                reply->abort();
                throw tooLarge(source);
            }
            staged.append(piece);
            batch->count(counted, staged.size());
            continue;
        }
        if (reply->isFinished())
            break;
        const bool more = co_await qCoro(reply).waitForReadyRead(kStallLimit);
        if (!more && !reply->isFinished() && !batch->stopping()) {
            reply->abort();
            QCoro::Task<> ending = letStepEnd(staged);
            co_await ending;
            throw TransferError(
                QStringLiteral("%1: the server stopped sending").arg(source.toString()),
                TransferFailure::Transfer);
        }
    }
    // Whatever arrived is written out, so a retry can continue from there.
    QCoro::Task<QString> finishing = staged.finish();
    const QString problem = co_await finishing;
    if (batch->stopping())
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
    verify(staged, destination, expected, job.modelId);
}

} // namespace orvy::backend
