#pragma once

#include <QString>
#include <QStringList>

namespace orvy::backend {

// What building a source tree did, or why it did nothing.
struct TreeBuild
{
    QStringList problems; // one line each; when there are any, nothing was written
    int models = 0;
    int files = 0;
    qint64 bytes = 0;

    bool ok() const { return problems.isEmpty(); }
};

// Writes a published source tree from a folder of model folders:
//   <models>/<id>/<id>.json and the model's files  ->  <out>/model/<id>/...
// and <out>/index.json listing every id and the sha256 of its manifest. Each
// manifest's "files" list is written anew from the files beside it (size and
// sha256; hidden files and folders left out), the rest of it as written. The
// ids are in name order, or in the order of <models>/index.json's "models" list
// when there is one (which must then name every model folder).
//
// The tree is made beside <out> and swapped in whole, so a failed build leaves
// the last good tree, and a file gone from a model does not linger. <out> is
// only replaced if it is a source tree or an empty folder.
namespace SourceTreeBuilder {

TreeBuild build(const QString &modelsFolder, const QString &out);

} // namespace SourceTreeBuilder

} // namespace orvy::backend
