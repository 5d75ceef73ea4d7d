#pragma once

#include "downloads/download_job.h"

#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QUrl>

#include <qcoro/qcorotask.h>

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

// Copies one file of a model into the staging folder and verifies it against the
// manifest while it arrives: the size as it goes (a file larger than promised is
// refused at once), the sha256 the moment the last byte lands. What is already
// there is kept and continued: with a Range request over http(s), from the same
// offset for file://. The job's byte counters and speed move while the bytes
// arrive.
class FileTransfer
{
public:
    explicit FileTransfer(QNetworkAccessManager &network);

    // Throws TransferError. bytesBefore is what the job's earlier files add up to.
    // A file whose sha256 does not match is removed, so a retry fetches it whole.
    QCoro::Task<> fetch(std::shared_ptr<DownloadJob> job, QUrl source, QString destination,
                        ManifestFile expected, qint64 bytesBefore, int run);

private:
    QCoro::Task<> fetchHttp(std::shared_ptr<DownloadJob> job, QUrl source, QString destination,
                            ManifestFile expected, qint64 bytesBefore, int run);
    QCoro::Task<> fetchLocal(std::shared_ptr<DownloadJob> job, QUrl source, QString destination,
                             ManifestFile expected, qint64 bytesBefore, int run);
    // Compares a finished file of the model `modelId` with its manifest; throws
    // TransferError.
    static void verify(const orvy::backend::StagedFile &staged, const QString &destination,
                       const ManifestFile &expected, const QString &modelId);

    QNetworkAccessManager &m_network;
    // Writing and hashing run here side by side, off the thread that serves requests.
    QThreadPool m_workers;
};

} // namespace orvy::backend
