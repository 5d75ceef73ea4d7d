#pragma once

#include "downloads/download_job.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace orvy::backend {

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

// Copies one file of a model into the staging folder. What is already there is
// kept and continued: with a Range request over http(s), by seeking for file://.
// The job's byte counters and speed move while the bytes arrive.
class FileTransfer
{
public:
    explicit FileTransfer(QNetworkAccessManager &network);

    // Throws TransferError. bytesBefore is what the job's earlier files add up to.
    QCoro::Task<> fetch(std::shared_ptr<DownloadJob> job, QUrl source, QString destination,
                        qint64 expectedSize, qint64 bytesBefore, int run);

private:
    QCoro::Task<> fetchHttp(std::shared_ptr<DownloadJob> job, QUrl source, QString destination,
                            qint64 expectedSize, qint64 bytesBefore, int run);
    QCoro::Task<> fetchLocal(std::shared_ptr<DownloadJob> job, QUrl source, QString destination,
                             qint64 expectedSize, qint64 bytesBefore, int run);

    QNetworkAccessManager &m_network;
};

} // namespace orvy::backend
