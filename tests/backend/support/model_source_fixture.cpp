/*
 * Builds a model source folder whose manifests describe the files beside them, with optional
 * damage for testing integrity checks. addModel() writes the files first, then the model's
 * manifest, then the index, which is rebuilt from the ids added so far. writeLauncher() stands
 * apart and leaves the index alone. In both, sizes and hashes come from the intact bytes, so
 * damaged content on disk no longer matches its description.
 */
#include "support/model_source_fixture.h"

#include "support/png_bytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace orvy {

namespace {
// Creates the parent folders first, so a file key such as "img/a.png" needs no preparation. A file
// that cannot be opened is skipped silently.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
} // namespace

ModelSourceFixture::ModelSourceFixture(QString root)
    : m_root(std::move(root))
{
    QDir().mkpath(m_root);
}

QString ModelSourceFixture::fileUrl() const
{
    return QUrl::fromLocalFile(m_root).toString();
}

QString ModelSourceFixture::sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray ModelSourceFixture::pngBytes()
{
    return OrvyTest::pngBytes(QSize(8, 8), Qt::blue);
}

void ModelSourceFixture::addModel(const QString &id, const QMap<QString, QByteArray> &files,
                                  const Options &options)
{
    const QString folder = m_root + QStringLiteral("/model/") + id;
    // Adding an id again replaces the model; without this, files from the earlier call would
    // remain though the new manifest does not list them.
    QDir(folder).removeRecursively();
    QJsonArray list;
    for (auto it = files.begin(); it != files.end(); ++it) {
        QByteArray bytes = it.value();
        list.append(QJsonObject { { QStringLiteral("path"), it.key() },
                                  { QStringLiteral("size"), double(bytes.size()) },
                                  { QStringLiteral("sha256"), sha256(bytes) } });
        // XOR with a non-zero value always changes the byte: 0x3c becomes 0x66. The size stays the
        // same, so only the hash reveals the damage. An empty file has no byte to change and stays
        // intact.
        if (it.key() == options.corruptFile && !bytes.isEmpty())
            bytes[0] = char(bytes.at(0) ^ 0x5a);
        writeFile(folder + u'/' + it.key(), bytes);
    }
    // The entry is always index.html, whether or not files contains it; the caller has to supply
    // it for a usable model.
    QJsonObject manifest { { QStringLiteral("id"), id },
                           { QStringLiteral("name"), QStringLiteral("模型 ") + id },
                           { QStringLiteral("nameEn"), QStringLiteral("Model ") + id },
                           { QStringLiteral("description"), QStringLiteral("测试模型") },
                           { QStringLiteral("descriptionEn"), QStringLiteral("A test model") },
                           { QStringLiteral("version"), options.version },
                           { QStringLiteral("author"), QStringLiteral("Tests") },
                           { QStringLiteral("tags"), QJsonArray { QStringLiteral("测试") } },
                           { QStringLiteral("tagsEn"), QJsonArray { QStringLiteral("test") } },
                           { QStringLiteral("entry"), QStringLiteral("index.html") },
                           { QStringLiteral("files"), list } };
    if (files.contains(QStringLiteral("cover.png")))
        manifest.insert(QStringLiteral("preview"), QStringLiteral("cover.png"));
    writeFile(folder + u'/' + id + QStringLiteral(".json"), QJsonDocument(manifest).toJson());
    // A new version of a known id keeps its single place in the index.
    if (!m_ids.contains(id))
        m_ids.append(id);
    writeIndex();
}

void ModelSourceFixture::writeIndex() const
{
    QJsonArray ids;
    for (const QString &id : m_ids)
        ids.append(id);
    writeFile(m_root + QStringLiteral("/index.json"),
              QJsonDocument(QJsonObject { { QStringLiteral("models"), ids } }).toJson());
}

void ModelSourceFixture::writeLauncher(const QString &version, const QByteArray &package,
                                       bool corrupt)
{
    const QString name = QStringLiteral("orvy-launcher-%1.tar.gz").arg(version);
    QByteArray stored = package;
    // The extra byte changes size as well as hash: a 100-byte package is stored as 101 bytes while
    // latest.json still says 100.
    if (corrupt)
        stored.append('!');
    writeFile(m_root + QStringLiteral("/launcher/") + name, stored);
    writeFile(m_root + QStringLiteral("/launcher/latest.json"),
              QJsonDocument(QJsonObject { { QStringLiteral("version"), version },
                                          { QStringLiteral("package"), name },
                                          { QStringLiteral("size"), double(package.size()) },
                                          { QStringLiteral("sha256"), sha256(package) } })
                  .toJson());
}

} // namespace orvy
