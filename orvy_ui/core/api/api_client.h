#pragma once

#include "core/api/api_exception.h"
#include "core/api/endpoint.h"
#include "core/api/json_fields.h"
#include "core/api/lesson_records.h"
#include "core/api/ordered_json.h"
#include "core/api/records.h"
#include "core/api/share_records.h"
#include "core/api/teacher_unlock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// Query parameters and headers in the order they are sent.
using OrvyQuery = QList<QPair<QString, QString>>;
using OrvyHeaders = QList<QPair<QByteArray, QByteArray>>;

// The optional parts of one request.
struct OrvySendOptions
{
    std::optional<JsonBody> body = std::nullopt; // sent only with POST and PUT
    std::optional<OrvyQuery> query = std::nullopt; // replaces the query of the URL when given
    // Default by method; kNoTimeLimit for a reply that is held back on purpose.
    std::optional<std::chrono::milliseconds> timeout = std::nullopt;
};

// The client of the local backend. One instance for the process, owned by the
// shell controller. The endpoint cache, the session token, the user token and
// the HTTP client are process-wide; a request that is already on its way keeps
// the address and headers it was built with, whatever changes meanwhile.
//
// Every operation sends exactly one request and raises ApiException (could not
// connect, or the backend answered 400 or above) or OrvyFormatError (the reply
// had the wrong shape). Nothing is retried here, with one exception: a request
// the teacher lock refused (423) goes to the locked handler, which may ask for
// the PIN and unlock; the request is then sent once more, and when it is not,
// TeacherLockedError is raised. Start-up does its own retries.
class OrvyApi
{
public:
    static constexpr std::chrono::seconds kGetTimeout { 30 };
    static constexpr std::chrono::seconds kPostTimeout { 120 };
    static constexpr std::chrono::seconds kDeleteTimeout { 30 };
    static constexpr std::chrono::seconds kLauncherRedownloadTimeout { 600 };
    // A request that waits for news has no deadline: it ends when the news
    // comes or the backend goes away.
    static constexpr std::chrono::milliseconds kNoTimeLimit { 0 };

    explicit OrvyApi(QString baseUrl);

    // The base URL in force at start-up (environment, endpoint file, default).
    static QString defaultBaseUrl();

    QString baseUrl() const { return m_baseUrl; }
    // Whether requests carry a session token; the backend-down screen shows it.
    static bool hasSessionToken();
    // The signed-in user's token, in memory only: set by login, cleared by
    // logout and by me() when the backend no longer knows the user.
    static std::optional<QString> userToken();

    // Re-reads the endpoint file and the environment after the backend was
    // unreachable. True when the address or the token may have changed.
    bool rediscover();

    // Where a model's preview image is loaded from; the session token travels
    // in the query because the image loader sends no headers of ours.
    QString previewUrl(const ModelInfo &model) const;

    // The limit a request of this method waits when the caller gives none.
    static std::chrono::milliseconds defaultTimeLimit(const QString &method);
    // Sees, and may shorten, the limit of every request of this client. Tests
    // use it to read the limit an operation asks for without waiting for it.
    using TimeLimitFilter = std::function<std::chrono::milliseconds(std::chrono::milliseconds)>;
    void setTimeLimitFilter(TimeLimitFilter filter) { m_timeLimitFilter = std::move(filter); }

    // Told when a request finds nobody listening at the backend's address (the
    // backend has gone), before the request fails as usual.
    using GoneHandler = std::function<void()>;
    void setGoneHandler(GoneHandler handler) { m_goneHandler = std::move(handler); }

    // The teacher's unlock this client holds; while it lasts, every request
    // carries its token (X-ORVY-Teacher-Token).
    TeacherUnlock &teacherUnlock() { return m_teacherUnlock; }
    // Told when the teacher lock refused a request, with the backend's words;
    // answers whether the lock is open now (the request is then sent again).
    using LockedHandler = std::function<QCoro::Task<bool>(QString message)>;
    void setLockedHandler(LockedHandler handler) { m_lockedHandler = std::move(handler); }

    // Forgets the endpoint cache and both tokens, as at process start; for
    // tests, which each start from a clean process state.
    static void resetProcessState();

    // Operations.
    QCoro::Task<HealthInfo> health();
    QCoro::Task<SettingsInfo> settings();
    QCoro::Task<SettingsInfo> saveSettings(SettingsPatch patch);
    QCoro::Task<UpdateCheckInfo> checkUpdate();
    QCoro::Task<QList<ModelInfo>> models();
    // The backend's count of changes to its model library (installs,
    // re-installs, deletions): a list read after a count is at least as new.
    QCoro::Task<int> libraryRevision();
    // The same count, answered only once it differs from `after`: however long
    // that takes, without a deadline and without asking again meanwhile.
    QCoro::Task<int> libraryRevisionAfter(int after);
    // With `presentOn`, the model fills that screen (a QScreen's name) instead
    // of opening in a window. With `presenterKeys`, it is a step of a lesson:
    // the model window hands the presenter's keys back through that local
    // socket (core/model_window_link.h) and closes when it is let go.
    QCoro::Task<ActionResult> launchModel(QString modelId,
                                          std::optional<QString> presentOn = std::nullopt,
                                          std::optional<QString> presenterKeys = std::nullopt);
    QCoro::Task<ActionResult> deleteModel(QString modelId);
    QCoro::Task<ActionResult> openFolder(QString path);
    QCoro::Task<ActionResult> openUrl(QString url);
    QCoro::Task<QList<SourceInfo>> sources();
    QCoro::Task<SourceIndexInfo> remoteModels(std::optional<QString> sourceId = std::nullopt);
    QCoro::Task<JobInfo> startDownload(QString sourceId, QString modelId);
    QCoro::Task<QList<JobInfo>> jobs();
    QCoro::Task<JobInfo> cancelJob(QString jobId);
    QCoro::Task<JobInfo> retryJob(QString jobId);
    QCoro::Task<JobInfo> removeJob(QString jobId);
    QCoro::Task<ActionResult> clearFinished();
    QCoro::Task<AboutInfo> about();
    QCoro::Task<LauncherRedownloadInfo> redownloadLauncher();
    QCoro::Task<CaptchaInfo> captcha();
    QCoro::Task<QJsonObject> registerUser(QString username, QString password, QString captchaAnswer,
                                          QString captchaId);
    QCoro::Task<QJsonObject> login(QString username, QString password);
    // The signed-in user, or nothing when the backend does not know one (401/403).
    QCoro::Task<std::optional<QJsonObject>> me();
    QCoro::Task<QJsonObject> signin();
    QCoro::Task<QJsonObject> changeTheme(QString color);
    // Never fails; the user token is gone afterwards whatever happened.
    QCoro::Task<void> logout();

    // Sharing the models with the room, and where models come from
    // (core/api/api_share.cpp).
    QCoro::Task<ShareInfo> share();
    QCoro::Task<ShareInfo> changeShare(SharePatch patch);
    QCoro::Task<NearbyInfo> nearbySources();
    // The new source's entry, with the id the backend gave it.
    QCoro::Task<SourceInfo> addSource(NewSource source);
    QCoro::Task<ActionResult> removeSource(QString sourceId);
    // Starts one background job per model, listed with the downloads.
    QCoro::Task<ExportStartedInfo> exportModels(QStringList modelIds, QString folder);

    // Lessons (api_lessons.cpp).
    QCoro::Task<QList<LessonInfo>> lessons();
    QCoro::Task<LessonInfo> lesson(QString lessonId);
    // A new lesson (its id is the backend's to choose) or a saved one replaced.
    QCoro::Task<LessonInfo> createLesson(LessonInfo lesson);
    QCoro::Task<LessonInfo> saveLesson(LessonInfo lesson);
    QCoro::Task<ActionResult> deleteLesson(QString lessonId);
    QCoro::Task<LessonReadiness> lessonReadiness(QString lessonId);

    // The teacher lock (api_teacher.cpp). Each answers the backend's message.
    QCoro::Task<TeacherStatus> teacherStatus();
    // Sets the PIN, or changes it (then `currentPin` is needed). The unlock
    // held here ends with it, as the backend's does.
    QCoro::Task<QString> setTeacherPin(QString pin, std::optional<QString> currentPin);
    QCoro::Task<QString> removeTeacherPin();
    // Unlocks with the PIN and keeps the token in teacherUnlock().
    QCoro::Task<void> unlockTeacher(QString pin);

private:
    // Discovery and transport. Tests reach them through OrvyApiTestAccess
    // (core/api/api_client_test_access.h) to check each step on its own.
    friend class OrvyApiTestAccess;
    static QStringList candidateRoots();
    static std::optional<OrvyEndpoint> readEndpointFile(bool refresh = false);
    static std::optional<QString> readSessionToken();
    // Computed by readSessionToken at its first use, then changed only by rediscover.
    static std::optional<QString> sessionToken();
    static OrvyHeaders authHeaders();
    // baseUrl followed by path; the query, when given, replaces the URL's own.
    // Throws OrvyFormatError when the result is not a URL at all.
    QUrl uri(const QString &path, const std::optional<OrvyQuery> &query = std::nullopt) const;
    // One request, sent again once when the teacher lock refused it and the
    // locked handler opened it. Returns the reply's JSON value, or nothing for
    // an empty, non-JSON or null body.
    QCoro::Task<OrvyJson::Reply> send(QString method, QString path, OrvySendOptions options = {});
    // One exchange with the backend, as send() describes.
    QCoro::Task<OrvyJson::Reply> exchange(QString method, QString path, OrvySendOptions options);

    template<typename Record>
    QCoro::Task<Record> sendForRecord(QString method, QString path, OrvySendOptions options);
    template<typename Record> QCoro::Task<QList<Record>> sendForList(QString path);
    QCoro::Task<QJsonObject> sendForObject(QString method, QString path, OrvySendOptions options);

    QString m_baseUrl;
    TimeLimitFilter m_timeLimitFilter;
    GoneHandler m_goneHandler;
    LockedHandler m_lockedHandler;
    TeacherUnlock m_teacherUnlock;
};

} // namespace orvy
