#include "base/regular_file.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvy::backend {

namespace {

QString notRegular(const struct stat &info)
{
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("is a folder, not a file");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("is a pipe (FIFO), not a regular file");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("is a socket, not a regular file");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("is a device, not a regular file");
    return QStringLiteral("is not a regular file");
}

} // namespace

RegularFile::RegularFile(const QString &path)
    : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    // Looked at before it is opened, so that no device or FIFO is ever opened...
    if (::stat(name.constData(), &info) != 0) {
        m_error = qt_error_string(errno);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        m_error = notRegular(info);
        return;
    }
    // ...and again once it is, in case it was swapped in between; O_NONBLOCK
    // keeps the open itself from waiting for a writer should it be a FIFO by then.
    do {
        m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_error = qt_error_string(errno);
        return;
    }
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = S_ISREG(info.st_mode) ? qt_error_string(errno) : notRegular(info);
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // Reads of a regular file are not affected by O_NONBLOCK; dropped for clarity.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_size = qint64(info.st_size);
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QCoro::Task<std::shared_ptr<RegularFile>> RegularFile::open(QString path, QThreadPool &pool)
{
    QFuture<std::shared_ptr<RegularFile>> opening = QtConcurrent::run(
        &pool, [](const QString &name) { return std::make_shared<RegularFile>(name); }, path);
    std::shared_ptr<RegularFile> file = co_await qCoro(opening).waitForFinished();
    co_return file;
}

QByteArray RegularFile::read(qint64 limit)
{
    QByteArray bytes;
    if (m_fd < 0)
        return bytes;
    constexpr qint64 kPiece = 256 * 1024;
    qint64 offset = 0;
    while (offset < limit) {
        const qint64 want = qMin(kPiece, limit - offset);
        bytes.resize(offset + want);
        const ssize_t n = ::pread(m_fd, bytes.data() + offset, size_t(want), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = qt_error_string(errno);
            break;
        }
        offset += n;
        if (n == 0)
            break;
    }
    bytes.resize(offset);
    return bytes;
}

} // namespace orvy::backend
