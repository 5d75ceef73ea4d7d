#include "sources/source_reader.h"

#include "base/environment_seconds.h"
#include "base/regular_file.h"
#include "downloads/staged_file.h"
#include "sources/reply_waiter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <memory>

namespace orvy::backend {

using namespace std::chrono_literals;

namespace {

// The most taken from a reply per step; the reply holds a few of these at most,
// and holds the server back beyond that.
constexpr qint64 kPiece = 1024 * 1024;
constexpr qint64 kReplyBuffer = 4 * kPiece;

// Returned rather than thrown, so that receive() can pass it through fail() and abort the reply
// first.
SourceError tooLarge(const QString &where, qint64 maxBytes)
{
    return SourceError(
        QStringLiteral("%1 is too large (more than %2 bytes)").arg(where).arg(maxBytes));
}

} // namespace

FetchLimits FetchLimits::fromEnvironment()
{
    FetchLimits limits;
    limits.silence = secondsFromEnvironment("ORVY_BACKEND_FETCH_SILENCE_TIMEOUT", limits.silence);
    limits.overall = secondsFromEnvironment("ORVY_BACKEND_FETCH_TIMEOUT", limits.overall);
    return limits;
}

// The manager is held by reference and has to outlive the reader.
SourceReader::SourceReader(QNetworkAccessManager &network, FetchLimits limits)
    : m_network(network)
    , m_limits(limits)
{
}

QUrl SourceReader::join(const QString &root, const QString &relativePath)
{
    QString base = root;
    // A root ending in /a// joined with b gives the path /a/b, not /a///b.
    while (base.endsWith(u'/'))
        base.chop(1);
    QUrl url(base);
    // setPath() takes decoded text, so a ? or # in relativePath stays part of the path instead of
    // starting a query or fragment.
    url.setPath(url.path() + u'/' + relativePath);
    return url;
}

bool SourceReader::isSupported(const QUrl &url)
{
    // QUrl keeps the scheme in lower case, so an address written with HTTPS matches too.
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"file" || scheme == u"http" || scheme == u"https");
}

QCoro::Task<QByteArray> SourceReader::fetch(QUrl url, qint64 maxBytes)
{
    if (!isSupported(url))
        throw SourceError(QStringLiteral("unsupported address: %1").arg(url.toString()));
    if (url.isLocalFile()) {
        QCoro::Task<QByteArray> reading = fetchLocal(url.toLocalFile(), maxBytes);
        co_return co_await reading;
    }
    QByteArray body;
    QCoro::Task<> receiving = receive(url, maxBytes, &body, nullptr);
    co_await receiving;
    co_return body;
}

QCoro::Task<SourceReader::Document> SourceReader::fetchIfChanged(QUrl url, Validators known,
                                                                 qint64 maxBytes)
{
    if (!isSupported(url))
        throw SourceError(QStringLiteral("unsupported address: %1").arg(url.toString()));
    Document document;
    if (url.isLocalFile()) {
        // A file on disk is read whole each time: it costs less than a server's answer.
        QCoro::Task<QByteArray> reading = fetchLocal(url.toLocalFile(), maxBytes);
        document.body = co_await reading;
        co_return document;
    }
    Exchange exchange { known, {}, false };
    QCoro::Task<> receiving = receive(url, maxBytes, &document.body, nullptr, &exchange);
    co_await receiving;
    document.validators = exchange.answered;
    document.notModified = exchange.notModified;
    // Without validators the caller has named no copy to fall back on, and the empty body would
    // pass for the document.
    if (document.notModified && known.isEmpty())
        throw SourceError(
            QStringLiteral("%1: HTTP 304 to a request that named no version").arg(url.toString()));
    co_return document;
}

QCoro::Task<QString> SourceReader::download(QUrl url, QString destination, qint64 size)
{
    if (!isSupported(url))
        throw SourceError(QStringLiteral("unsupported address: %1").arg(url.toString()));
    StagedFile staged(destination, m_workers);
    QString problem = staged.open();
    if (problem.isEmpty())
        problem = staged.restart();
    if (!problem.isEmpty())
        throw SourceError(QStringLiteral("%1: %2").arg(destination, problem));
    try {
        if (url.isLocalFile()) {
            QCoro::Task<> copying = copyLocal(url.toLocalFile(), staged, size);
            co_await copying;
        } else {
            QCoro::Task<> receiving = receive(url, size, nullptr, &staged);
            co_await receiving;
        }
        QCoro::Task<QString> finishing = staged.finish();
        if (const QString finished = co_await finishing; !finished.isEmpty())
            throw SourceError(QStringLiteral("%1: %2").arg(destination, finished));
        // The size given to copyLocal() and receive() is only an upper limit; a transfer that ends
        // early is caught here. With 1000 expected and 990 arrived, both let it through and this
        // check throws, before sync() is spent on it.
        if (staged.size() != size)
            throw SourceError(QStringLiteral("%1: %2 bytes arrived, %3 expected")
                                  .arg(url.toString())
                                  .arg(staged.size())
                                  .arg(size));
        QCoro::Task<QString> syncing = staged.sync();
        if (const QString synced = co_await syncing; !synced.isEmpty())
            throw SourceError(QStringLiteral("%1: %2").arg(destination, synced));
    } catch (const SourceError &) {
        QFile::remove(destination);
        throw;
    }
    // Only the byte count was checked above; the digest is returned without being compared to
    // anything.
    co_return staged.hexDigest();
}

QCoro::Task<QByteArray> SourceReader::fetchLocal(QString path, qint64 maxBytes)
{
    QCoro::Task<std::shared_ptr<RegularFile>> opening = RegularFile::open(path, m_workers);
    const std::shared_ptr<RegularFile> file = co_await opening;
    if (!file->isOpen())
        throw SourceError(QStringLiteral("%1: %2").arg(path, file->error()));
    // Refuses a file already known to be too large before any of it is read into memory.
    if (file->size() > maxBytes)
        throw tooLarge(path, maxBytes);
    // One byte more than allowed tells a file that grew since it was opened.
    QFuture<QByteArray> reading
        = QtConcurrent::run(&m_workers, [file, maxBytes] { return file->read(maxBytes + 1); });
    // The worker's lambda holds its own reference to the file, so the file lives until the read
    // ends, whatever becomes of this coroutine.
    const QByteArray body = co_await qCoro(reading).waitForFinished();
    if (!file->error().isEmpty())
        throw SourceError(QStringLiteral("%1: %2").arg(path, file->error()));
    // With a limit of 100, a file of 90 bytes that has grown to 150 yields 101 here and is
    // refused; one that grew to 95 is accepted.
    if (body.size() > maxBytes)
        throw tooLarge(path, maxBytes);
    co_return body;
}

QCoro::Task<> SourceReader::copyLocal(QString path, StagedFile &staged, qint64 size)
{
    QCoro::Task<std::shared_ptr<RegularFile>> opening = RegularFile::open(path, m_workers);
    const std::shared_ptr<RegularFile> file = co_await opening;
    if (!file->isOpen())
        throw SourceError(QStringLiteral("%1: %2").arg(path, file->error()));
    if (file->size() > size)
        throw tooLarge(path, size);
    // The kernel copies, a worker hashes the copy; `file` stays open meanwhile.
    staged.copyFrom(file->handle(), 0, file->size());
    // Awaited before returning, because `file` is released with this frame while the copy still
    // needs its handle.
    QCoro::Task<QString> settling = staged.settle();
    if (const QString problem = co_await settling; !problem.isEmpty())
        throw SourceError(QStringLiteral("%1: %2").arg(path, problem));
}

QCoro::Task<> SourceReader::receive(QUrl url, qint64 maxBytes, QByteArray *memory,
                                    StagedFile *staged, Exchange *exchange)
{
    const QString where = url.toString();
    QNetworkRequest request(url);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Without a cache of its own, Qt hands a 304 to us as it came.
    if (exchange && !exchange->asked.etag.isEmpty())
        request.setRawHeader("If-None-Match", exchange->asked.etag);
    if (exchange && !exchange->asked.lastModified.isEmpty())
        request.setRawHeader("If-Modified-Since", exchange->asked.lastModified);
    // deleteLater() rather than delete, since this coroutine may be resumed from one of the
    // reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network.get(request), [](QNetworkReply *r) { r->deleteLater(); });
    reply->setReadBufferSize(kReplyBuffer);
    const auto fail = [&reply](const SourceError &error) {
        reply->abort();
        return error;
    };

    // Declared after the reply, so it is destroyed before the reply is let go.
    ReplyWaiter waiter(reply.get());
    QElapsedTimer clock;
    clock.start();
    const std::chrono::milliseconds overall = m_limits.overall;
    qint64 received = 0;
    while (true) {
        // Looked at again on each round, since there is no status until the headers are in. An
        // error status ends the read without its body. A missing length reads as 0 and passes the
        // check below, which leaves the limit to the running count.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() >= 400)
            throw fail(SourceError(
                QStringLiteral("%1: HTTP %2 %3")
                    .arg(where)
                    .arg(status.toInt())
                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                    .trimmed()));
        // A length the server announces beyond the limit is refused before its body.
        if (status.isValid() && status.toInt() < 300
            && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            throw fail(tooLarge(where, maxBytes));
        // Comes before the isFinished() test: a finished reply can still hold unread bytes, and
        // leaving the loop first would cut off the end of the body.
        if (reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(kPiece);
            received += piece.size();
            // Counted before the piece is stored, so the target never gets more than maxBytes.
            // With a limit of 1500000, a first full piece of 1048576 is kept; a second one makes
            // 2097152 and is refused.
            if (received > maxBytes)
                throw fail(tooLarge(where, maxBytes));
            if (!staged) {
                memory->append(piece);
                continue;
            }
            // The previous piece is written and hashed first; more arrives meanwhile.
            QCoro::Task<QString> settling = staged->settle();
            if (const QString problem = co_await settling; !problem.isEmpty())
                throw fail(SourceError(QStringLiteral("%1: %2").arg(where, problem)));
            // The loop does not settle this piece if it is the last; download() goes on to
            // finish().
            staged->append(piece);
            continue;
        }
        if (reply->isFinished())
            break;
        // Each wait ends at the silence limit, or where the overall one comes first.
        const auto left = overall - std::chrono::milliseconds(clock.elapsed());
        // Also picks the message below. With limits of 30 s and 600 s, at 100 s there are 500 s
        // left, so the wait is 30 s and its end means silence; at 580 s only 20 s are left, and
        // its end means the overall limit.
        const bool overallFirst = left <= m_limits.silence;
        // With no time left the wait is skipped and the overall timeout is thrown at once.
        if (left > 0ms) {
            const bool moved = co_await waiter.next(overallFirst ? left : m_limits.silence);
            if (moved)
                continue;
        }
        if (overallFirst)
            throw fail(SourceError(QStringLiteral("%1: timed out after %2 s")
                                       .arg(where)
                                       .arg(m_limits.overall.count())));
        throw fail(SourceError(QStringLiteral("%1: nothing arrived for %2 s")
                                   .arg(where)
                                   .arg(m_limits.silence.count())));
    }
    // Catches transfers that ended without an HTTP error status, such as a refused or broken
    // connection.
    if (reply->error() != QNetworkReply::NoError)
        throw SourceError(QStringLiteral("%1: %2").arg(where, reply->errorString()));
    if (exchange) {
        exchange->notModified
            = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 304;
        // A header the server did not send gives an empty value, which a later request then leaves
        // out.
        exchange->answered = { reply->rawHeader("ETag"), reply->rawHeader("Last-Modified") };
    }
}

} // namespace orvy::backend
