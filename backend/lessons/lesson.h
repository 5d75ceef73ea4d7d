#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvy::backend {

// One step of a lesson: a model to open, or the courseware.
struct LessonStep
{
    enum class Kind { Model, Courseware };
    Kind kind = Kind::Model;
    QString modelId; // model steps only
    QString note; // what the teacher sees beside the step; may be empty
};

// An ordered list of steps a teacher prepares and then presents.
struct Lesson
{
    static constexpr int kMaxTitleLength = 120;
    static constexpr int kMinSteps = 1;
    static constexpr int kMaxSteps = 50;
    static constexpr int kMaxNoteLength = 1000;

    QString id;
    QString title;
    QList<LessonStep> steps;

    QJsonObject toJson() const;

    // Reads the title and the steps of a lesson as a request sends it or the
    // file keeps it, strictly: a member of the wrong type, an unknown member
    // or a value out of bounds is refused with a message in `language` (an
    // "id" member is left to the caller). The title comes back trimmed.
    static std::optional<Lesson> fromJson(const QJsonObject &object, const QString &language,
                                          QString *error);

    // The ids the backend hands out: 32 lowercase hex digits.
    static QString newId();
    static bool isValidId(const QString &id);
};

} // namespace orvy::backend
