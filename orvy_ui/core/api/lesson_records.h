#pragma once

#include "core/api/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace orvy {

// The lessons and the teacher lock as the backend sends them. Like the other
// records, each is decoded once by fromJson (a member of the wrong type throws
// OrvyFormatError; absent members take the defaults written here).

struct LessonStepInfo
{
    enum class Kind { Model, Courseware };
    Kind kind = Kind::Model;
    QString modelId; // model steps only
    QString note;

    static LessonStepInfo fromJson(const QJsonObject &json);
    bool operator==(const LessonStepInfo &) const = default;
};

struct LessonInfo
{
    QString id; // empty for a lesson not saved yet
    QString title;
    QList<LessonStepInfo> steps;

    static LessonInfo fromJson(const QJsonObject &json);
    // The body of a save: title and steps, in the backend's member order; the
    // id travels in the address, never in the body.
    OrderedJsonObject toJson() const;
    bool operator==(const LessonInfo &) const = default;
};

// Why a step cannot be taught as it is.
struct LessonProblem
{
    enum class Reason { Missing, Damaged, Outdated, Unknown };
    int step = 0; // counts from 0
    QString modelId;
    Reason reason = Reason::Unknown;

    static LessonProblem fromJson(const QJsonObject &json);
    bool operator==(const LessonProblem &) const = default;
};

struct LessonReadiness
{
    bool ready = false;
    QList<LessonProblem> problems;

    static LessonReadiness fromJson(const QJsonObject &json);
    bool operator==(const LessonReadiness &) const = default;
};

struct TeacherStatus
{
    bool pinSet = false;
    bool unlocked = true;

    static TeacherStatus fromJson(const QJsonObject &json);
};

struct TeacherUnlockGrant
{
    QString token;
    int expiresInSeconds = 0;

    static TeacherUnlockGrant fromJson(const QJsonObject &json);
};

} // namespace orvy
