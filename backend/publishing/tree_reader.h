#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace orvy::backend {

// A file of a published tree could not be read; the text says why, for the user.
class TreeReadError : public std::runtime_error
{
public:
    explicit TreeReadError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// Reads the files of a published tree from a folder (a plain path or file://)
// or from an http(s):// root. Files are streamed through SHA-256 as they
// arrive, so a large model file is never held whole.
class TreeReader
{
public:
    explicit TreeReader(QNetworkAccessManager &network);

    // A folder path or a file:// or http(s):// address as a root URL; an
    // invalid or unsupported one gives an empty URL.
    static QUrl rootFromText(const QString &folderOrUrl);
    static QUrl join(const QUrl &root, const QString &relativePath);

    struct Contents
    {
        qint64 size = 0;
        QString sha256;
        QByteArray bytes; // only when asked to keep them
    };

    // The whole of a small document (an index, a manifest, a signature), with
    // its digest; a larger one than maxBytes is refused. Throws TreeReadError.
    QCoro::Task<Contents> readDocument(QUrl url, qint64 maxBytes = 4 * 1024 * 1024);
    // The size and sha256 of a file of any size. Throws TreeReadError.
    QCoro::Task<Contents> digest(QUrl url);

private:
    QCoro::Task<Contents> read(QUrl url, qint64 keepUpTo);
    Contents readLocal(const QUrl &url, qint64 keepUpTo);
    QCoro::Task<Contents> readRemote(QUrl url, qint64 keepUpTo);

    QNetworkAccessManager &m_network;
};

} // namespace orvy::backend
