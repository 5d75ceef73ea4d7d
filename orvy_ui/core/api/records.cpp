/*
 * Decodes the backend's replies into structs and encodes a settings change. A typical fromJson
 * first runs the expect checks on members that are not kept, then fills a default-constructed
 * record member by member; a wrong type throws midway, so the caller never receives a half-filled
 * record. Nested lists go through records<>, which calls the element type's fromJson and lets its
 * failure end the outer decode as well. SettingsPatch goes the other way and writes just the
 * fields that are set.
 */
#include "core/api/records.h"

namespace orvy {

using namespace OrvyJson;

HealthInfo HealthInfo::fromJson(const QJsonObject &json)
{
    // Only the type is checked here. The value is dropped, so a reply with ok false decodes just
    // like one with ok true.
    expectFlag(json, key("ok"));
    expectText(json, key("version"));
    expectText(json, key("platform"));
    expectText(json, key("sessionProof"));
    HealthInfo info;
    // Passing the member's own initial value as the fallback keeps the defaults in the struct
    // declaration alone; changing one there changes what an absent member reads as.
    info.uiAvailable = flag(json, key("uiAvailable"), info.uiAvailable);
    // An optional keeps "no error sent" (nullopt) apart from an error sent as an empty string.
    info.uiError = optionalText(json, key("uiError"));
    return info;
}

LanguageInfo LanguageInfo::fromJson(const QJsonObject &json)
{
    LanguageInfo info;
    info.code = text(json, key("code"));
    info.label = text(json, key("label"));
    return info;
}

SourceInfo SourceInfo::fromJson(const QJsonObject &json)
{
    SourceInfo info;
    info.id = text(json, key("id"));
    info.name = text(json, key("name"));
    info.url = text(json, key("url"));
    info.enabled = flag(json, key("enabled"), info.enabled);
    info.host = text(json, key("host"));
    // The wire name is "signed", which is a C++ keyword and cannot name a field, hence isSigned.
    info.isSigned = flag(json, key("signed"), info.isSigned);
    info.keyFingerprint = text(json, key("keyFingerprint"));
    info.builtIn = flag(json, key("builtIn"), info.builtIn);
    return info;
}

SettingsInfo SettingsInfo::fromJson(const QJsonObject &json)
{
    expectText(json, key("accentColor"));
    expectFlag(json, key("requireSignedManifest"));
    expectText(json, key("updateLocalRoot"));
    expectText(json, key("modelRootOverride"));
    expectText(json, key("settingsFile"));
    SettingsInfo info;
    info.language = text(json, key("language"), info.language);
    info.theme = text(json, key("theme"), info.theme);
    info.contrast = text(json, key("contrast"), info.contrast);
    // The number is taken as sent: 130 would be stored as 130, although a patch lists only certain
    // steps. An absent one stays 100.
    info.uiScale = integer(json, key("uiScale"), info.uiScale);
    info.renderFps = integer(json, key("renderFps"), info.renderFps);
    info.memoryMb = integer(json, key("memoryMb"), info.memoryMb);
    info.memoryAuto = flag(json, key("memoryAuto"), info.memoryAuto);
    info.autoUpdateOnStartup = flag(json, key("autoUpdateOnStartup"), info.autoUpdateOnStartup);
    info.downloadLimitKBps = integer(json, key("downloadLimitKBps"), info.downloadLimitKBps);
    info.updateRepository = text(json, key("updateRepository"));
    // Separate from memoryMb, with its own default: if both are absent, memoryMb reads 2048 and
    // this one 0.
    info.memoryBudgetMb = integer(json, key("memoryBudgetMb"), info.memoryBudgetMb);
    info.memoryUsageText = text(json, key("memoryUsageText"));
    info.modelRoot = text(json, key("modelRoot"));
    info.dataRoot = text(json, key("dataRoot"));
    info.version = text(json, key("version"));
    info.platform = text(json, key("platform"));
    // A single source with, say, a number as its name makes the whole settings reply throw, not
    // just that entry.
    info.sources = records<SourceInfo>(json, key("sources"));
    info.languages = records<LanguageInfo>(json, key("languages"));
    return info;
}

OrderedJsonObject SettingsPatch::toJson() const
{
    OrderedJsonObject json;
    // The order of these tests is the order of the members in the body, so a new field has to be
    // placed where the backend expects it. With nothing set the result is an empty object.
    if (language)
        json.insert(key("language"), *language);
    if (theme)
        json.insert(key("theme"), *theme);
    if (renderFps)
        json.insert(key("renderFps"), *renderFps);
    if (memoryMb)
        json.insert(key("memoryMb"), *memoryMb);
    // Tests whether the optional is set, not the bool inside it: memoryAuto set to false still
    // sends "memoryAuto":false. In the same way a downloadLimitKBps of 0 is sent and lifts the
    // limit.
    if (memoryAuto)
        json.insert(key("memoryAuto"), *memoryAuto);
    if (autoUpdateOnStartup)
        json.insert(key("autoUpdateOnStartup"), *autoUpdateOnStartup);
    if (contrast)
        json.insert(key("contrast"), *contrast);
    if (downloadLimitKBps)
        json.insert(key("downloadLimitKBps"), *downloadLimitKBps);
    if (uiScale)
        json.insert(key("uiScale"), *uiScale);
    return json;
}

UpdateCheckInfo UpdateCheckInfo::fromJson(const QJsonObject &json)
{
    expectText(json, key("outcome"));
    // The names are checked and dropped; updatedModels comes from its own member and is not
    // counted from this list.
    expectStringList(json, key("modelNames"));
    expectText(json, key("launcherLatest"));
    expectText(json, key("sourceName"));
    UpdateCheckInfo info;
    info.message = text(json, key("message"));
    info.updatedModels = integer(json, key("updatedModels"), info.updatedModels);
    info.launcherMessage = optionalText(json, key("launcherMessage"));
    info.error = optionalText(json, key("error"));
    return info;
}

ModelInfo ModelInfo::fromJson(const QJsonObject &json)
{
    // The byte count must be a number if sent, but only the ready-made sizeText is kept for
    // display.
    expectNumber(json, key("sizeBytes"));
    expectText(json, key("dataDirectory"));
    ModelInfo info;
    info.id = text(json, key("id"));
    info.name = text(json, key("name"));
    info.description = text(json, key("description"));
    info.version = text(json, key("version"));
    info.author = text(json, key("author"));
    info.sizeText = text(json, key("sizeText"));
    // Elements that are not strings are converted, not rejected: ["a", 3, true] gives "a", "3",
    // "true".
    info.tags = stringList(json, key("tags"));
    info.hasPreview = flag(json, key("hasPreview"), info.hasPreview);
    info.previewUrl = text(json, key("previewUrl"));
    info.directory = text(json, key("directory"));
    return info;
}

RemoteModelInfo RemoteModelInfo::fromJson(const QJsonObject &json)
{
    expectNumber(json, key("sizeBytes"));
    expectText(json, key("sourceId"));
    // Whether the model is installed is read from the installed flag below, not worked out from
    // this version.
    expectText(json, key("installedVersion"));
    RemoteModelInfo info;
    info.id = text(json, key("id"));
    info.name = text(json, key("name"));
    info.description = text(json, key("description"));
    info.version = text(json, key("version"));
    info.sizeText = text(json, key("sizeText"));
    info.installed = flag(json, key("installed"), info.installed);
    return info;
}

SourceIndexInfo SourceIndexInfo::fromJson(const QJsonObject &json)
{
    expectText(json, key("sourceId"));
    expectText(json, key("root"));
    expectText(json, key("error"));
    expectText(json, key("resolvedFrom"));
    SourceIndexInfo info;
    info.fromCache = flag(json, key("fromCache"), info.fromCache);
    // An absent or null list gives no models and is no failure; an element that is not an object
    // throws.
    info.models = records<RemoteModelInfo>(json, key("models"));
    return info;
}

JobInfo JobInfo::fromJson(const QJsonObject &json)
{
    // Checked but not kept; the record tells how far a job is through state and isActive.
    expectFlag(json, key("isDone"));
    JobInfo info;
    info.id = text(json, key("id"));
    info.modelId = text(json, key("modelId"));
    info.name = text(json, key("name"));
    info.version = text(json, key("version"));
    // The fallback "Queued" replaces only an absent or null state. An empty string sent by the
    // backend stays empty.
    info.state = text(json, key("state"), info.state);
    info.progress = real(json, key("progress"), info.progress);
    info.statusText = text(json, key("statusText"));
    info.detailText = text(json, key("detailText"));
    info.error = optionalText(json, key("error"));
    info.isActive = flag(json, key("isActive"), info.isActive);
    info.canRetry = flag(json, key("canRetry"), info.canRetry);
    info.throttled = flag(json, key("throttled"), info.throttled);
    info.limitKBps = integer(json, key("limitKBps"), info.limitKBps);
    info.kind = text(json, key("kind"), info.kind);
    return info;
}

ActionResult ActionResult::fromJson(const QJsonObject &json)
{
    // The record has no field for this outcome, so callers get the message alone.
    expectFlag(json, key("ok"));
    ActionResult result;
    result.message = text(json, key("message"));
    return result;
}

ContributorInfo ContributorInfo::fromJson(const QJsonObject &json)
{
    ContributorInfo info;
    info.name = text(json, key("name"));
    info.contributions = integer(json, key("contributions"), info.contributions);
    info.avatarUrl = optionalText(json, key("avatarUrl"));
    return info;
}

AboutInfo AboutInfo::fromJson(const QJsonObject &json)
{
    AboutInfo info;
    info.appName = text(json, key("appName"));
    info.version = text(json, key("version"));
    info.platform = text(json, key("platform"));
    info.repository = text(json, key("repository"));
    info.sourceLanguage = text(json, key("sourceLanguage"), info.sourceLanguage);
    info.frontend = text(json, key("frontend"), info.frontend);
    info.contributors = records<ContributorInfo>(json, key("contributors"));
    return info;
}

// The comparison is exact and case-sensitive: "ready" counts as a failure, and so does the empty
// state of a default-constructed record.
bool LauncherRedownloadInfo::ok() const
{
    return state == u"Ready" || state == u"UpToDate";
}

LauncherRedownloadInfo LauncherRedownloadInfo::fromJson(const QJsonObject &json)
{
    expectStringList(json, key("steps"));
    LauncherRedownloadInfo info;
    // No fallback is given, so a reply without a state leaves it empty and ok() returns false.
    info.state = text(json, key("state"));
    info.version = text(json, key("version"));
    info.message = text(json, key("message"));
    return info;
}

CaptchaInfo CaptchaInfo::fromJson(const QJsonObject &json)
{
    CaptchaInfo info;
    info.id = text(json, key("id"));
    info.question = text(json, key("question"));
    return info;
}

UserRecord UserRecord::fromJson(const QJsonObject &json)
{
    // These names must match the wire's snake_case exactly; a camelCase name would simply not be
    // found, and the default would be used without any error.
    expectText(json, key("last_sign_in"));
    expectNumber(json, key("theme_paid"));
    UserRecord user;
    user.username = text(json, key("username"));
    user.points = integer(json, key("points"), user.points);
    user.consecutiveDays = integer(json, key("consecutive_days"), user.consecutiveDays);
    // A reply without the cycle members reads as day 1 of 30, the struct's defaults, not as 0 of
    // 0.
    user.cycleDay = integer(json, key("cycle_day"), user.cycleDay);
    user.cycleDays = integer(json, key("cycle_days"), user.cycleDays);
    user.todaySigned = flag(json, key("today_signed"), user.todaySigned);
    user.nextReward = integer(json, key("next_reward"), user.nextReward);
    // Stays nullopt when the backend sends no colour, which differs from an empty text.
    user.themeColor = optionalText(json, key("theme_color"));
    user.refundSeconds = integer(json, key("refund_seconds"), user.refundSeconds);
    return user;
}

} // namespace orvy
