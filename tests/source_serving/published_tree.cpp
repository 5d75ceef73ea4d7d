/*
 * Builds a small signed model source on disk for tests by writing two models and running the
 * `orvy-source` program over them. `make` has to come first: it sets the tree path and the public
 * key that the accessors and `copyTo` rely on. Tests then serve the tree or a copy of it, and
 * `flipByte` damages one file of such a copy in place.
 */
#include "published_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace orvy::OrvyTest {

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

QByteArray manifest(const QString &id, const QString &nameEn)
{
    // `%2` stands twice in the template, so one argument fills both names: "alpha" and "Alpha"
    // give the id "alpha" with `name` and `nameEn` both "Alpha".
    return QStringLiteral("{\n  \"id\": \"%1\",\n  \"name\": \"%2\",\n  \"nameEn\": \"%2\",\n"
                          "  \"version\": \"1.0.0\",\n  \"entry\": \"index.html\"\n}\n")
        .arg(id, nameEn)
        .toUtf8();
}

} // namespace

int runOrvySource(const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-source"), arguments);
    // A program that cannot start, crashes or runs past two minutes gives -1 and leaves `output`
    // untouched.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitCode();
}

QByteArray PublishedTree::alphaScript()
{
    // Large enough to be a real file for a cache, small enough for a test.
    QByteArray bytes;
    // Stops with the first line that reaches 204800 bytes. The text is the same on every call, so
    // a test can compare an installed file with a fresh result.
    for (int line = 0; bytes.size() < 200 * 1024; ++line)
        bytes += "console.log('alpha', " + QByteArray::number(line) + ");\n";
    return bytes;
}

bool PublishedTree::make(const QString &work, QString *error)
{
    const QString models = work + QStringLiteral("/models");
    m_tree = work + QStringLiteral("/tree");
    const QString key = work + QStringLiteral("/keys/publisher");
    QDir().mkpath(QFileInfo(key).path());
    if (!write(models + QStringLiteral("/alpha/alpha.json"), manifest("alpha", "Alpha"))
        || !write(models + QStringLiteral("/alpha/index.html"), "<!doctype html><p>alpha</p>\n")
        || !write(models + QStringLiteral("/alpha/js/app.js"), alphaScript())
        || !write(models + QStringLiteral("/beta/beta.json"), manifest("beta", "Beta"))
        || !write(models + QStringLiteral("/beta/index.html"), "<!doctype html><p>beta</p>\n")) {
        *error = QStringLiteral("cannot write the models");
        return false;
    }
    // The order matters: `sign` needs both the tree from `build` and the key file from `keygen`.
    const QList<QStringList> steps {
        { QStringLiteral("build"), models, m_tree },
        { QStringLiteral("keygen"), key },
        { QStringLiteral("sign"), m_tree, QStringLiteral("--key"), key + QStringLiteral(".key") },
    };
    for (const QStringList &step : steps) {
        QString output;
        if (runOrvySource(step, &output) != 0) {
            *error = QStringLiteral("orvy-source %1: %2").arg(step.join(u' '), output);
            return false;
        }
    }
    QFile publicKey(key + QStringLiteral(".pub"));
    if (!publicKey.open(QIODevice::ReadOnly)) {
        *error = publicKey.errorString();
        return false;
    }
    m_publicKey = QString::fromLatin1(publicKey.readAll().trimmed());
    return true;
}

bool PublishedTree::copyTo(const QString &path) const
{
    QDir().mkpath(QFileInfo(path).path());
    QProcess cp;
    // `path` must not exist yet, or `cp` would put the tree inside it as a subfolder.
    cp.start(QStringLiteral("cp"), { QStringLiteral("-a"), m_tree, path });
    return cp.waitForFinished() && cp.exitCode() == 0;
}

bool flipByte(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty())
        return false;
    // The length stays the same and only the content differs: in a file of 5 bytes, byte 2
    // changes, say from 0x61 to 0x60.
    const qsizetype at = bytes.size() / 2;
    bytes[at] = char(bytes.at(at) ^ 0x01);
    return write(path, bytes);
}

} // namespace orvy::OrvyTest
