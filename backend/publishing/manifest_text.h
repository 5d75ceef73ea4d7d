#pragma once

#include "models/manifest.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace orvy::backend {

// A manifest's text with its "files" list written anew: every other member stays
// byte for byte as its author wrote it (order, spacing, comments in values), and
// the list is written one file a line:
//   "files": [
//     {"path": "index.html", "size": 1855, "sha256": "e855…"},
//     …
//   ]
// A manifest without "files" gets the list as its last member.
namespace ManifestText {

std::optional<QByteArray> withFiles(const QByteArray &manifest, const QList<ManifestFile> &files,
                                    QString *error);

} // namespace ManifestText

} // namespace orvy::backend
