#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace orvy {

// Writes a model source on disk: index.json, model/<id>/<id>.json with the sizes
// and sha256 of the files, and optionally launcher/latest.json.
class ModelSourceFixture
{
public:
    explicit ModelSourceFixture(QString root);

    QString root() const { return m_root; }
    QString fileUrl() const;

    struct Options
    {
        QString version = QStringLiteral("1.0.0");
        QString corruptFile; // this file's bytes change after its sha256 was taken
    };
    // Files: path -> bytes. "index.html" is the entry, "cover.png" the preview when present.
    void addModel(const QString &id, const QMap<QString, QByteArray> &files,
                  const Options &options);
    void addModel(const QString &id, const QMap<QString, QByteArray> &files)
    {
        addModel(id, files, Options {});
    }
    void writeLauncher(const QString &version, const QByteArray &package, bool corrupt = false);

    // A valid PNG picture, so the preview route has something real to serve.
    static QByteArray pngBytes();
    static QString sha256(const QByteArray &bytes);

private:
    void writeIndex() const;

    QString m_root;
    QStringList m_ids;
};

} // namespace orvy
