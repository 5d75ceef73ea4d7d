/*
 * Decodes lesson and teacher-lock replies into plain structs and encodes a lesson back into the
 * body of a save. LessonInfo and LessonReadiness hand their lists to records<>, which calls the
 * element's own fromJson, so one malformed step or problem makes the whole reply throw. The two
 * enums differ in strictness: an unfamiliar step kind is an error, while an unfamiliar problem
 * reason is kept as Unknown.
 */
#include "core/api/lesson_records.h"

#include "core/api/api_exception.h"
#include "core/api/json_fields.h"

#include <QJsonArray>

namespace orvy {

using namespace OrvyJson;

LessonStepInfo LessonStepInfo::fromJson(const QJsonObject &json)
{
    LessonStepInfo step;
    // Only an absent or null kind falls back to "model"; an empty string that was actually sent
    // matches neither name and throws.
    const QString kind = text(json, key("kind"), key("model"));
    if (kind == u"courseware")
        step.kind = Kind::Courseware;
    else if (kind == u"model")
        step.kind = Kind::Model;
    else
        throw OrvyFormatError(QStringLiteral("后端回复格式错误：未知的课程步骤类型 ") + kind);
    step.modelId = text(json, key("modelId"));
    step.note = text(json, key("note"));
    return step;
}

LessonInfo LessonInfo::fromJson(const QJsonObject &json)
{
    LessonInfo lesson;
    lesson.id = text(json, key("id"));
    lesson.title = text(json, key("title"));
    lesson.steps = records<LessonStepInfo>(json, key("steps"));
    return lesson;
}

OrderedJsonObject LessonInfo::toJson() const
{
    QJsonArray stepList;
    for (const LessonStepInfo &step : steps) {
        // A plain QJsonObject does here, because its sorted order (kind, modelId, note) is the
        // order of the inserts too. The outer body needs OrderedJsonObject, since sorting would
        // put steps before title.
        QJsonObject o;
        o.insert(key("kind"),
                 step.kind == LessonStepInfo::Kind::Model ? key("model") : key("courseware"));
        // A modelId left in a courseware step is not sent, so it does not survive a save and
        // reload.
        if (step.kind == LessonStepInfo::Kind::Model)
            o.insert(key("modelId"), step.modelId);
        o.insert(key("note"), step.note);
        stepList.append(o);
    }
    OrderedJsonObject body;
    body.insert(key("title"), title);
    body.insert(key("steps"), stepList);
    return body;
}

LessonProblem LessonProblem::fromJson(const QJsonObject &json)
{
    LessonProblem problem;
    problem.step = integer(json, key("step"));
    problem.modelId = text(json, key("modelId"));
    // Text other than the three names leaves the initial Unknown, so the problem still shows up in
    // the list.
    const QString reason = text(json, key("reason"));
    if (reason == u"missing")
        problem.reason = Reason::Missing;
    else if (reason == u"damaged")
        problem.reason = Reason::Damaged;
    else if (reason == u"outdated")
        problem.reason = Reason::Outdated;
    return problem;
}

LessonReadiness LessonReadiness::fromJson(const QJsonObject &json)
{
    LessonReadiness readiness;
    readiness.ready = flag(json, key("ready"));
    readiness.problems = records<LessonProblem>(json, key("problems"));
    return readiness;
}

TeacherStatus TeacherStatus::fromJson(const QJsonObject &json)
{
    TeacherStatus status;
    status.pinSet = flag(json, key("pinSet"), status.pinSet);
    status.unlocked = flag(json, key("unlocked"), status.unlocked);
    return status;
}

TeacherUnlockGrant TeacherUnlockGrant::fromJson(const QJsonObject &json)
{
    TeacherUnlockGrant grant;
    grant.token = text(json, key("token"));
    grant.expiresInSeconds = integer(json, key("expiresInSeconds"));
    return grant;
}

} // namespace orvy
