#include "core/api/debug_log.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace orvy {

namespace {

// Opens the log for appending (and reading, to cut it) when it is, or can be
// made, a plain file of this user's that no one else can read; -1 otherwise.
// O_NONBLOCK keeps a planted FIFO from blocking the open; it changes nothing
// for a plain file.
int openOwnLog(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd
        = ::open(name.constData(),
                 O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                 S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    struct stat status = {};
    // A second name (a hard link) could be anyone's way into the file.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
        || status.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    // An older log may have been created readable by all.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Cuts the log to its newest whole lines within the kept size, once it has
// grown past that by the slack.
void keepNewest(int fd)
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0
        || status.st_size <= OrvyDebugLog::kKeptBytes + OrvyDebugLog::kSlackBytes)
        return;
    // One byte more than is kept, the one before the cut: whether it ends a
    // line tells whether the kept part starts with a whole one.
    QByteArray tail(OrvyDebugLog::kKeptBytes + 1, Qt::Uninitialized);
    const ssize_t read
        = ::pread(fd, tail.data(), size_t(tail.size()), status.st_size - tail.size());
    if (read != tail.size())
        return;
    tail.remove(0, tail.indexOf('\n') + 1);
    if (::ftruncate(fd, 0) != 0)
        return;
    writeAll(fd, tail.constData(), tail.size()); // O_APPEND: written from the start
}

} // namespace

OrvyDebugLog::OrvyDebugLog(QString folder)
    : m_folder(std::move(folder))
{
}

QString OrvyDebugLog::sharedPath() const
{
    return m_folder + QStringLiteral("/orvy-api-debug.log");
}

QString OrvyDebugLog::personalPath() const
{
    return m_folder + QStringLiteral("/orvy-api-debug-%1.log").arg(::geteuid());
}

QString OrvyDebugLog::append(const QByteArray &line) const
{
    QString path = sharedPath();
    int fd = openOwnLog(path);
    if (fd < 0) {
        path = personalPath();
        fd = openOwnLog(path);
    }
    if (fd < 0)
        return {};
    // Launchers running side by side take turns, so a cut never loses another's line.
    ::flock(fd, LOCK_EX);
    const QByteArray text = line + '\n';
    const bool written = writeAll(fd, text.constData(), text.size());
    keepNewest(fd);
    ::close(fd);
    return written ? path : QString();
}

} // namespace orvy
