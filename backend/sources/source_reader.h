#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace orvy::backend {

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

// Reads small documents (indexes, manifests) from a file:// folder or an http(s)
// root, with a time limit, and joins relative paths onto a root.
class SourceReader
{
public:
    explicit SourceReader(QNetworkAccessManager &network);

    static QUrl join(const QString &root, const QString &relativePath);
    static bool isSupported(const QUrl &url);

    // Throws SourceError.
    QCoro::Task<QByteArray> fetch(QUrl url, qint64 maxBytes = 4 * 1024 * 1024);

private:
    QNetworkAccessManager &m_network;
};

} // namespace orvy::backend
