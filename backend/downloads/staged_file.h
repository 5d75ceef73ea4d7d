#pragma once

#include "downloads/sha256.h"

#include <QFile>
#include <QFuture>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QThreadPool;

namespace orvy::backend {

// One file being filled in the staging folder and hashed while it fills, so it
// is verified the moment its last byte lands, without reading it a second time.
//
// The work goes in steps. Each step writes (or has the kernel copy) the next
// piece on one worker thread while another hashes, and the caller fetches the
// following piece meanwhile; so the network, the disk and the hash all move at
// once, and memory holds no more than about two pieces.
//
// Methods returning a QString give an error text, empty when all went well.
class StagedFile
{
public:
    StagedFile(QString path, QThreadPool &pool);
    // Waits for the step in flight, which uses this object's file and hash.
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Opens the file, creating it if needed and keeping what is already there.
    QString open();
    // The bytes in the file once the step in flight has finished.
    qint64 size() const { return m_size; }
    // Throws away what is in the file. Only between steps.
    QString restart();
    // Hashes the bytes already in the file, left by an earlier attempt. Only between steps.
    QCoro::Task<QString> hashExisting();

    // Starts a step that writes these bytes at the end and hashes them. Only between steps.
    void append(QByteArray bytes);
    // Starts a step that has the kernel copy `length` bytes of `sourceFd`, from
    // `sourceOffset`, to the end of the file; what the previous step copied is
    // hashed meanwhile, read back from the page cache. Hashing the copy rather
    // than the source means the bytes that were checked are the bytes installed,
    // even if the source changes under us. Only between steps.
    void copyFrom(int sourceFd, qint64 sourceOffset, qint64 length);
    // Waits for the step in flight to end.
    QCoro::Task<QString> settle();
    // Waits for the step in flight and hashes whatever is not hashed yet.
    QCoro::Task<QString> finish();
    // Waits until what was written is on the disk, not only in memory, so that a
    // rename after it never leaves a name on a file the disk never got. After finish().
    QCoro::Task<QString> sync();

    // The sha256 of the whole file; valid after finish().
    QString hexDigest() const { return m_hash.hexDigest(); }

private:
    QFile m_file;
    QThreadPool &m_pool;
    Sha256 m_hash;
    qint64 m_size = 0;
    qint64 m_hashedSize = 0;
    // The step in flight, if any: each worker's error text.
    std::optional<QFuture<QString>> m_writing;
    std::optional<QFuture<QString>> m_hashing;
};

} // namespace orvy::backend
