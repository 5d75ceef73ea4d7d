/*
 * Answers the health, settings, about and sources requests by turning the service's current state
 * into JSON. The handlers keep nothing between requests, so each reply shows the values in force
 * at that moment. Reading the settings and saving them both end in settingsJson(), which in turn
 * uses sourceJson(), the helper that also fills the plain source list; a member added to a helper
 * therefore appears in each reply built on it. registerSystemRoutes() binds the handlers to the
 * router, and saving is the one route here registered as TeacherLocked.
 */
#include "routes/routes.h"

#include "about/about_contributors.h"
#include "build_info.h"
#include "publishing/source_signing.h"
#include "routes/route_helpers.h"
#include "service/backend_service.h"
#include "system/system_info.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QMessageAuthenticationCode>

namespace orvy::backend {

using namespace RouteHelpers;

namespace {

// The reply carries no public key, just whether one is set and, when it decodes, its fingerprint.
// The language picks the display name and the text shown for a local folder.
QJsonObject sourceJson(const SourceConfig &source, const QString &language)
{
    const QUrl url(source.url);
    // A file URL normally has an empty host, so a local source gets a readable label in its place.
    // Clients should treat "host" as text to show, not as an address to connect to.
    QString host = url.host();
    if (url.isLocalFile())
        host = language == u"en" ? QStringLiteral("local folder") : QStringLiteral("本地文件夹");
    QJsonObject o { { QStringLiteral("id"), source.id },
                    { QStringLiteral("name"), source.displayName(language) },
                    { QStringLiteral("url"), source.url },
                    { QStringLiteral("enabled"), source.enabled },
                    { QStringLiteral("host"), host },
                    { QStringLiteral("builtIn"), source.builtIn },
                    { QStringLiteral("signed"), !source.publicKey.isEmpty() } };
    // The fingerprint lets a teacher compare the key with the one the
    // publisher gave out, without reading 44 characters of base64.
    const auto key = QByteArray::fromBase64Encoding(source.publicKey.toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes without an error to zero bytes, so the emptiness test is needed to keep
    // an unsigned source from getting a fingerprint. Key text that is present but fails to decode
    // gives "signed": true with no "keyFingerprint".
    if (!source.publicKey.isEmpty() && key)
        o.insert(QStringLiteral("keyFingerprint"), SourceSigning::fingerprint(key.decoded));
    return o;
}

// The language argument sets the wording of this reply and is separate from the stored setting:
// with "auto" stored, the "language" member still says "auto" while the texts are in the resolved
// language.
QJsonObject settingsJson(BackendService &service, const QString &language)
{
    const Settings &s = service.settings().current();
    const qint64 total = SystemInfo::totalMemoryMb();
    // The same calculation as BackendService::modelMemoryBudgetMb(), so the figure shown agrees
    // with the budget a model window gets.
    const int budget = SystemInfo::memoryBudgetMb(s.memoryAuto, s.memoryMb, total);
    // Each arg() call fills the lowest marker still left, so the order must stay budget, mode,
    // total in both languages. A budget of 2048 on an 8192 MB machine reads "2048 MB for models
    // (automatic) of 8192 MB on this machine".
    const QString usage = language == u"en"
        ? QStringLiteral("%1 MB for models (%2) of %3 MB on this machine")
              .arg(budget)
              .arg(s.memoryAuto ? QStringLiteral("automatic") : QStringLiteral("fixed"))
              .arg(total)
        : QStringLiteral("模型可用 %1 MB（%2），本机共 %3 MB")
              .arg(budget)
              .arg(s.memoryAuto ? QStringLiteral("自动") : QStringLiteral("固定"))
              .arg(total);
    QJsonArray sources;
    for (const SourceConfig &source : s.sources)
        sources.append(sourceJson(source, language));
    // Parsed once to fill "updateLocalRoot" below: a file URL gives its folder path there, and a
    // web address gives an empty string.
    const QUrl updateUrl(s.updateRepository);
    return QJsonObject {
        { QStringLiteral("language"), s.language },
        { QStringLiteral("theme"), s.theme },
        { QStringLiteral("renderFps"), s.renderFps },
        { QStringLiteral("memoryMb"), s.memoryMb },
        { QStringLiteral("memoryAuto"), s.memoryAuto },
        { QStringLiteral("autoUpdateOnStartup"), s.autoUpdateOnStartup },
        { QStringLiteral("contrast"), s.contrast },
        { QStringLiteral("proxy"), s.proxy },
        { QStringLiteral("downloadLimitKBps"), s.downloadLimitKBps },
        { QStringLiteral("uiScale"), s.uiScale },
        { QStringLiteral("updateRepository"), s.updateRepository },
        { QStringLiteral("memoryBudgetMb"), budget },
        { QStringLiteral("memoryUsageText"), usage },
        { QStringLiteral("modelRoot"), service.home().modelRoot() },
        { QStringLiteral("dataRoot"), service.home().modelDataRoot() },
        { QStringLiteral("version"), QStringLiteral(ORVY_VERSION) },
        { QStringLiteral("platform"), SystemInfo::platform() },
        { QStringLiteral("sources"), sources },
        { QStringLiteral("languages"),
          QJsonArray { QJsonObject { { QStringLiteral("code"), QStringLiteral("zh-CN") },
                                     { QStringLiteral("label"), QStringLiteral("简体中文") } },
                       QJsonObject { { QStringLiteral("code"), QStringLiteral("en") },
                                     { QStringLiteral("label"), QStringLiteral("English") } } } },
        { QStringLiteral("accentColor"), QString() },
        { QStringLiteral("requireSignedManifest"), false },
        { QStringLiteral("updateLocalRoot"),
          updateUrl.isLocalFile() ? updateUrl.toLocalFile() : QString() },
        { QStringLiteral("modelRootOverride"), QString() },
        { QStringLiteral("settingsFile"), service.settings().file() },
    };
}

// "ok" is true even when models cannot be shown, because it speaks for the backend alone. Callers
// learn about the display from "uiAvailable", and "uiError" is present just when that is false.
ApiReply health(BackendService &service, const ApiRequest &request)
{
    QString why;
    const bool available = service.launcher().canShowModels(request.language, &why);
    // Shows the caller that this backend knows the session token, without
    // revealing it: an HMAC of a fixed label keyed with the token.
    const QByteArray proof
        = QMessageAuthenticationCode::hash("orvy-session-proof", service.sessionToken(),
                                           QCryptographicHash::Sha256)
              .toHex();
    QJsonObject o { { QStringLiteral("ok"), true },
                    { QStringLiteral("version"), QStringLiteral(ORVY_VERSION) },
                    { QStringLiteral("platform"), SystemInfo::platform() },
                    { QStringLiteral("sessionProof"), QString::fromLatin1(proof) },
                    { QStringLiteral("uiAvailable"), available } };
    if (!available)
        o.insert(QStringLiteral("uiError"), why);
    return ApiReply::ok(o);
}

// Neither failure leaves a changed setting behind: a refused patch is answered with 400 and a file
// that could not be written with 500. Success returns the full settings, so the client needs no
// second request.
ApiReply saveSettings(BackendService &service, const ApiRequest &request)
{
    // objectBody() fills this in when the body is not acceptable, and it is then returned as it
    // stands.
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        return refusal;
    QString error;
    switch (service.settings().applyPatch(*body, request.language, &error)) {
    case SettingsStore::PatchResult::Applied:
        break;
    case SettingsStore::PatchResult::Invalid:
        return ApiReply::error(400, error);
    case SettingsStore::PatchResult::NotSaved:
        return ApiReply::error(500, error);
    }
    // A language change applies to this very reply.
    return ApiReply::ok(settingsJson(service, service.settings().replyLanguage()));
}

// Needs nothing from the service, so it is registered below without a capturing lambda.
ApiReply about(const ApiRequest &request)
{
    // Read at each request: the file is a school's to edit while we run.
    const QJsonArray contributors
        = AboutContributors::read(AboutContributors::creditsFile(), request.language);
    return ApiReply::ok(
        QJsonObject { { QStringLiteral("appName"), QStringLiteral("Brisvel ORVY") },
                      { QStringLiteral("version"), QStringLiteral(ORVY_VERSION) },
                      { QStringLiteral("platform"), SystemInfo::platform() },
                      { QStringLiteral("repository"), QString::fromUtf8(kOrvyRepositoryUrl) },
                      { QStringLiteral("sourceLanguage"), QStringLiteral("C++") },
                      { QStringLiteral("frontend"), QStringLiteral("Qt 6") },
                      { QStringLiteral("contributors"), contributors } });
}

} // namespace

void registerSystemRoutes(ApiRouter &router, BackendService &service)
{
    // The handlers run long after this function has returned, so they copy a pointer to the
    // service, which has to outlive any request the router handles.
    BackendService *s = &service;
    router.add("GET", QStringLiteral("/api/health"),
               sync([s](const ApiRequest &r) { return health(*s, r); }));
    router.add("GET", QStringLiteral("/api/settings"), sync([s](const ApiRequest &r) {
                   return ApiReply::ok(settingsJson(*s, r.language));
               }));
    router.add("POST", QStringLiteral("/api/settings"),
               sync([s](const ApiRequest &r) { return saveSettings(*s, r); }),
               RouteAccess::TeacherLocked);
    router.add("GET", QStringLiteral("/api/about"), sync(about));
    // Disabled sources are listed too, told apart by "enabled". The reply is a bare array, holding
    // the same objects as "sources" in the settings reply.
    router.add("GET", QStringLiteral("/api/sources"), sync([s](const ApiRequest &r) {
                   QJsonArray out;
                   for (const SourceConfig &source : s->settings().current().sources)
                       out.append(sourceJson(source, r.language));
                   return ApiReply::ok(out);
               }));
}

} // namespace orvy::backend
