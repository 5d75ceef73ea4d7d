/*
 * Answers the /api/lessons requests by tying together the lesson reader, the store and the
 * readiness check. A change first has its body read by lessonFromBody, which yields either a
 * lesson carrying the right id or a finished refusal; the store then makes the change, and
 * storeFailed turns any outcome but Done into an error reply. Reading and changing lessons is done
 * synchronously, while the ready check is a coroutine, as it waits for files to be hashed. The
 * handlers own neither the store nor the readiness object and share both by pointer.
 */
#include "lessons/lesson_routes.h"

#include "http/api_router.h"
#include "lessons/lesson_readiness.h"
#include "lessons/lesson_store.h"
#include "routes/route_helpers.h"

#include <QJsonArray>

namespace orvy::backend {

using namespace RouteHelpers;

namespace {

ApiReply noSuchLesson(const ApiRequest &request)
{
    return ApiReply::error(
        404, request.tr(QStringLiteral("找不到这个课程"), QStringLiteral("No such lesson")));
}

// The lesson a request sends; its id, when it names one, must be `id` (empty:
// it may name none, since the backend chooses it).
std::optional<Lesson> lessonFromBody(const ApiRequest &request, const QString &id,
                                     ApiReply *refusal)
{
    // The callers send `refusal` as it stands when no lesson comes back, so every way out without
    // a lesson has to fill it; here objectBody is relied on for that.
    const auto body = objectBody(request, refusal);
    if (!body)
        return std::nullopt;
    const QJsonValue sentId = body->value(QStringLiteral("id"));
    // Compared as JSON values, so an id of another type, such as 5 or null, never equals the text
    // in the address. For a new lesson even "id": null is refused.
    if (!sentId.isUndefined() && (id.isEmpty() || sentId != QJsonValue(id))) {
        *refusal = ApiReply::error(
            400,
            id.isEmpty()
                ? request.tr(QStringLiteral("新课程的标识由后端生成，请不要发送 \"id\""),
                             QStringLiteral("A new lesson's id is chosen by the backend; send "
                                            "no \"id\""))
                : request.tr(QStringLiteral("\"id\" 与地址中的课程不一致"),
                             QStringLiteral("\"id\" does not match the lesson in the address")));
        return std::nullopt;
    }
    QString error;
    auto lesson = Lesson::fromJson(*body, request.language, &error);
    if (!lesson) {
        *refusal = ApiReply::error(400, error);
        return std::nullopt;
    }
    // Lesson::fromJson accepts an "id" member but does not take it over. For a new lesson this
    // stays empty until LessonStore::add chooses one.
    lesson->id = id;
    return lesson;
}

// Full is a conflict with what is already stored (409), a failed write is the backend's own
// trouble (500) and carries the text the store gave in `error`.
ApiReply storeFailed(const ApiRequest &request, LessonStore::Outcome outcome, const QString &error)
{
    switch (outcome) {
    case LessonStore::Outcome::NotFound:
        return noSuchLesson(request);
    case LessonStore::Outcome::Full:
        return ApiReply::error(409,
                               request
                                   .tr(QStringLiteral("最多可保存 %1 个课程"),
                                       QStringLiteral("At most %1 lessons can be kept"))
                                   .arg(LessonStore::kMaxLessons));
    case LessonStore::Outcome::NotSaved:
    // The callers come here only when the outcome is not Done; it is listed so that the switch
    // names every outcome.
    case LessonStore::Outcome::Done:
        break;
    }
    return ApiReply::error(
        500,
        request
            .tr(QStringLiteral("无法保存课程：%1"), QStringLiteral("Cannot save the lessons: %1"))
            .arg(error));
}

// With no lessons the reply is an empty list, not an error.
ApiReply listLessons(LessonStore &store)
{
    QJsonArray out;
    for (const Lesson &lesson : store.all())
        out.append(lesson.toJson());
    return ApiReply::ok(out);
}

ApiReply getLesson(LessonStore &store, const ApiRequest &request)
{
    const auto lesson = store.find(request.params.value(QStringLiteral("id")));
    return lesson ? ApiReply::ok(lesson->toJson()) : noSuchLesson(request);
}

ApiReply createLesson(LessonStore &store, const ApiRequest &request)
{
    ApiReply refusal;
    auto lesson = lessonFromBody(request, QString(), &refusal);
    if (!lesson)
        return refusal;
    QString error;
    // add() writes the new id into `lesson`, which is why the reply below can be made from the
    // same object and tells the client the id.
    const auto outcome = store.add(*lesson, &error);
    if (outcome != LessonStore::Outcome::Done)
        return storeFailed(request, outcome, error);
    return ApiReply::ok(lesson->toJson());
}

ApiReply replaceLesson(LessonStore &store, const ApiRequest &request)
{
    const QString id = request.params.value(QStringLiteral("id"));
    // Asked before the body is read, so an unknown lesson gives 404 even when the body is faulty
    // too.
    if (!store.find(id))
        return noSuchLesson(request);
    ApiReply refusal;
    const auto lesson = lessonFromBody(request, id, &refusal);
    if (!lesson)
        return refusal;
    QString error;
    const auto outcome = store.replace(*lesson, &error);
    if (outcome != LessonStore::Outcome::Done)
        return storeFailed(request, outcome, error);
    return ApiReply::ok(lesson->toJson());
}

ApiReply removeLesson(LessonStore &store, const ApiRequest &request)
{
    // find() returns a copy, so the title is still there for the message once the lesson is gone
    // from the store.
    const auto lesson = store.find(request.params.value(QStringLiteral("id")));
    if (!lesson)
        return noSuchLesson(request);
    QString error;
    const auto outcome = store.remove(lesson->id, &error);
    if (outcome != LessonStore::Outcome::Done)
        return storeFailed(request, outcome, error);
    return ApiReply::ok(actionResult(
        request.tr(QStringLiteral("已删除课程：%1"), QStringLiteral("Lesson deleted: %1"))
            .arg(lesson->title)));
}

// The request comes by value, as a coroutine may go on after its caller has returned. The lesson
// is a copy as well: one edited or deleted during the hashing is still judged as it was when the
// check began.
QCoro::Task<ApiReply> checkReady(LessonStore *store, LessonReadiness *readiness, ApiRequest request)
{
    const auto lesson = store->find(request.params.value(QStringLiteral("id")));
    if (!lesson)
        co_return noSuchLesson(request);
    co_return ApiReply::ok(co_await readiness->check(*lesson));
}

} // namespace

// Call this before the service starts, as main does. The two objects are kept by address, so they
// must stay where they are while requests can come in.
void registerLessonRoutes(ApiRouter &router, LessonStore &store, LessonReadiness &readiness)
{
    LessonStore *s = &store;
    LessonReadiness *r = &readiness;
    router.add("GET", QStringLiteral("/api/lessons"),
               sync([s](const ApiRequest &) { return listLessons(*s); }));
    router.add("GET", QStringLiteral("/api/lessons/{id}"),
               sync([s](const ApiRequest &q) { return getLesson(*s, q); }));
    // Not wrapped in sync() like the others, because checkReady already returns a task; the
    // request is moved into it.
    router.add("GET", QStringLiteral("/api/lessons/{id}/ready"),
               [s, r](ApiRequest q) { return checkReady(s, r, std::move(q)); });
    // From here on the routes change the store, so they ask for TeacherLocked access.
    router.add("POST", QStringLiteral("/api/lessons"),
               sync([s](const ApiRequest &q) { return createLesson(*s, q); }),
               RouteAccess::TeacherLocked);
    router.add("PUT", QStringLiteral("/api/lessons/{id}"),
               sync([s](const ApiRequest &q) { return replaceLesson(*s, q); }),
               RouteAccess::TeacherLocked);
    router.add("DELETE", QStringLiteral("/api/lessons/{id}"),
               sync([s](const ApiRequest &q) { return removeLesson(*s, q); }),
               RouteAccess::TeacherLocked);
}

} // namespace orvy::backend
