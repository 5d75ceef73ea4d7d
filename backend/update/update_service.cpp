/*
 * Updates installed models and fetches the launcher package, reporting both as JSON.
 * checkForUpdates gathers the newest offers from the enabled sources, downloads what is newer one
 * model at a time, and reads the launcher manifest only to announce a newer version.
 * redownloadLauncher uses the same manifest to fetch the package: an existing file that matches is
 * kept, otherwise a numbered partial file is filled, verified and renamed into place. Source
 * errors end up as text in the reply rather than ending the call with an exception.
 */
#include "update/update_service.h"

#include "base/regular_file.h"
#include "downloads/sha256.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QVersionNumber>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstdio>

namespace orvy::backend {

namespace {

QString tr(const QString &language, const QString &zh, const QString &en)
{
    return language == u"en" ? en : zh;
}

// The largest launcher package taken; one said to be larger is refused before
// any of it is fetched.
constexpr qint64 kMaxPackageBytes = 512LL * 1024 * 1024;
// The largest whole number a JSON number holds exactly.
constexpr double kLargestExactNumber = 9007199254740992.0;

} // namespace

UpdateService::UpdateService(BackendHome home, SettingsStore &settings, SourceCatalog &catalog,
                             SourceReader &reader, ModelLibrary &library,
                             DownloadManager &downloads, QString runningVersion)
    : m_home(std::move(home))
    , m_settings(settings)
    , m_catalog(catalog)
    , m_reader(reader)
    , m_library(library)
    , m_downloads(downloads)
    , m_runningVersion(std::move(runningVersion))
{
}

// Parts are compared as numbers, so 1.10.0 is newer than 1.9.0. Text after the numbers is ignored:
// 1.2.0-beta equals 1.2.0 and is not newer. A candidate that does not start with a number is never
// newer, while a current version that cannot be read loses to any candidate that can.
bool UpdateService::isNewer(const QString &candidate, const QString &current)
{
    qsizetype suffix = 0;
    const QVersionNumber a = QVersionNumber::fromString(candidate, &suffix);
    const QVersionNumber b = QVersionNumber::fromString(current);
    if (a.isNull())
        return false;
    return QVersionNumber::compare(a, b) > 0;
}

// The name comes from the manifest and becomes part of a path under launcherRoot. Slashes do not
// match and the first character must be a letter or digit, so neither ".." nor "../x" gets
// through.
bool UpdateService::isSafePackageName(const QString &name)
{
    // Anchored on the whole text: "$" alone would let a final line feed through.
    static const QRegularExpression safeName(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._-]{0,127}")));
    return safeName.match(name).hasMatch();
}

// Throws SourceError for an incomplete manifest. Text that is not JSON gives an empty object,
// whose missing members fail the same check at the end.
QCoro::Task<LauncherRelease> UpdateService::latestLauncher()
{
    const QByteArray body = co_await m_reader.fetch(SourceReader::join(
        m_settings.current().updateRepository, QStringLiteral("launcher/latest.json")));
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    LauncherRelease release;
    release.version = o.value(QStringLiteral("version")).toString();
    release.package = o.value(QStringLiteral("package")).toString();
    // A missing size, or one that is not a number, becomes -1 and is then refused as negative.
    const double size = o.value(QStringLiteral("size")).toDouble(-1);
    // Checked before it becomes an integer, which a number out of range cannot.
    const bool sizeValid = size >= 0 && size <= kLargestExactNumber;
    release.size = sizeValid ? qint64(size) : -1;
    release.sha256 = o.value(QStringLiteral("sha256")).toString();
    static const QRegularExpression hex(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    // The digest is later compared as plain text, which is why the pattern takes exactly 64
    // lower-case hex digits.
    if (release.version.isEmpty() || !isSafePackageName(release.package) || !sizeValid
        || !hex.match(release.sha256).hasMatch())
        throw SourceError(QStringLiteral("launcher/latest.json is incomplete"));
    co_return release;
}

// One unreadable source does not stop the others: its error goes into problems and the loop
// carries on. Failed model downloads are kept apart in failures, because they weigh more in the
// outcome.
QCoro::Task<QJsonObject> UpdateService::checkForUpdates(QString language)
{
    // Newest offer per installed model, over every enabled source.
    struct Offer
    {
        QString sourceId;
        QString sourceName;
        Manifest manifest;
    };
    QHash<QString, Offer> offers;
    QStringList problems;
    QString sourceName;
    for (const SourceConfig &source : m_settings.enabledSources()) {
        try {
            const SourceIndex index = co_await m_catalog.index(source.id);
            // A cached index still supplies offers; the error that came with it is only noted.
            if (index.fromCache)
                problems.append(index.error);
            for (const Manifest &m : index.models) {
                auto it = offers.find(m.id);
                // On equal versions the earlier source keeps the offer: if the first source has
                // 2.0, a second 2.0 changes nothing, but 2.1 replaces it.
                if (it == offers.end() || isNewer(m.version, it->manifest.version))
                    offers.insert(m.id, { source.id, source.displayName(language), m });
            }
            // Names the first source that could be read, which need not be the one an update comes
            // from.
            if (sourceName.isEmpty())
                sourceName = source.displayName(language);
        } catch (const SourceError &error) {
            problems.append(error.message());
        }
    }

    QJsonArray modelNames;
    QStringList failures;
    int updated = 0;
    for (const Manifest &installed : m_library.installed()) {
        auto it = offers.find(installed.id);
        // Models that no source offers are left alone, and so is an installed version equal to or
        // newer than the offer; nothing is downgraded.
        if (it == offers.end() || !isNewer(it->manifest.version, installed.version))
            continue;
        auto job = m_downloads.start(it->sourceId, installed.id, it->manifest.displayName(language),
                                     it->manifest.version);
        // Waiting here means the next model's download starts only after this one has ended.
        co_await m_downloads.waitUntilDone(job);
        if (job->state == DownloadJob::State::Completed) {
            ++updated;
            modelNames.append(it->manifest.displayName(language));
        } else {
            // The model's id stands in when the job gives no error text, so each failure leaves an
            // entry that can be read.
            failures.append(job->error.isEmpty() ? installed.id : job->error);
        }
    }

    QJsonObject reply;
    try {
        // Only announced here, not downloaded. An unreadable manifest does not undo or fail the
        // model updates above.
        const LauncherRelease release = co_await latestLauncher();
        reply.insert(QStringLiteral("launcherLatest"), release.version);
        if (isNewer(release.version, m_runningVersion))
            reply.insert(
                QStringLiteral("launcherMessage"),
                tr(language, QStringLiteral("启动器有新版本 %1，可在“关于”页重新下载"),
                   QStringLiteral("Launcher %1 is available; re-download it on the About page"))
                    .arg(release.version));
    } catch (const SourceError &error) {
        problems.append(error.message());
    }

    QString outcome;
    QString message;
    // The order of these cases sets the priority: with three models updated and one failed, the
    // outcome is Failed, while updatedModels still says 3.
    if (!failures.isEmpty()) {
        outcome = QStringLiteral("Failed");
        message = tr(language, QStringLiteral("有 %1 个模型更新失败"),
                     QStringLiteral("%1 model update(s) failed"))
                      .arg(failures.size());
        reply.insert(QStringLiteral("error"), failures.join(QStringLiteral("; ")));
    } else if (updated > 0) {
        outcome = QStringLiteral("Updated");
        message = tr(language, QStringLiteral("已更新 %1 个模型"),
                     QStringLiteral("Updated %1 model(s)"))
                      .arg(updated);
    } else if (!problems.isEmpty() && offers.isEmpty()) {
        // Reached only when no source offered a model; one unreadable source beside another that
        // has offers does not end here.
        outcome = QStringLiteral("Failed");
        message = tr(language, QStringLiteral("无法读取模型源"),
                     QStringLiteral("The model sources could not be read"));
        reply.insert(QStringLiteral("error"), problems.join(QStringLiteral("; ")));
    } else {
        outcome = QStringLiteral("UpToDate");
        message = tr(language, QStringLiteral("所有模型都已是最新版本"),
                     QStringLiteral("All models are up to date"));
    }
    reply.insert(QStringLiteral("outcome"), outcome);
    reply.insert(QStringLiteral("message"), message);
    reply.insert(QStringLiteral("updatedModels"), updated);
    reply.insert(QStringLiteral("modelNames"), modelNames);
    reply.insert(QStringLiteral("sourceName"), sourceName);
    co_return reply;
}

QCoro::Task<QJsonObject> UpdateService::redownloadLauncher(QString language)
{
    QJsonArray steps;
    // Captures steps by reference, so a failure reply lists the steps completed up to that moment.
    auto failure = [&](const QString &message) {
        return QJsonObject { { QStringLiteral("state"), QStringLiteral("Failed") },
                             { QStringLiteral("version"), QString() },
                             { QStringLiteral("message"), message },
                             { QStringLiteral("steps"), steps } };
    };
    LauncherRelease release;
    try {
        release = co_await latestLauncher();
    } catch (const SourceError &error) {
        co_return failure(tr(language, QStringLiteral("无法读取启动器更新清单：%1"),
                             QStringLiteral("Cannot read the launcher update manifest: %1"))
                              .arg(error.message()));
    }
    steps.append(tr(language, QStringLiteral("已读取更新清单，版本 %1"),
                    QStringLiteral("Read the update manifest, version %1"))
                     .arg(release.version));

    // Judged by the size the manifest states. The limit is 536870912 bytes, and a package of
    // exactly that size is still taken.
    if (release.size > kMaxPackageBytes)
        co_return failure(tr(language, QStringLiteral("启动器安装包过大：%1 字节"),
                             QStringLiteral("The launcher package is too large: %1 bytes"))
                              .arg(release.size));

    QDir().mkpath(m_home.launcherRoot());
    const QString target = m_home.launcherRoot() + u'/' + release.package;
    // A file of the right name is not enough: its size and sha256 must match this release too, so
    // a damaged or older package is fetched again.
    QCoro::Task<bool> checking = isAlreadyHere(target, release);
    if (co_await checking) {
        steps.append(tr(language, QStringLiteral("本地已有校验通过的安装包"),
                        QStringLiteral("A verified package is already here")));
        co_return QJsonObject { { QStringLiteral("state"), QStringLiteral("UpToDate") },
                                { QStringLiteral("version"), release.version },
                                { QStringLiteral("message"),
                                  tr(language, QStringLiteral("启动器安装包已是最新：%1"),
                                     QStringLiteral("The launcher package is up to date: %1"))
                                      .arg(target) },
                                { QStringLiteral("steps"), steps } };
    }

    // Fetched beside its place and moved there only once verified, so a failed or
    // interrupted download never replaces a package that was there. Downloads that
    // run at once each fill a file of their own; the numbers are reused, so what a
    // run that was killed left behind is overwritten by a later one.
    int slot = 0;
    // Takes the lowest free number: with 0 and 1 in use this gives 2, and once 0 is free again the
    // next download gets 0. Nothing waits between the search and the insert, so two downloads
    // cannot pick the same one.
    while (m_partialsInUse.contains(slot))
        ++slot;
    m_partialsInUse.insert(slot);
    // Gives the number back on every way out, including the early replies below and an exception.
    const auto freeSlot = qScopeGuard([this, slot] { m_partialsInUse.remove(slot); });
    const QString partial = target + QStringLiteral(".part%1").arg(slot);
    QString digest;
    try {
        digest = co_await m_reader.download(
            SourceReader::join(m_settings.current().updateRepository,
                               QStringLiteral("launcher/") + release.package),
            partial, release.size);
    } catch (const SourceError &error) {
        co_return failure(tr(language, QStringLiteral("下载启动器失败：%1"),
                             QStringLiteral("Downloading the launcher failed: %1"))
                              .arg(error.message()));
    }
    steps.append(
        tr(language, QStringLiteral("已下载 %1 字节"), QStringLiteral("Downloaded %1 bytes"))
            .arg(release.size));
    if (digest != release.sha256) {
        QFile::remove(partial);
        co_return failure(
            tr(language, QStringLiteral("启动器安装包校验失败（大小或 sha256 不符）"),
               QStringLiteral("The launcher package failed verification (size or sha256)")));
    }
    steps.append(
        tr(language, QStringLiteral("sha256 校验通过"), QStringLiteral("sha256 verified")));
    // On POSIX systems std::rename replaces an existing target in one step, whereas QFile::rename
    // refuses when the target exists. The partial file lies in the same folder, so the move does
    // not cross file systems.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData())
        != 0) {
        // Read before the removal below, which may change errno.
        const QString problem = qt_error_string(errno);
        QFile::remove(partial);
        co_return failure(tr(language, QStringLiteral("无法保存启动器安装包：%1（%2）"),
                             QStringLiteral("Cannot save the launcher package: %1 (%2)"))
                              .arg(target, problem));
    }
    steps.append(
        tr(language, QStringLiteral("已保存到 %1"), QStringLiteral("Saved to %1")).arg(target));
    co_return QJsonObject { { QStringLiteral("state"), QStringLiteral("Ready") },
                            { QStringLiteral("version"), release.version },
                            { QStringLiteral("message"),
                              tr(language, QStringLiteral("启动器 %1 已下载并校验：%2"),
                                 QStringLiteral("Launcher %1 downloaded and verified: %2"))
                                  .arg(release.version, target) },
                            { QStringLiteral("steps"), steps } };
}

// Path and release are copies, because the coroutine waits for the file to open and for the hash.
QCoro::Task<bool> UpdateService::isAlreadyHere(QString path, LauncherRelease release)
{
    QCoro::Task<std::shared_ptr<RegularFile>> opening = RegularFile::open(path, m_workers);
    const std::shared_ptr<RegularFile> file = co_await opening;
    // The size is compared first, which spares hashing a file that cannot match. A file that could
    // not be opened, such as a missing one, simply means not here.
    if (!file->isOpen() || file->size() != release.size)
        co_return false;
    // Hashed in pieces on a worker: the package is never held in memory whole.
    QFuture<QString> hashing = QtConcurrent::run(&m_workers, [file] {
        Sha256 hash;
        return hash.addFileRange(file->handle(), 0, file->size()).isEmpty() ? hash.hexDigest()
                                                                            : QString();
    });
    // Awaiting the future leaves the calling thread free to serve other requests while the worker
    // hashes.
    co_return co_await qCoro(hashing).waitForFinished() == release.sha256;
}

} // namespace orvy::backend
