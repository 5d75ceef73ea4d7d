/*
 * Finds out which steps of a lesson stand in the way of teaching it. LessonReadiness::check looks
 * up each model once, has its files hashed on the object's own small thread pool, and awaits the
 * results without blocking the calling thread. Intact models are then compared with the versions
 * the enabled sources last offered, and the verdict on each model is finally spread over the steps
 * that use it. The library, catalog and settings are only referred to, so they must outlive this
 * object.
 */
#include "lessons/lesson_readiness.h"

#include "downloads/sha256.h"
#include "models/model_library.h"
#include "settings/settings_store.h"
#include "sources/source_catalog.h"
#include "update/update_service.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace orvy::backend {

namespace {

// Files are hashed piece by piece, so memory use does not grow with the size of a model.
constexpr qint64 kReadChunk = 1024 * 1024;

bool hasSha256(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return pattern.match(text).hasMatch();
}

bool fileIntact(const QString &path, const ManifestFile &expected)
{
    // Looked at before opening: opening a FIFO put there in place of a file
    // would wait for a writer for ever.
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Without a usable hash the size is not compared either; being a regular file is enough.
    if (!hasSha256(expected.sha256))
        return true;
    // Spares reading a whole file whose size already shows that it differs.
    if (info.size() != expected.size)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Sha256 digest;
    qint64 read = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kReadChunk);
        // Nothing read although the end is not reached means a read error; without this the loop
        // might never end.
        if (chunk.isEmpty())
            return false;
        read += chunk.size();
        digest.add(chunk);
    }
    // The bytes really read are counted again, since the file may have changed after its size was
    // looked at.
    return read == expected.size && digest.hexDigest() == expected.sha256;
}

} // namespace

LessonReadiness::LessonReadiness(const ModelLibrary &library, const SourceCatalog &catalog,
                                 const SettingsStore &settings)
    : m_library(library)
    , m_catalog(catalog)
    , m_settings(settings)
{
    m_pool.setMaxThreadCount(2);
}

LessonReadiness::~LessonReadiness()
{
    // Drops the hashing that has not begun, so only the files now being worked on, two models at
    // most, are waited for.
    m_pool.clear();
    m_pool.waitForDone();
}

QString LessonReadiness::reasonName(Reason reason)
{
    switch (reason) {
    case Reason::Missing:
        return QStringLiteral("missing");
    case Reason::Damaged:
        return QStringLiteral("damaged");
    case Reason::Outdated:
        return QStringLiteral("outdated");
    }
    return {};
}

// Stops at the first file that fails. An empty list counts as intact.
bool LessonReadiness::filesIntact(const QString &folder, const QList<ManifestFile> &files)
{
    for (const ManifestFile &file : files) {
        if (!fileIntact(folder + u'/' + file.path, file))
            return false;
    }
    return true;
}

bool LessonReadiness::isOutdated(const Manifest &installed) const
{
    // The same rule as the update check, on what the sources said last time.
    for (const SourceConfig &source : m_settings.enabledSources()) {
        // One enabled source with a newer version is enough; a source with no cached manifest for
        // this model has no say.
        const auto offered = m_catalog.cachedManifest(source.id, installed.id);
        if (offered && UpdateService::isNewer(offered->version, installed.version))
            return true;
    }
    return false;
}

// The lesson is taken by value because the coroutine is suspended while files are hashed, and a
// reference could outlive the caller's lesson.
QCoro::Task<QJsonObject> LessonReadiness::check(Lesson lesson)
{
    // Each model once, however many steps show it; all of them hashed at once
    // (as far as the pool lets), then collected in order.
    QHash<QString, std::optional<Manifest>> installed;
    QHash<QString, QFuture<bool>> intact;
    for (const LessonStep &step : lesson.steps) {
        if (step.kind != LessonStep::Kind::Model || installed.contains(step.modelId))
            continue;
        const std::optional<Manifest> manifest = m_library.find(step.modelId);
        // An empty entry is kept too: it marks the model as looked up and later becomes Missing.
        installed.insert(step.modelId, manifest);
        if (manifest)
            intact.insert(step.modelId,
                          QtConcurrent::run(&m_pool, &LessonReadiness::filesIntact,
                                            m_library.folderOf(step.modelId), manifest->files));
    }
    // Holds only models with a problem; a model that is fine has no entry.
    QHash<QString, Reason> verdicts;
    for (auto it = installed.cbegin(); it != installed.cend(); ++it) {
        if (!it.value()) {
            verdicts.insert(it.key(), Reason::Missing);
            continue;
        }
        QFuture<bool> hashing = intact.value(it.key());
        const bool whole = co_await hashing;
        // Damage outranks age: a damaged model is reported as such even when a newer version is on
        // offer.
        if (!whole)
            verdicts.insert(it.key(), Reason::Damaged);
        else if (isOutdated(*it.value()))
            verdicts.insert(it.key(), Reason::Outdated);
    }

    QJsonArray problems;
    // Goes by step, not by model: if steps 0 and 2 show the same missing model and step 1 is
    // courseware, the list has two problems, for steps 0 and 2.
    for (qsizetype i = 0; i < lesson.steps.size(); ++i) {
        const LessonStep &step = lesson.steps.at(i);
        const auto verdict = verdicts.constFind(step.modelId);
        if (step.kind != LessonStep::Kind::Model || verdict == verdicts.cend())
            continue;
        problems.append(QJsonObject { { QStringLiteral("step"), int(i) },
                                      { QStringLiteral("modelId"), step.modelId },
                                      { QStringLiteral("reason"), reasonName(verdict.value()) } });
    }
    co_return QJsonObject { { QStringLiteral("ready"), problems.isEmpty() },
                            { QStringLiteral("problems"), problems } };
}

} // namespace orvy::backend
