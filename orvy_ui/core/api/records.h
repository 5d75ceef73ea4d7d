#pragma once

#include "core/api/json_fields.h"
#include "core/api/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvy {

// The records the backend answers with. Each is decoded once by its fromJson
// and only read afterwards. fromJson throws OrvyFormatError when a member has
// the wrong type; absent and null members take the defaults written here.

struct HealthInfo
{
    bool uiAvailable = false;
    std::optional<QString> uiError;

    static HealthInfo fromJson(const QJsonObject &json);
};

struct LanguageInfo
{
    QString code;
    QString label;

    static LanguageInfo fromJson(const QJsonObject &json);
};

struct SourceInfo
{
    QString id;
    QString name;
    QString url;
    bool enabled = false;
    QString host;
    // Read only as its publisher signed it; the key's fingerprint, when known,
    // is what a teacher compares with the one the publisher gave out.
    bool isSigned = false;
    QString keyFingerprint;
    // The source the backend carries itself; it cannot be removed.
    bool builtIn = false;

    static SourceInfo fromJson(const QJsonObject &json);
    // Lets a page keep what it drew for a record that has not changed.
    bool operator==(const SourceInfo &) const = default;
};

struct SettingsInfo
{
    QString language = QStringLiteral("auto");
    QString theme = QStringLiteral("light");
    QString contrast = QStringLiteral("standard");
    int uiScale = 100; // display size in percent
    int renderFps = 120;
    int memoryMb = 2048;
    bool memoryAuto = true;
    bool autoUpdateOnStartup = true;
    int downloadLimitKBps = 0; // 0: no limit
    QString updateRepository;
    int memoryBudgetMb = 0;
    QString memoryUsageText;
    QString modelRoot;
    QString dataRoot;
    QString version;
    QString platform;
    QList<SourceInfo> sources;
    QList<LanguageInfo> languages;

    static SettingsInfo fromJson(const QJsonObject &json);
};

// What a save changes: only the fields that are set are sent, never as null.
struct SettingsPatch
{
    std::optional<QString> language = std::nullopt;
    std::optional<QString> theme = std::nullopt; // "dark", "light" or "system"
    std::optional<int> renderFps = std::nullopt;
    std::optional<int> memoryMb = std::nullopt;
    std::optional<bool> memoryAuto = std::nullopt;
    std::optional<bool> autoUpdateOnStartup = std::nullopt;
    std::optional<QString> contrast = std::nullopt; // "standard" or "high"
    std::optional<int> downloadLimitKBps = std::nullopt; // 0: no limit
    std::optional<int> uiScale = std::nullopt; // 100, 125, 150, 175 or 200

    // The set fields in the order language, theme, renderFps, memoryMb,
    // memoryAuto, autoUpdateOnStartup, contrast, downloadLimitKBps, uiScale.
    OrderedJsonObject toJson() const;
};

struct UpdateCheckInfo
{
    QString message;
    int updatedModels = 0;
    std::optional<QString> launcherMessage;
    std::optional<QString> error;

    static UpdateCheckInfo fromJson(const QJsonObject &json);
};

struct ModelInfo
{
    QString id;
    QString name;
    QString description;
    QString version;
    QString author;
    QString sizeText;
    QStringList tags;
    bool hasPreview = false;
    QString previewUrl; // a path below the base URL
    QString directory;

    static ModelInfo fromJson(const QJsonObject &json);
    // Lets a page keep what it drew for a record that has not changed.
    bool operator==(const ModelInfo &) const = default;
};

struct RemoteModelInfo
{
    QString id;
    QString name;
    QString description;
    QString version;
    QString sizeText;
    bool installed = false;

    static RemoteModelInfo fromJson(const QJsonObject &json);
    // Lets a page keep what it drew for a record that has not changed.
    bool operator==(const RemoteModelInfo &) const = default;
};

struct SourceIndexInfo
{
    bool fromCache = false;
    QList<RemoteModelInfo> models;

    static SourceIndexInfo fromJson(const QJsonObject &json);
};

struct JobInfo
{
    QString id;
    QString modelId;
    QString name;
    QString version;
    QString state = QStringLiteral("Queued");
    double progress = 0.0; // a fraction; whoever draws it clamps it to 0..1
    QString statusText;
    QString detailText;
    std::optional<QString> error;
    bool isActive = false;
    bool canRetry = false;
    // Held back by the download limit just now, and the limit, in KB/s.
    bool throttled = false;
    int limitKBps = 0;
    // "download", or "export" for a copy of installed models into a folder.
    QString kind = QStringLiteral("download");

    static JobInfo fromJson(const QJsonObject &json);
    // Lets a page keep what it drew for a record that has not changed.
    bool operator==(const JobInfo &) const = default;
};

struct ActionResult
{
    QString message;

    static ActionResult fromJson(const QJsonObject &json);
};

struct ContributorInfo
{
    QString name;
    int contributions = 0;
    std::optional<QString> avatarUrl;

    bool operator==(const ContributorInfo &) const = default;
    static ContributorInfo fromJson(const QJsonObject &json);
};

struct AboutInfo
{
    QString appName;
    QString version;
    QString platform;
    QString repository;
    QString sourceLanguage = QStringLiteral("C++");
    QString frontend = QStringLiteral("Qt");
    QList<ContributorInfo> contributors;

    bool operator==(const AboutInfo &) const = default;
    static AboutInfo fromJson(const QJsonObject &json);
};

struct LauncherRedownloadInfo
{
    QString state;
    QString version;
    QString message;

    // Only these two states mean success; an empty or unknown one is a failure.
    bool ok() const;

    static LauncherRedownloadInfo fromJson(const QJsonObject &json);
};

struct CaptchaInfo
{
    QString id;
    QString question;

    static CaptchaInfo fromJson(const QJsonObject &json);
};

// The signed-in user. Its members are snake_case on the wire, unlike the others.
struct UserRecord
{
    QString username;
    int points = 0;
    int consecutiveDays = 0;
    int cycleDay = 1;
    int cycleDays = 30;
    bool todaySigned = false;
    int nextReward = 10;
    std::optional<QString> themeColor;
    int refundSeconds = 0;

    static UserRecord fromJson(const QJsonObject &json);
};

} // namespace orvy
