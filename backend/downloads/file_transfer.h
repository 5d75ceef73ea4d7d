#pragma once

#include "downloads/download_job.h"
#include "downloads/download_limit.h"

#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

namespace orvy::backend {

class StagedFile;

// A transfer stopped: by the user (canceled) or by a fault, with its detail.
class TransferError : public std::runtime_error
{
public:
    TransferError(const QString &detail, TransferFailure kind)
        : std::runtime_error(detail.toStdString())
        , m_kind(kind)
    {
    }
    QString message() const { return QString::fromStdString(what()); }
    TransferFailure kind() const { return m_kind; }
    bool canceled() const { return m_kind == TransferFailure::Canceled; }

private:
    TransferFailure m_kind;
};

// One file of a model to fetch: where from, where to, and what it must be.
struct FileToFetch
{
    QUrl source;
    QString destination;
    ManifestFile expected;
};

// Copies the files of a model into the staging folder and verifies each against
// the manifest while it arrives: the size as it goes (a file larger than promised
// is refused at once), the sha256 the moment the last byte lands. What is already
// there is kept and continued: with a Range request over http(s), from the same
// offset for file://. The job's byte counters and speed move while the bytes
// arrive.
//
// A few files go at once, each hashed on its own worker, so a model from a fast
// source is not held to the speed of one core's SHA-256. All transfers draw on
// one DownloadLimit, so a cap holds for them together.
class FileTransfer
{
public:
    // limitBytesPerSecond gives the cap in force (0 for none); without it, none.
    explicit FileTransfer(QNetworkAccessManager &network,
                          std::function<qint64()> limitBytesPerSecond = {});

    // Throws TransferError: the first fault of any file, once every file has
    // stopped. A file whose sha256 does not match is removed, so a retry
    // fetches it whole.
    QCoro::Task<> fetch(std::shared_ptr<DownloadJob> job, QList<FileToFetch> files, int run);

    DownloadLimit &limit() { return m_limit; }

    // How many files of one model are fetched at once.
    static constexpr int kFilesAtOnce = 4;

private:
    class Batch;

    // Takes files off the batch until none is left or the batch stops; never throws.
    QCoro::Task<> lane(std::shared_ptr<Batch> batch, int index);
    QCoro::Task<> fetchOne(std::shared_ptr<Batch> batch, FileToFetch file, int lane);
    QCoro::Task<> fetchHttp(std::shared_ptr<Batch> batch, FileToFetch file, int lane);
    QCoro::Task<> fetchLocal(std::shared_ptr<Batch> batch, FileToFetch file);
    // Waits for a turn under the download limit; notes on the job when it held it back.
    QCoro::Task<> awaitTurn(std::shared_ptr<Batch> batch);
    // Compares a finished file of the model `modelId` with its manifest; throws
    // TransferError.
    static void verify(const orvy::backend::StagedFile &staged, const QString &destination,
                       const ManifestFile &expected, const QString &modelId);

    // The network a lane fetches through. A network manager receives on one
    // thread of its own, which copies every byte twice; one for each lane
    // spreads that over as many cores. The first lane uses the one given.
    QNetworkAccessManager &networkOf(int lane);

    QNetworkAccessManager &m_network;
    std::array<std::unique_ptr<QNetworkAccessManager>, kFilesAtOnce - 1> m_laneNetworks;
    DownloadLimit m_limit;
    // Writing and hashing run here, off the thread that serves requests: two
    // workers for each file in flight, within what the machine has.
    QThreadPool m_workers;
};

} // namespace orvy::backend
