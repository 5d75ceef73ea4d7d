/*
 * Gives the fuzz targets a quiet Qt application, a scratch folder made on first use, and one way
 * to fail: print the reason to stderr and abort. Trouble with the scratch folder or an input file
 * ends the same way as a broken invariant.
 */
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orvy::fuzz {

namespace {

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Other message types are dropped here.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

std::unique_ptr<QTemporaryDir> &scratch()
{
    // Created before the exit handler is registered, so it is destroyed after that handler has
    // run.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

} // namespace

void startApplication(int *argc, char ***argv)
{
    qInstallMessageHandler(quietMessages);
    // The offscreen platform is never loaded (no GUI here), but nothing may
    // reach for a display either.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so it lives until exit; argc and argv must stay valid as long.
    static QCoreApplication app(*argc, *argv);
}

QString scratchFolder()
{
    auto &dir = scratch();
    if (!dir) {
        // A missing /dev/shm counts as not writable and falls back to the temporary folder.
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm")
            : QDir::tempPath();
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/orvy-fuzz-XXXXXX"));
        if (!dir->isValid())
            invariantBroken("scratch folder", base);
        // The folder goes with the process, also when the fuzzer ends it with exit().
        std::atexit([] { scratch().reset(); });
    }
    return dir->path();
}

QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A short write counts as a failure too, so a target never runs on a truncated input.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size())
        invariantBroken("writing the input", path);
}

void invariantBroken(const char *what, const QString &detail)
{
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, qPrintable(detail));
    // abort() skips exit handlers, so the scratch folder stays behind after a failure.
    std::abort();
}

} // namespace orvy::fuzz
