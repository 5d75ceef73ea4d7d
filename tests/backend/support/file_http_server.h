#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A small HTTP/1.1 file server on 127.0.0.1 for tests and benchmarks: serves the
// files under a folder, honours "Range: bytes=N-", and can misbehave on purpose
// (cut a file off halfway, or stall after some bytes) to show how a client copes.
class FileHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString path;
        QByteArray range;
    };

    explicit FileHttpServer(QString root, QObject *parent = nullptr);

    bool start();
    void stop();
    QString baseUrl() const;

    // The next request for path sends only the first `bytes` bytes of the body and
    // then closes the connection (its headers still promise the whole file).
    void cutOffOnce(const QString &path, qint64 bytes);
    // Every request for path sends `bytes` bytes and then holds the connection open.
    void stallAfter(const QString &path, qint64 bytes);
    // Requests for path are served whole again.
    void stopStalling(const QString &path) { stall_.remove(path); }
    void setRangesSupported(bool supported) { ranges_ = supported; }

    QList<Request> requests() const { return requests_; }
    int openConnections() const { return open_; }

private:
    void onConnection();
    void serve(class QTcpSocket *socket, const QByteArray &head);

    QString root_;
    QTcpServer server_;
    QHash<QString, qint64> cutOff_;
    QHash<QString, qint64> stall_;
    QList<Request> requests_;
    bool ranges_ = true;
    int open_ = 0;
};
