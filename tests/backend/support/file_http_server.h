#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <memory>

namespace orvy {

// A small HTTP/1.1 file server on 127.0.0.1 for tests and benchmarks: serves the
// files under a folder, honours "Range: bytes=N-", and can misbehave on purpose
// (cut a file off halfway, stall after some bytes, send slowly, keep the length
// to itself) to show how a client copes.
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
    void stopStalling(const QString &path) { m_stall.remove(path); }
    // Every request for path is sent `bytes` at a time, one piece per `interval`.
    void trickle(const QString &path, qint64 bytes, std::chrono::milliseconds interval)
    {
        m_trickle.insert(path, { bytes, interval });
    }
    // Replies for path carry no Content-Length: the body ends where the connection does.
    void withholdLength(const QString &path) { m_noLength.insert(path, true); }
    // The body bytes written for path so far, over every request.
    qint64 bytesSent(const QString &path) const
    {
        return m_sent.contains(path) ? *m_sent.value(path) : 0;
    }
    void setRangesSupported(bool supported) { m_ranges = supported; }

    QList<Request> requests() const { return m_requests; }
    int openConnections() const { return m_open; }

private:
    void onConnection();
    void serve(class QTcpSocket *socket, const QByteArray &head);

    QString m_root;
    QTcpServer m_server;
    QHash<QString, qint64> m_cutOff;
    QHash<QString, qint64> m_stall;
    struct Trickle
    {
        qint64 bytes = 0;
        std::chrono::milliseconds interval { 0 };
    };
    QHash<QString, Trickle> m_trickle;
    QHash<QString, bool> m_noLength;
    QHash<QString, std::shared_ptr<qint64>> m_sent;
    QList<Request> m_requests;
    bool m_ranges = true;
    int m_open = 0;
};

} // namespace orvy
