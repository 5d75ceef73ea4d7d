#include "sources/source_reader.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <chrono>
#include <memory>

namespace orvy::backend {

SourceReader::SourceReader(QNetworkAccessManager &network)
    : m_network(network)
{
}

QUrl SourceReader::join(const QString &root, const QString &relativePath)
{
    QString base = root;
    while (base.endsWith(u'/'))
        base.chop(1);
    QUrl url(base);
    url.setPath(url.path() + u'/' + relativePath);
    return url;
}

bool SourceReader::isSupported(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"file" || scheme == u"http" || scheme == u"https");
}

QCoro::Task<QByteArray> SourceReader::fetch(QUrl url, qint64 maxBytes)
{
    if (!isSupported(url))
        throw SourceError(QStringLiteral("unsupported address: %1").arg(url.toString()));
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            throw SourceError(QStringLiteral("%1: %2").arg(url.toLocalFile(), file.errorString()));
        if (file.size() > maxBytes)
            throw SourceError(QStringLiteral("%1 is too large").arg(url.toLocalFile()));
        co_return file.readAll();
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    std::unique_ptr<QNetworkReply> reply(m_network.get(request));
    co_await qCoro(reply.get()).waitForFinished(std::chrono::seconds(30));
    if (!reply->isFinished()) {
        reply->abort();
        throw SourceError(QStringLiteral("%1: timed out").arg(url.toString()));
    }
    if (reply->error() != QNetworkReply::NoError)
        throw SourceError(QStringLiteral("%1: %2").arg(url.toString(), reply->errorString()));
    const QByteArray body = reply->readAll();
    if (body.size() > maxBytes)
        throw SourceError(QStringLiteral("%1 is too large").arg(url.toString()));
    co_return body;
}

} // namespace orvy::backend
