/*
 * Fetches a file from disk or over HTTP in pieces and gives back its size, its SHA-256 and, on
 * request, its bytes. readDocument() and digest() both go through read(), which picks the local or
 * remote reader by the URL. The number passed along is the most that may be kept, and -1 means
 * keep nothing and set no limit. Failures to read leave as a TreeReadError, never as a partial
 * result.
 */
#include "publishing/tree_reader.h"

#include "downloads/sha256.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <chrono>
#include <memory>

namespace orvy::backend {

namespace {

constexpr qint64 kPiece = 1024 * 1024;
// A server that sends nothing for this long has stopped.
constexpr std::chrono::seconds kStallLimit { 30 };

TreeReadError tooLarge(const QUrl &url, qint64 limit)
{
    return TreeReadError(QStringLiteral("%1: larger than %2 bytes").arg(url.toString()).arg(limit));
}

} // namespace

TreeReader::TreeReader(QNetworkAccessManager &network)
    : m_network(network)
{
}

QUrl TreeReader::rootFromText(const QString &folderOrUrl)
{
    if (folderOrUrl.isEmpty())
        return {};
    const QUrl url(folderOrUrl);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return url.isValid() && !url.host().isEmpty() ? url : QUrl();
    if (scheme == u"file")
        return url.isValid() ? url : QUrl();
    // Anything else with a scheme is an address we cannot read; a single letter
    // before ':' would be a drive, which this system does not have either.
    if (!scheme.isEmpty() && folderOrUrl.contains(QStringLiteral("://")))
        return {};
    return QUrl::fromLocalFile(QDir(folderOrUrl).absolutePath());
}

// Joins with exactly one slash: "/tree//" and "index.json" give "/tree/index.json", and an address
// with no path gives "/index.json".
QUrl TreeReader::join(const QUrl &root, const QString &relativePath)
{
    QUrl url = root;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u'/' + relativePath);
    return url;
}

QCoro::Task<TreeReader::Contents> TreeReader::readDocument(QUrl url, qint64 maxBytes)
{
    QCoro::Task<Contents> reading = read(url, maxBytes);
    co_return co_await reading;
}

QCoro::Task<TreeReader::Contents> TreeReader::digest(QUrl url)
{
    QCoro::Task<Contents> reading = read(url, -1);
    co_return co_await reading;
}

QCoro::Task<TreeReader::Contents> TreeReader::read(QUrl url, qint64 keepUpTo)
{
    if (url.isLocalFile())
        co_return readLocal(url, keepUpTo);
    QCoro::Task<Contents> reading = readRemote(url, keepUpTo);
    co_return co_await reading;
}

TreeReader::Contents TreeReader::readLocal(const QUrl &url, qint64 keepUpTo)
{
    const QString path = url.toLocalFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TreeReadError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    Contents contents;
    Sha256 hash;
    while (true) {
        const QByteArray piece = file.read(kPiece);
        if (piece.isEmpty())
            break;
        hash.add(piece);
        contents.size += piece.size();
        // Tested before the piece is added: with a limit of 4096, a first piece of 5000 bytes
        // throws and nothing is kept.
        if (keepUpTo >= 0) {
            if (contents.size > keepUpTo)
                throw tooLarge(url, keepUpTo);
            contents.bytes += piece;
        }
    }
    if (file.error() != QFileDevice::NoError)
        throw TreeReadError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    contents.sha256 = hash.hexDigest();
    return contents;
}

// Takes the URL by value, because the coroutine still needs it after suspending, when the caller's
// object may be gone.
QCoro::Task<TreeReader::Contents> TreeReader::readRemote(QUrl url, qint64 keepUpTo)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Deleted through the event loop, also when an exception leaves the function, since Qt may
    // still be delivering one of the reply's signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network.get(request), [](QNetworkReply *r) { r->deleteLater(); });
    // A bounded buffer: the file passes through, it is not gathered.
    reply->setReadBufferSize(4 * kPiece);
    Contents contents;
    Sha256 hash;
    while (true) {
        // Zero until the headers have come, so it is looked at in each round and before the data;
        // otherwise an error page would be hashed as the file.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 400) {
            reply->abort();
            throw TreeReadError(
                QStringLiteral("%1: HTTP %2 %3")
                    .arg(url.toString())
                    .arg(status)
                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        }
        // Drained before asking whether the reply is finished, as a finished reply can still hold
        // unread bytes.
        if (reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(kPiece);
            hash.add(piece);
            contents.size += piece.size();
            if (keepUpTo >= 0) {
                if (contents.size > keepUpTo) {
                    reply->abort();
                    throw tooLarge(url, keepUpTo);
                }
                contents.bytes += piece;
            }
            continue;
        }
        if (reply->isFinished())
            break;
        const bool more = co_await qCoro(reply.get()).waitForReadyRead(kStallLimit);
        // The wait can also end because the reply finished, which is no stall. The limit applies
        // to each wait, so a slow but steady download may take far longer than 30 seconds.
        if (!more && !reply->isFinished()) {
            reply->abort();
            throw TreeReadError(
                QStringLiteral("%1: the server stopped sending").arg(url.toString()));
        }
    }
    // A connection that broke midway also counts as finished; the error tells it from a complete
    // file.
    if (reply->error() != QNetworkReply::NoError)
        throw TreeReadError(QStringLiteral("%1: %2").arg(url.toString(), reply->errorString()));
    contents.sha256 = hash.hexDigest();
    co_return contents;
}

} // namespace orvy::backend
