#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <stdexcept>

namespace orvy::backend {

class StagedFile;

// A source could not be read; the text says what happened, for the user.
class SourceError : public std::runtime_error
{
public:
    explicit SourceError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// A verification failure: what a source serves is not what its publisher
// signed. The text names what does not match.
class SourceVerificationError : public SourceError
{
public:
    using SourceError::SourceError;
};

// What an http(s) server said identifies a version of a document, so that a
// later read can ask for it only if it has changed (a conditional request).
struct Validators
{
    QByteArray etag;
    QByteArray lastModified;

    bool isEmpty() const { return etag.isEmpty() && lastModified.isEmpty(); }
};

// How long a read from an http(s) source may take.
struct FetchLimits
{
    // A server that sends nothing for this long is taken to be gone; a slow one
    // that keeps sending is not.
    std::chrono::seconds silence { 30 };
    // The most a whole read may take, however steadily it moves.
    std::chrono::seconds overall { 600 };

    // The defaults, each overridden by ORVY_BACKEND_FETCH_SILENCE_TIMEOUT and
    // ORVY_BACKEND_FETCH_TIMEOUT (whole seconds) when set.
    static FetchLimits fromEnvironment();
};

// Reads from a file:// folder or an http(s) root: small documents (indexes,
// manifests) into memory, and files of a known size (a launcher package) into a
// file, hashed as they arrive. Either is refused the moment it passes its size,
// never after it is all in. Local files are opened and read on worker threads, and
// only regular files are read, so neither a FIFO nor a stalled mount can hold up
// the thread that answers requests.
class SourceReader
{
public:
    explicit SourceReader(QNetworkAccessManager &network,
                          FetchLimits limits = FetchLimits::fromEnvironment());

    static QUrl join(const QString &root, const QString &relativePath);
    static bool isSupported(const QUrl &url);

    // A whole document of at most maxBytes. Throws SourceError.
    QCoro::Task<QByteArray> fetch(QUrl url, qint64 maxBytes = 4 * 1024 * 1024);

    struct Document
    {
        QByteArray body;
        Validators validators; // what the server sent with it (none for file://)
        bool notModified = false; // 304: the copy that `known` describes is current
    };
    // A whole document like fetch(), asked for with If-None-Match and
    // If-Modified-Since from `known` when it has them. A server that answers 304
    // Not Modified sends no body; the caller uses its own copy. Throws SourceError.
    QCoro::Task<Document> fetchIfChanged(QUrl url, Validators known,
                                         qint64 maxBytes = 4 * 1024 * 1024);
    // Puts the file at `url`, which must be exactly `size` bytes, at `destination`
    // (replacing what is there), on the disk, and returns its sha256 as 64
    // lowercase hex digits. Throws SourceError, and then leaves nothing at
    // `destination`.
    QCoro::Task<QString> download(QUrl url, QString destination, qint64 size);

private:
    QCoro::Task<QByteArray> fetchLocal(QString path, qint64 maxBytes);
    QCoro::Task<> copyLocal(QString path, StagedFile &staged, qint64 size);
    // The body of an http(s) reply, into memory or into `staged` (exactly one of
    // them), taken piece by piece and refused as soon as it passes maxBytes.
    // With `exchange`, the request carries its validators as conditions, and
    // the reply's validators and whether it was 304 are put back into it.
    struct Exchange
    {
        Validators asked;
        Validators answered;
        bool notModified = false;
    };
    QCoro::Task<> receive(QUrl url, qint64 maxBytes, QByteArray *memory, StagedFile *staged,
                          Exchange *exchange = nullptr);

    QNetworkAccessManager &m_network;
    FetchLimits m_limits;
    // Local files are opened, read and copied here; a staged file is written and
    // hashed here.
    QThreadPool m_workers;
};

} // namespace orvy::backend
