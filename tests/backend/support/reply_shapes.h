#pragma once

#include <QJsonValue>
#include <QString>

namespace orvy {

// The launcher decodes every reply with strict records: a member that is present
// must have its record's type. These checks mirror those records, member by
// member, and also require the members the backend promises to send.
namespace ReplyShapes {

enum class Record {
    Health,
    Settings,
    Source,
    UpdateCheck,
    Model,
    SourceIndex,
    RemoteModel,
    Job,
    ActionResult,
    About,
    Contributor,
    LauncherRedownload,
    Language
};

// Empty when value is an object of the record's shape; else what is wrong.
QString problem(const QJsonValue &value, Record record);
// Empty when value is an array of objects of the record's shape.
QString listProblem(const QJsonValue &value, Record record);

} // namespace ReplyShapes

} // namespace orvy
