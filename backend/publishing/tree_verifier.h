#pragma once

#include "publishing/tree_reader.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

// What checking a published tree found.
struct TreeVerification
{
    // One line per thing that does not match, "<path in the tree>: <what>".
    QStringList problems;
    bool signatureValid = false;
    int models = 0;
    int files = 0; // model files whose size and sha256 matched
    qint64 bytes = 0; // their total size

    bool ok() const { return problems.isEmpty(); }
};

// Checks a published tree end to end against the publisher's public key: the
// signature over index.json, each manifest's sha256 against index.json, and each
// file's size and sha256 against its manifest. It goes on past a problem, so
// one run names everything that does not match.
class TreeVerifier
{
public:
    TreeVerifier(TreeReader &reader, QByteArray publicKey);

    QCoro::Task<TreeVerification> verify(QUrl root);

private:
    QCoro::Task<> verifyModel(QUrl root, QString id, QString manifestSha256,
                              TreeVerification *result);

    TreeReader &m_reader;
    QByteArray m_publicKey;
};

} // namespace orvy::backend
