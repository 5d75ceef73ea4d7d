/*
 * Fills a file through positioned system calls on pool workers while a second worker advances its
 * SHA-256. Starting a step only queues work and moves two counters: the size the file will have,
 * and how much of it has been handed to the hash. The caller settles each step before starting the
 * next, because both workers' futures and the hash are shared between steps. Finishing hashes
 * whatever the counters show as outstanding, after which the digest covers the whole file.
 */
#include "downloads/staged_file.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <unistd.h>

namespace orvy::backend {

namespace {

constexpr qint64 kBufferBytes = 1024 * 1024;

QString systemError()
{
    return qt_error_string(errno);
}

// The array is taken by value so the worker holds its own reference to the data. pwrite may accept
// fewer bytes than asked, so pointer, offset and remainder advance by what it reports.
QString writeAll(int fd, QByteArray bytes, qint64 offset)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(left), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemError();
        }
        data += n;
        left -= n;
        offset += n;
    }
    return {};
}

// The same copy through a buffer of ours, for where the kernel cannot copy
// between the two files (different file systems on older kernels, some network
// file systems).
QString copyThroughBuffer(int in, qint64 inOffset, int out, qint64 outOffset, qint64 length)
{
    QByteArray buffer(qMin(length, kBufferBytes), Qt::Uninitialized);
    while (length > 0) {
        const ssize_t n = ::pread(in, buffer.data(), size_t(qMin<qint64>(length, buffer.size())),
                                  off_t(inOffset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemError();
        if (n == 0)
            return QStringLiteral("the source ended early");
        // fromRawData borrows the buffer without copying, which holds because writeAll returns
        // before the next read overwrites it.
        if (QString problem
            = writeAll(out, QByteArray::fromRawData(buffer.constData(), n), outOffset);
            !problem.isEmpty())
            return problem;
        inOffset += n;
        outOffset += n;
        length -= n;
    }
    return {};
}

QString copyRange(int in, qint64 inOffset, int out, qint64 outOffset, qint64 length)
{
    while (length > 0) {
        // The kernel advances these copies instead of the descriptors' own positions; the real
        // offsets move below, by the count returned.
        loff_t from = inOffset;
        loff_t to = outOffset;
        const ssize_t n = ::copy_file_range(in, &from, out, &to, size_t(length), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The fallback starts from the current offsets, so a range already partly copied by
            // the kernel continues rather than starting over.
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP
                || errno == EBADF)
                return copyThroughBuffer(in, inOffset, out, outOffset, length);
            return systemError();
        }
        if (n == 0)
            return QStringLiteral("the source ended early");
        inOffset += n;
        outOffset += n;
        length -= n;
    }
    return {};
}

QString hashRange(int fd, qint64 offset, qint64 length, Sha256 *hash)
{
    return hash->addFileRange(fd, offset, length);
}

QString syncData(int fd)
{
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR)
            return systemError();
    }
    return {};
}

QString hashBytes(QByteArray bytes, Sha256 *hash)
{
    hash->add(bytes);
    return {};
}

} // namespace

StagedFile::StagedFile(QString path, QThreadPool &pool)
    : m_file(std::move(path))
    , m_pool(pool)
{
}

StagedFile::~StagedFile()
{
    // A step ends within one piece; the worker must not outlive the file and the
    // hash it uses.
    if (m_writing)
        m_writing->waitForFinished();
    if (m_hashing)
        m_hashing->waitForFinished();
}

// Existing bytes count towards the size but not as hashed, so a file with content needs
// hashExisting() before the first append().
QString StagedFile::open()
{
    if (!m_file.open(QIODevice::ReadWrite))
        return m_file.errorString();
    m_size = m_file.size();
    m_hashedSize = 0;
    m_hash.reset();
    return {};
}

QString StagedFile::restart()
{
    m_size = 0;
    m_hashedSize = 0;
    m_hash.reset();
    return m_file.resize(0) ? QString() : m_file.errorString();
}

QCoro::Task<QString> StagedFile::hashExisting()
{
    m_hash.reset();
    // Counted as soon as the work is queued; it holds true only once settle() has returned without
    // a problem.
    m_hashedSize = m_size;
    m_hashing = QtConcurrent::run(&m_pool, hashRange, m_file.handle(), qint64(0), m_size, &m_hash);
    QCoro::Task<QString> settling = settle();
    const QString problem = co_await settling;
    co_return problem;
}

void StagedFile::append(QByteArray bytes)
{
    // Only the new bytes are hashed here, so nothing earlier may be outstanding. After copyFrom()
    // the last piece still is, and finish() must run before an append.
    Q_ASSERT(m_hashedSize == m_size);
    const qint64 offset = m_size;
    m_size += bytes.size();
    m_hashedSize = m_size;
    // Both workers read the same bytes; the array is shared, not copied.
    m_writing = QtConcurrent::run(&m_pool, writeAll, m_file.handle(), bytes, offset);
    m_hashing = QtConcurrent::run(&m_pool, hashBytes, bytes, &m_hash);
}

// The hash trails the copy by one piece. Starting empty with pieces of 8 bytes, the first call
// copies 0 to 8 and hashes nothing, the second copies 8 to 16 while hashing 0 to 8, and finish()
// hashes 8 to 16.
void StagedFile::copyFrom(int sourceFd, qint64 sourceOffset, qint64 length)
{
    const qint64 offset = m_size;
    m_size += length;
    m_writing = QtConcurrent::run(&m_pool, copyRange, sourceFd, sourceOffset, m_file.handle(),
                                  offset, length);
    // The previous step's copy is complete, so its bytes can be read back now.
    m_hashing = QtConcurrent::run(&m_pool, hashRange, m_file.handle(), m_hashedSize,
                                  offset - m_hashedSize, &m_hash);
    m_hashedSize = offset;
}

QCoro::Task<QString> StagedFile::settle()
{
    QString writeProblem;
    QString hashProblem;
    if (m_writing) {
        // Awaiting a copy leaves the member set until the worker ends, so the destructor can still
        // find and wait for it.
        QFuture<QString> writing = *m_writing;
        writeProblem = co_await qCoro(writing).waitForFinished();
        m_writing.reset();
    }
    // Awaited even when the write failed, since this worker still uses the hash and the next step
    // would replace its future.
    if (m_hashing) {
        QFuture<QString> hashing = *m_hashing;
        hashProblem = co_await qCoro(hashing).waitForFinished();
        m_hashing.reset();
    }
    // With two problems, the write's is the one reported.
    co_return writeProblem.isEmpty() ? hashProblem : writeProblem;
}

QCoro::Task<QString> StagedFile::finish()
{
    QCoro::Task<QString> settling = settle();
    QString problem = co_await settling;
    // True after copyFrom(), whose last piece is not yet hashed; after append() the counters are
    // equal and this is skipped.
    if (problem.isEmpty() && m_hashedSize < m_size) {
        m_hashing = QtConcurrent::run(&m_pool, hashRange, m_file.handle(), m_hashedSize,
                                      m_size - m_hashedSize, &m_hash);
        m_hashedSize = m_size;
        QCoro::Task<QString> settlingAgain = settle();
        problem = co_await settlingAgain;
    }
    co_return problem;
}

QCoro::Task<QString> StagedFile::sync()
{
    // Takes the write slot, so a write still in flight would lose its future here and go
    // unawaited.
    m_writing = QtConcurrent::run(&m_pool, syncData, m_file.handle());
    QCoro::Task<QString> settling = settle();
    const QString problem = co_await settling;
    co_return problem;
}

} // namespace orvy::backend
