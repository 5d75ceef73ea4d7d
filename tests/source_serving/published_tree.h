#pragma once

#include <QByteArray>
#include <QString>

namespace orvy::OrvyTest {

// A model source made as a publisher makes one, with orvy-source: two models
// ("alpha": index.html and js/app.js; "beta": index.html) built into a tree,
// a key pair made, the tree signed.
class PublishedTree
{
public:
    // Makes <work>/models, <work>/tree and the key pair <work>/keys/publisher.
    // False with `error` set when orvy-source failed.
    bool make(const QString &work, QString *error);

    QString tree() const { return m_tree; }
    // The public key as the source entry takes it: base64 text.
    QString publicKey() const { return m_publicKey; }
    // A copy of the tree at `path`, to serve or to spoil.
    bool copyTo(const QString &path) const;

    // The bytes of a model file, as published.
    static QByteArray alphaScript();

private:
    QString m_tree;
    QString m_publicKey;
};

// One byte of the file changed (the middle one, its lowest bit), as a bad disk,
// a broken cache or an attacker might.
bool flipByte(const QString &path);

// Runs orvy-source from the build; its exit code, or -1 when it did not run.
int runOrvySource(const QStringList &arguments, QString *output = nullptr);

} // namespace orvy::OrvyTest
