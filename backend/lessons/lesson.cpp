/*
 * Turns lesson JSON into checked values and back, and hands out and tests lesson ids.
 * Lesson::fromJson checks the lesson's own members, then passes the entries of "steps" one by one
 * to stepFromJson; the first refusal ends the reading, and its message is all the caller gets. The
 * id takes no part in this: the caller checks it and sets it on the result. Lesson::toJson writes
 * just the members the reader accepts, so a lesson that passed the checks can be written and read
 * again.
 */
#include "lessons/lesson.h"

#include "accounts/account_crypto.h"
#include "models/manifest.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace orvy::backend {

namespace {

// Used for reading and writing alike, so a kind that toJson writes is one stepFromJson knows.
const QString kModel = QStringLiteral("model");
const QString kCourseware = QStringLiteral("courseware");

// Anything but exactly "en" gets the Chinese text, an empty language too. Placeholders are filled
// in after the choice, so both texts of a pair must use the same ones.
QString say(const QString &language, const QString &zh, const QString &en)
{
    return language == u"en" ? en : zh;
}

// Control characters have no business in a title; a note may have line breaks
// and tabs, the way a teacher types it.
bool hasControlCharacters(const QString &text, bool allowLineBreaks)
{
    // Goes by UTF-16 units. The halves of a surrogate pair have a category of their own, so an
    // emoji is not taken for a control character.
    for (const QChar c : text) {
        // A carriage return is not let through: a note sent as "a\r\nb" is refused, "a\nb" is
        // fine.
        if (allowLineBreaks && (c == u'\n' || c == u'\t'))
            continue;
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Gives the name of one member that is not in `known`, for the message, or nothing when all are
// known.
std::optional<QString> unknownMember(const QJsonObject &object, const QStringList &known)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()))
            return it.key();
    }
    return std::nullopt;
}

// `index` counts from 0, the messages from 1: a fault in list entry 0 is reported as "Step 1:
// ...". `error` is written without a check, so it must not be null.
std::optional<LessonStep> stepFromJson(const QJsonValue &value, int index, const QString &language,
                                       QString *error)
{
    const QString where = say(language, QStringLiteral("第 %1 步：").arg(index + 1),
                              QStringLiteral("Step %1: ").arg(index + 1));
    auto fail = [&](const QString &why) -> std::optional<LessonStep> {
        *error = where + why;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(say(language, QStringLiteral("必须是 JSON 对象"),
                        QStringLiteral("must be a JSON object")));
    const QJsonObject o = value.toObject();
    // Comes before the members are read, so a misspelt "modelID" is reported by its name and not
    // as a missing "modelId".
    if (const auto unknown = unknownMember(
            o, { QStringLiteral("kind"), QStringLiteral("modelId"), QStringLiteral("note") }))
        return fail(say(language, QStringLiteral("未知字段 \"%1\""),
                        QStringLiteral("unknown member \"%1\""))
                        .arg(*unknown));
    LessonStep step;
    // A missing or non-text "kind" becomes an empty string here, matches neither word and is
    // refused below.
    const QString kind = o.value(QStringLiteral("kind")).toString();
    if (kind == kModel)
        step.kind = LessonStep::Kind::Model;
    else if (kind == kCourseware)
        step.kind = LessonStep::Kind::Courseware;
    else
        return fail(say(language, QStringLiteral("\"kind\" 必须是 \"model\" 或 \"courseware\""),
                        QStringLiteral("\"kind\" must be \"model\" or \"courseware\"")));

    const QJsonValue modelId = o.value(QStringLiteral("modelId"));
    if (step.kind == LessonStep::Kind::Model) {
        if (!modelId.isString() || !isValidModelId(modelId.toString()))
            return fail(say(language, QStringLiteral("模型步骤需要有效的 \"modelId\""),
                            QStringLiteral("a model step needs a valid \"modelId\"")));
        step.modelId = modelId.toString();
    } else if (!modelId.isUndefined()) {
        // Only a member that is absent altogether passes; "modelId": null is refused as well.
        return fail(say(language, QStringLiteral("课件步骤不能有 \"modelId\""),
                        QStringLiteral("a courseware step has no \"modelId\"")));
    }

    // Absent is allowed and leaves the note empty; null is not a text and is refused.
    const QJsonValue note = o.value(QStringLiteral("note"));
    if (!note.isUndefined() && !note.isString())
        return fail(say(language, QStringLiteral("\"note\" 必须是文本"),
                        QStringLiteral("\"note\" must be a text")));
    step.note = note.toString();
    // Counts UTF-16 units, so an emoji outside the basic plane takes two of the 1000. Exactly 1000
    // still passes.
    if (step.note.size() > Lesson::kMaxNoteLength)
        return fail(say(language, QStringLiteral("备注最多 %1 个字符"),
                        QStringLiteral("the note may be at most %1 characters long"))
                        .arg(Lesson::kMaxNoteLength));
    if (hasControlCharacters(step.note, true))
        return fail(say(language, QStringLiteral("备注含有控制字符"),
                        QStringLiteral("the note holds control characters")));
    return step;
}

} // namespace

QJsonObject Lesson::toJson() const
{
    QJsonArray stepList;
    for (const LessonStep &step : steps) {
        QJsonObject o { { QStringLiteral("kind"),
                          step.kind == LessonStep::Kind::Model ? kModel : kCourseware },
                        { QStringLiteral("note"), step.note } };
        // Left out for courseware, since stepFromJson refuses a courseware step that has this
        // member and the saved lesson could not be read again.
        if (step.kind == LessonStep::Kind::Model)
            o.insert(QStringLiteral("modelId"), step.modelId);
        stepList.append(o);
    }
    return QJsonObject { { QStringLiteral("id"), id },
                         { QStringLiteral("title"), title },
                         { QStringLiteral("steps"), stepList } };
}

std::optional<Lesson> Lesson::fromJson(const QJsonObject &object, const QString &language,
                                       QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<Lesson> {
        *error = why;
        return std::nullopt;
    };
    if (const auto unknown = unknownMember(
            object, { QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("steps") }))
        return fail(say(language, QStringLiteral("课程中有未知字段 \"%1\""),
                        QStringLiteral("Unknown member \"%1\" in the lesson"))
                        .arg(*unknown));
    Lesson lesson;
    const QJsonValue title = object.value(QStringLiteral("title"));
    // Trimmed before the checks: a title of blanks counts as empty, blanks around a title of 120
    // characters do not make it too long, and a line break at its end is dropped, not refused.
    lesson.title = title.toString().trimmed();
    if (!title.isString() || lesson.title.isEmpty())
        return fail(say(language, QStringLiteral("课程需要标题"),
                        QStringLiteral("The lesson needs a title")));
    if (lesson.title.size() > kMaxTitleLength)
        return fail(say(language, QStringLiteral("课程标题最多 %1 个字符"),
                        QStringLiteral("The lesson's title may be at most %1 characters long"))
                        .arg(kMaxTitleLength));
    if (hasControlCharacters(lesson.title, false))
        return fail(say(language, QStringLiteral("课程标题含有控制字符"),
                        QStringLiteral("The lesson's title holds control characters")));

    const QJsonValue steps = object.value(QStringLiteral("steps"));
    if (!steps.isArray())
        return fail(say(language, QStringLiteral("\"steps\" 必须是列表"),
                        QStringLiteral("\"steps\" must be a list")));
    const QJsonArray list = steps.toArray();
    if (list.size() < kMinSteps || list.size() > kMaxSteps)
        return fail(say(language, QStringLiteral("课程需要 %1 到 %2 个步骤"),
                        QStringLiteral("A lesson needs %1 to %2 steps"))
                        .arg(kMinSteps)
                        .arg(kMaxSteps));
    for (qsizetype i = 0; i < list.size(); ++i) {
        // One bad step refuses the whole lesson. stepFromJson has already put its message, with
        // the step's number, into `error`.
        auto step = stepFromJson(list.at(i), int(i), language, error);
        if (!step)
            return std::nullopt;
        lesson.steps.append(*step);
    }
    return lesson;
}

// Must keep giving ids that isValidId accepts: LessonStore::load leaves out a saved lesson whose
// id does not pass.
QString Lesson::newId()
{
    return AccountCrypto::newOpaqueId();
}

bool Lesson::isValidId(const QString &id)
{
    // Built once and kept, as loading the store runs it for every saved lesson. Anchored, so 32
    // hex digits inside a longer text do not match.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}")));
    return pattern.match(id).hasMatch();
}

} // namespace orvy::backend
