#pragma once

#include "lessons/lesson.h"
#include "models/manifest.h"

#include <QJsonObject>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

class ModelLibrary;
class SettingsStore;
class SourceCatalog;

// Whether a lesson can be taught right now, offline: every model it uses is
// installed, every file of each matches its installed manifest (size and
// sha256), and no source's last known index offers a newer version.
class LessonReadiness
{
public:
    enum class Reason { Missing, Damaged, Outdated };

    LessonReadiness(const ModelLibrary &library, const SourceCatalog &catalog,
                    const SettingsStore &settings);
    // Waits for the checks still running.
    ~LessonReadiness();
    LessonReadiness(const LessonReadiness &) = delete;
    LessonReadiness &operator=(const LessonReadiness &) = delete;

    // {"ready": bool, "problems": [{"step", "modelId", "reason"}]}, one problem
    // at most per step ("step" counts from 0). The files are hashed on worker
    // threads; the server keeps answering meanwhile.
    QCoro::Task<QJsonObject> check(Lesson lesson);

    // Every file the manifest lists is a regular file in `folder`; those with a
    // sha256 also have its size and bytes. (A folder copied in by hand may list
    // files without either; then only their presence can be checked.) Blocks:
    // run it off the event loop.
    static bool filesIntact(const QString &folder, const QList<ManifestFile> &files);

    static QString reasonName(Reason reason);

private:
    bool isOutdated(const Manifest &installed) const;

    const ModelLibrary &m_library;
    const SourceCatalog &m_catalog;
    const SettingsStore &m_settings;
    // Hashing reads whole models from disk; two at a time keep a large lesson
    // from taking every core and the disk away from everything else.
    QThreadPool m_pool;
};

} // namespace orvy::backend
