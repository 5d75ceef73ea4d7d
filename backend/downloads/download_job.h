#pragma once

#include "models/manifest.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <optional>

namespace orvy::backend {

// Why a download stopped; the job puts a headline in the reply's language
// before the technical detail.
enum class TransferFailure { Canceled, Source, Transfer, Verification, Installation };

// One background download: a model from a source, into staging, then into place.
struct DownloadJob
{
    enum class State { Queued, Downloading, Completed, Failed, Canceled };

    QString id;
    QString sourceId;
    QString modelId;
    QString name; // shown before the manifest is read
    QString version;
    std::optional<Manifest> manifest;
    State state = State::Queued;
    QString error; // the technical detail of a failure
    TransferFailure failure = TransferFailure::Transfer;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    double bytesPerSecond = 0;
    QString currentFile;
    bool replacedOlder = false;
    // Until when the job counts as held back by the download limit, and the
    // limit that held it, in bytes per second.
    QDeadlineTimer heldBackUntil;
    qint64 heldToBytesPerSecond = 0;

    // The replies of the files in flight, which a cancel aborts at once.
    QList<QPointer<QNetworkReply>> activeReplies;
    // Each run has its own number. Cancel moves it on, which is how the running
    // transfer learns to stop (it compares between chunks, and its network reply is
    // aborted at once); a run that was overtaken never writes its outcome over the
    // newer one.
    int run = 0;
    bool stale(int myRun) const { return run != myRun; }

    // Notes that the download limit made the job wait just now.
    void noteHeldBack(qint64 bytesPerSecond);
    bool throttled() const;

    bool isActive() const { return state == State::Queued || state == State::Downloading; }
    bool isDone() const { return !isActive(); }
    bool canRetry() const { return state == State::Failed || state == State::Canceled; }
    double progress() const;

    static QString stateName(State state);
    QString failureHeadline(const QString &language) const;
    QJsonObject toJson(const QString &language) const;
};

} // namespace orvy::backend
