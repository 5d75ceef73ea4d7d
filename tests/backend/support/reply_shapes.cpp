/*
 * Checks that a JSON reply has the shape expected of a given record and describes the first fault
 * it finds. problem() first runs the launcher's own decoder, then compares the members with a
 * table that gives each one's type and whether it must be present. Lists of records go through
 * listProblem(), which calls problem() again for each element, so the path to a nested fault
 * builds up in the message. An empty string means that no problem was found. No state is kept
 * between calls.
 */
#include "support/reply_shapes.h"

#include "core/api/api_exception.h"
#include "core/api/records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace orvy {

namespace ReplyShapes {

namespace {

enum class Kind { Text, Number, Flag, List, Object };

// One row of the shape table. Rows for plain values leave out the last two fields.
struct Member
{
    const char *name;
    Kind kind;
    bool required; // the backend always sends it
    Record element = Record::Health; // for lists of records
    // Decides whether element is used at all; while this is false, the Health default there has no
    // meaning.
    bool recordList = false;
};

// Lists the members to check for each record. Members of a reply that are not listed here are not
// reported, so a new one goes unchecked until it gets a row. The order of rows decides which fault
// is named first.
QList<Member> membersOf(Record record)
{
    switch (record) {
    case Record::Health:
        return { { "uiAvailable", Kind::Flag, true }, { "uiError", Kind::Text, false },
                 { "ok", Kind::Flag, true },          { "version", Kind::Text, true },
                 { "platform", Kind::Text, true },    { "sessionProof", Kind::Text, true } };
    // sources and languages are the lists whose elements are checked as records of their own; the
    // optional members at the end are checked for type only when they are present.
    case Record::Settings:
        return { { "language", Kind::Text, true },
                 { "theme", Kind::Text, true },
                 { "renderFps", Kind::Number, true },
                 { "memoryMb", Kind::Number, true },
                 { "memoryAuto", Kind::Flag, true },
                 { "autoUpdateOnStartup", Kind::Flag, true },
                 { "contrast", Kind::Text, true },
                 { "proxy", Kind::Text, true },
                 { "downloadLimitKBps", Kind::Number, true },
                 { "uiScale", Kind::Number, true },
                 { "updateRepository", Kind::Text, true },
                 { "memoryBudgetMb", Kind::Number, true },
                 { "memoryUsageText", Kind::Text, true },
                 { "modelRoot", Kind::Text, true },
                 { "dataRoot", Kind::Text, true },
                 { "version", Kind::Text, true },
                 { "platform", Kind::Text, true },
                 { "sources", Kind::List, true, Record::Source, true },
                 { "languages", Kind::List, true, Record::Language, true },
                 { "accentColor", Kind::Text, false },
                 { "requireSignedManifest", Kind::Flag, false },
                 { "updateLocalRoot", Kind::Text, false },
                 { "modelRootOverride", Kind::Text, false },
                 { "settingsFile", Kind::Text, false } };
    case Record::Language:
        return { { "code", Kind::Text, true }, { "label", Kind::Text, true } };
    // signed must always be there, while keyFingerprint may be missing, whatever the value of
    // signed; the table cannot express a link between two members.
    case Record::Source:
        return { { "id", Kind::Text, true },     { "name", Kind::Text, true },
                 { "url", Kind::Text, true },    { "enabled", Kind::Flag, true },
                 { "host", Kind::Text, true },   { "builtIn", Kind::Flag, false },
                 { "signed", Kind::Flag, true }, { "keyFingerprint", Kind::Text, false } };
    // modelNames is a plain list: it has to be an array, but its elements are not looked at. The
    // same holds for tags in a model and steps in a launcher redownload.
    case Record::UpdateCheck:
        return { { "message", Kind::Text, true },          { "updatedModels", Kind::Number, true },
                 { "launcherMessage", Kind::Text, false }, { "error", Kind::Text, false },
                 { "outcome", Kind::Text, false },         { "modelNames", Kind::List, true },
                 { "launcherLatest", Kind::Text, false },  { "sourceName", Kind::Text, false } };
    case Record::Model:
        return { { "id", Kind::Text, true },           { "name", Kind::Text, true },
                 { "description", Kind::Text, true },  { "version", Kind::Text, true },
                 { "author", Kind::Text, true },       { "sizeText", Kind::Text, true },
                 { "tags", Kind::List, true },         { "hasPreview", Kind::Flag, true },
                 { "previewUrl", Kind::Text, true },   { "directory", Kind::Text, true },
                 { "sizeBytes", Kind::Number, false }, { "dataDirectory", Kind::Text, false } };
    // models is required even when error is set, so a reply that reports a failure still needs a
    // list, which may be empty.
    case Record::SourceIndex:
        return { { "fromCache", Kind::Flag, true },
                 { "models", Kind::List, true, Record::RemoteModel, true },
                 { "sourceId", Kind::Text, false },
                 { "root", Kind::Text, false },
                 { "error", Kind::Text, false },
                 { "resolvedFrom", Kind::Text, false } };
    case Record::RemoteModel:
        return { { "id", Kind::Text, true },
                 { "name", Kind::Text, true },
                 { "description", Kind::Text, true },
                 { "version", Kind::Text, true },
                 { "sizeText", Kind::Text, true },
                 { "installed", Kind::Flag, true },
                 { "sizeBytes", Kind::Number, false },
                 { "sourceId", Kind::Text, false },
                 { "installedVersion", Kind::Text, false } };
    // progress has to be a number, but its range is not checked, and state may be any text.
    case Record::Job:
        return { { "id", Kind::Text, true },         { "modelId", Kind::Text, true },
                 { "name", Kind::Text, true },       { "version", Kind::Text, true },
                 { "state", Kind::Text, true },      { "progress", Kind::Number, true },
                 { "statusText", Kind::Text, true }, { "detailText", Kind::Text, true },
                 { "error", Kind::Text, false },     { "isActive", Kind::Flag, true },
                 { "canRetry", Kind::Flag, true },   { "isDone", Kind::Flag, false },
                 { "throttled", Kind::Flag, false }, { "limitKBps", Kind::Number, false } };
    case Record::ActionResult:
        return { { "message", Kind::Text, true }, { "ok", Kind::Flag, false } };
    case Record::About:
        return { { "appName", Kind::Text, true },
                 { "version", Kind::Text, true },
                 { "platform", Kind::Text, true },
                 { "repository", Kind::Text, true },
                 { "sourceLanguage", Kind::Text, true },
                 { "frontend", Kind::Text, true },
                 { "contributors", Kind::List, true, Record::Contributor, true } };
    case Record::Contributor:
        return { { "name", Kind::Text, true },
                 { "contributions", Kind::Number, true },
                 { "avatarUrl", Kind::Text, false } };
    case Record::LauncherRedownload:
        return { { "state", Kind::Text, true },
                 { "version", Kind::Text, true },
                 { "message", Kind::Text, true },
                 { "steps", Kind::List, false } };
    }
    // With no rows the member loop in problem() does nothing, so a record without a case would be
    // judged by the decoder alone.
    return {};
}

bool hasKind(const QJsonValue &v, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return v.isString();
    case Kind::Number:
        // JSON has one number type, so 60 and 1.25 both pass as Number, while the text "60" does
        // not.
        return v.isDouble();
    case Kind::Flag:
        return v.isBool();
    case Kind::List:
        return v.isArray();
    case Kind::Object:
        return v.isObject();
    }
    return false;
}

// Decodes with the launcher's own record; a format failure there is exactly
// what the user would see as an error.
QString launcherDecodeProblem(const QJsonObject &o, Record record)
{
    // The decoded objects are thrown away; only whether decoding throws matters. Exceptions other
    // than OrvyError pass through to the caller.
    try {
        // There is no default branch, so a record added without a case here skips the decoder and
        // is not reported. It needs a case in membersOf() as well.
        switch (record) {
        case Record::Health:
            HealthInfo::fromJson(o);
            break;
        case Record::Settings:
            SettingsInfo::fromJson(o);
            break;
        case Record::Source:
            SourceInfo::fromJson(o);
            break;
        case Record::UpdateCheck:
            UpdateCheckInfo::fromJson(o);
            break;
        case Record::Model:
            ModelInfo::fromJson(o);
            break;
        case Record::SourceIndex:
            SourceIndexInfo::fromJson(o);
            break;
        case Record::RemoteModel:
            RemoteModelInfo::fromJson(o);
            break;
        case Record::Job:
            JobInfo::fromJson(o);
            break;
        case Record::ActionResult:
            ActionResult::fromJson(o);
            break;
        case Record::About:
            AboutInfo::fromJson(o);
            break;
        case Record::Contributor:
            ContributorInfo::fromJson(o);
            break;
        case Record::LauncherRedownload:
            LauncherRedownloadInfo::fromJson(o);
            break;
        case Record::Language:
            LanguageInfo::fromJson(o);
            break;
        }
    } catch (const OrvyError &error) {
        return QStringLiteral("the launcher cannot decode it: ") + error.message();
    }
    return {};
}

} // namespace

QString problem(const QJsonValue &value, Record record)
{
    // Has to come first, since toObject() on any other kind of value gives an empty object and the
    // message would then speak of missing members instead.
    if (!value.isObject())
        return QStringLiteral("not an object");
    // A decoder failure is returned before the table is consulted, so a fault that both would
    // notice is reported in the decoder's words.
    if (const QString p = launcherDecodeProblem(value.toObject(), record); !p.isEmpty())
        return p;
    const QJsonObject o = value.toObject();
    for (const Member &m : membersOf(record)) {
        const QString name = QString::fromLatin1(m.name);
        const QJsonValue v = o.value(name);
        // Null counts as absent: a null uiError in a health reply is accepted, while a null
        // version is reported as missing.
        if (v.isUndefined() || v.isNull()) {
            if (m.required)
                return QStringLiteral("missing \"%1\"").arg(name);
            continue;
        }
        // Optional members get this far only when they have a value, and then the type must fit
        // just as for required ones.
        if (!hasKind(v, m.kind))
            return QStringLiteral("\"%1\" has the wrong type").arg(name);
        if (m.recordList) {
            // If the decoder accepts settings whose second source has no url, the result reads:
            // sources: [1] missing "url". The recursion ends because the element records named in
            // the table hold no record lists themselves.
            if (const QString p = listProblem(v, m.element); !p.isEmpty())
                return name + QStringLiteral(": ") + p;
        }
    }
    return {};
}

// Elements are checked in order and the first bad one ends the search, so later faults stay hidden
// until it is mended. An empty list passes.
QString listProblem(const QJsonValue &value, Record record)
{
    if (!value.isArray())
        return QStringLiteral("not a list");
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The index counts from zero, so [0] is the first element. A null element is reported as
        // "not an object", since the leniency towards null covers only optional members.
        if (const QString p = problem(array.at(i), record); !p.isEmpty())
            return QStringLiteral("[%1] %2").arg(i).arg(p);
    }
    return {};
}

} // namespace ReplyShapes

} // namespace orvy
