#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QThreadPool;

namespace orvy::backend {

// A local file opened for reading, but only when it is a regular file.
//
// Opening a FIFO waits for a writer, a device may never answer, and any call on a
// stalled network mount waits for its server. So the open never waits on a FIFO
// or a device (it refuses anything but a regular file), and the whole of it is
// meant to run on a worker thread: a stalled mount then holds up that one thread,
// never the thread that answers requests. Use open() from a coroutine.
class RegularFile
{
public:
    // Opens `path`, blocking the calling thread; error() says why when it failed.
    explicit RegularFile(const QString &path);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    // Opens `path` on a thread of `pool` and waits for it without blocking.
    static QCoro::Task<std::shared_ptr<RegularFile>> open(QString path, QThreadPool &pool);

    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; }
    // The size when it was opened.
    qint64 size() const { return m_size; }
    QString path() const { return m_path; }
    QString error() const { return m_error; }

    // Reads from the start, at most `limit` bytes, blocking the calling thread;
    // on a read error, what was read so far, and error() says why.
    QByteArray read(qint64 limit);

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    QString m_error;
};

} // namespace orvy::backend
