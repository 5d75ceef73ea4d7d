#include "share/model_view.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvy::backend {

namespace {

// A manifest is a small text; one that claims to be larger is not a manifest.
constexpr qint64 kMaxManifestBytes = 4 * 1024 * 1024;
// How often open() starts over when a re-install swapped the folder under it.
constexpr int kAttempts = 3;

// Opens `path` (relative, already checked to be safe) below `folder`, one
// segment at a time and never through a symbolic link. -1 and errno on failure.
int openBeneath(int folder, const QString &path)
{
    const QStringList segments = path.split(u'/');
    int current = folder;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const bool last = i + 1 == segments.size();
        const QByteArray name = QFile::encodeName(segments.at(i));
        const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (last ? 0 : O_DIRECTORY);
        const int next = ::openat(current, name.constData(), flags);
        const int saved = errno;
        if (current != folder)
            ::close(current);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        current = next;
    }
    return current;
}

QByteArray readAll(int descriptor, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(descriptor, bytes.data() + done, size_t(size - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        done += n;
    }
    return bytes;
}

} // namespace

ModelView::~ModelView()
{
    for (const File &file : std::as_const(m_files))
        ::close(file.descriptor);
    if (m_folder >= 0)
        ::close(m_folder);
}

ModelView::Identity ModelView::identityOf(const struct stat &info)
{
    return { info.st_dev, info.st_ino, qint64(info.st_size),
             qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec };
}

std::shared_ptr<const ModelView> ModelView::open(const QString &modelRoot, const QString &id,
                                                 QString *problem)
{
    if (!isValidModelId(id)) {
        *problem = QStringLiteral("not a model id: %1").arg(id);
        return nullptr;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::shared_ptr<ModelView> view(new ModelView);
        switch (view->tryOpen(modelRoot, id, problem)) {
        case Attempt::Opened:
            return view;
        case Attempt::Failed:
            return nullptr;
        case Attempt::Raced:
            break; // the folder was replaced while it was being opened
        }
    }
    return nullptr;
}

ModelView::Attempt ModelView::tryOpen(const QString &modelRoot, const QString &id, QString *problem)
{
    const QByteArray folderPath = QFile::encodeName(modelRoot + u'/' + id);
    m_folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    struct stat info
    {
    };
    if (m_folder < 0 || ::fstat(m_folder, &info) != 0) {
        *problem = QStringLiteral("%1 is not installed").arg(id);
        // A re-install moves the old folder out a moment before the new one in.
        return errno == ENOENT ? Attempt::Raced : Attempt::Failed;
    }
    m_folderIdentity = identityOf(info);

    const int manifestFile = openBeneath(m_folder, id + QStringLiteral(".json"));
    if (manifestFile < 0) {
        *problem = QStringLiteral("%1 has no manifest").arg(id);
        return Attempt::Raced;
    }
    const bool statted = ::fstat(manifestFile, &info) == 0;
    if (statted && S_ISREG(info.st_mode) && info.st_size <= kMaxManifestBytes)
        m_manifestBytes = readAll(manifestFile, info.st_size);
    ::close(manifestFile);
    if (!statted || m_manifestBytes.isEmpty()) {
        *problem = QStringLiteral("the manifest of %1 cannot be read").arg(id);
        return Attempt::Failed;
    }
    m_manifestIdentity = identityOf(info);
    QString why;
    auto manifest = Manifest::parse(m_manifestBytes, Manifest::Strictness::Remote, &why);
    if (!manifest || manifest->id != id) {
        *problem
            = QStringLiteral("%1 cannot be shared: %2")
                  .arg(id, manifest ? QStringLiteral("its manifest names another model") : why);
        return Attempt::Failed;
    }
    m_manifest = *manifest;

    for (const ManifestFile &listed : m_manifest.files) {
        const int descriptor = openBeneath(m_folder, listed.path);
        if (descriptor < 0) {
            *problem = QStringLiteral("%1: %2 cannot be opened (%3)")
                           .arg(id, listed.path, QString::fromLocal8Bit(std::strerror(errno)));
            // A file that vanished means the folder went away under us.
            return errno == ENOENT && !isCurrent(modelRoot) ? Attempt::Raced : Attempt::Failed;
        }
        m_files.insert(listed.path, File { descriptor, listed.size, listed.sha256 });
        if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)
            || qint64(info.st_size) != listed.size) {
            *problem
                = QStringLiteral("%1: %2 is not the file its manifest lists").arg(id, listed.path);
            return Attempt::Failed;
        }
    }
    return Attempt::Opened;
}

const ModelView::File *ModelView::file(const QString &path) const
{
    const auto it = m_files.constFind(path);
    return it == m_files.constEnd() ? nullptr : &it.value();
}

int ModelView::reopen(const File &file)
{
    // Through /proc the same file is opened afresh, even once it has been
    // deleted, with a read position of its own; a duplicate would share one.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.descriptor);
    const int fresh = ::open(self.constData(), O_RDONLY | O_CLOEXEC);
    if (fresh >= 0)
        return fresh;
    return ::fcntl(file.descriptor, F_DUPFD_CLOEXEC, 0);
}

bool ModelView::isCurrent(const QString &modelRoot) const
{
    const QByteArray folderPath = QFile::encodeName(modelRoot + u'/' + id());
    struct stat info
    {
    };
    if (::lstat(folderPath.constData(), &info) != 0
        || identityOf(info).inode != m_folderIdentity.inode
        || info.st_dev != m_folderIdentity.device)
        return false;
    const QByteArray manifestPath = folderPath + '/' + QFile::encodeName(id()) + ".json";
    return ::lstat(manifestPath.constData(), &info) == 0 && identityOf(info) == m_manifestIdentity;
}

} // namespace orvy::backend
