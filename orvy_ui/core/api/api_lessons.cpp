// The lesson operations of OrvyApi: one request each, as in api_operations.cpp.
#include "core/api/api_client.h"
#include "core/api/api_client_private.h"

namespace orvy {

using namespace api_detail;

namespace {

// The id is percent-encoded so that it stays one path segment: "a/b" gives "/api/lessons/a%2Fb",
// where a plain slash would address another path. The encoded bytes are ASCII, so fromLatin1 loses
// nothing.
QString lessonPath(const QString &lessonId)
{
    return latin1("/api/lessons/") + QString::fromLatin1(QUrl::toPercentEncoding(lessonId));
}

} // namespace

QCoro::Task<QList<LessonInfo>> OrvyApi::lessons()
{
    return sendForList<LessonInfo>(latin1("/api/lessons"));
}

QCoro::Task<LessonInfo> OrvyApi::lesson(QString lessonId)
{
    return sendForRecord<LessonInfo>(latin1("GET"), lessonPath(lessonId), {});
}

QCoro::Task<LessonInfo> OrvyApi::createLesson(LessonInfo lesson)
{
    return sendForRecord<LessonInfo>(latin1("POST"), latin1("/api/lessons"),
                                     { .body = lesson.toJson() });
}

// The path takes its id from the same record that fills the body, so a caller cannot address one
// lesson and send another.
QCoro::Task<LessonInfo> OrvyApi::saveLesson(LessonInfo lesson)
{
    return sendForRecord<LessonInfo>(latin1("PUT"), lessonPath(lesson.id),
                                     { .body = lesson.toJson() });
}

QCoro::Task<ActionResult> OrvyApi::deleteLesson(QString lessonId)
{
    return sendForRecord<ActionResult>(latin1("DELETE"), lessonPath(lessonId), {});
}

// The suffix is joined after the id is encoded, so its slash remains a separator.
QCoro::Task<LessonReadiness> OrvyApi::lessonReadiness(QString lessonId)
{
    return sendForRecord<LessonReadiness>(latin1("GET"), lessonPath(lessonId) + latin1("/ready"),
                                          {});
}

} // namespace orvy
