#pragma once

#include "models/library_changes.h"
#include "models/manifest.h"

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>

namespace orvy::backend {

// The installed models: one folder per model under .ORVY/model, each holding its
// <id>.json. Folders copied there by hand count as much as downloaded ones.
class ModelLibrary
{
public:
    ModelLibrary(QString modelRoot, QString modelDataRoot);

    QString modelRoot() const { return m_modelRoot; }
    QString folderOf(const QString &id) const;

    // Every readable model, sorted by id. A folder whose manifest cannot be read
    // is left out rather than spoiling the whole list.
    QList<Manifest> installed() const;
    std::optional<Manifest> find(const QString &id) const;

    // The record the launcher shows for one model, in the given language.
    QJsonObject describe(const Manifest &manifest, const QString &language) const;
    // An absolute path to the model's preview picture, or empty.
    QString previewFile(const Manifest &manifest) const;
    // Removes the model's folder and nothing else.
    bool remove(const QString &id);

    // Counts the changes made to the library while this process runs, so a
    // reader can tell whether the list it holds is still the current one
    // without reading the list again. Whoever puts a model folder into place
    // or takes one away calls noteChanged(); installs finish on worker threads.
    int revision() const { return m_revision.load(); }
    void noteChanged()
    {
        ++m_revision;
        m_changes.post();
    }
    // Emits changed() after each noteChanged(), on the service's thread.
    LibraryChanges &changes() { return m_changes; }

    static qint64 folderSize(const QString &path);

private:
    QString m_modelRoot;
    QString m_modelDataRoot;
    std::atomic<int> m_revision { 0 };
    LibraryChanges m_changes;
};

} // namespace orvy::backend
