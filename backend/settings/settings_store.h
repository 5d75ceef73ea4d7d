#pragma once

#include "settings/share_settings.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace orvy::backend {

// One model source as configured.
struct SourceConfig
{
    QString id;
    QString name;
    QString nameEn;
    QString url;
    bool enabled = true;
    bool builtIn = false;
    // Base64 of the Ed25519 key the source's index must be signed with; empty
    // for a source that is read unsigned.
    QString publicKey;

    QString displayName(const QString &language) const;
};

// What the user chose; missing members of the file take the defaults, which are
// worked out at start (the built-in source follows the program's folder).
struct Settings
{
    QString language = QStringLiteral("auto");
    QString theme = QStringLiteral("light");
    // "standard" or "high" (for projectors): which colour table the launcher uses.
    QString contrast = QStringLiteral("standard");
    // The launcher's display size in percent (Qt's own scaling): 100 to 200 in steps of 25.
    int uiScale = 100;
    int renderFps = 60;
    int memoryMb = 2048;
    bool memoryAuto = true;
    bool autoUpdateOnStartup = true;
    // Empty: the environment's proxies; else the one proxy for every source.
    QString proxy;
    // The cap on all downloads together, in KB/s (1024 bytes); 0 for none.
    int downloadLimitKBps = 0;
    QString updateRepository;
    QList<SourceConfig> sources;
    ShareSettings share;
};

// The highest download cap one may set, in KB/s: about 8 Gbit/s, beyond any
// school's line, so any cap that means something fits.
constexpr int kMaxDownloadLimitKBps = 1000000;

// Keeps the settings in .ORVY/settings.json. Only what was saved is written, so
// defaults (such as the sample source next to the programs) keep following the
// installation when it moves.
class SettingsStore
{
public:
    SettingsStore(QString file, QString defaultSourceRoot);

    const Settings &current() const { return m_settings; }
    QString file() const { return m_file; }

    // The language replies are written in: "zh-CN" or "en" ("auto" follows the system).
    QString replyLanguage() const;
    static QString resolveLanguage(const QString &setting);

    // Validates a patch from the launcher. On success the settings change and are
    // written atomically; on failure nothing changes, on disk or in memory, and
    // error says why: a patch refused as invalid, or one that could not be saved.
    enum class PatchResult { Applied, Invalid, NotSaved };
    PatchResult applyPatch(const QJsonObject &patch, const QString &language, QString *error);

    // Replaces one stored member (one the launcher may not patch directly, such
    // as "share" or "sources"), already validated by its owner, and writes the
    // file; on failure nothing changes and error says why.
    PatchResult storeMember(const QString &name, const QJsonValue &value, const QString &language,
                            QString *error);
    // A member as it is stored, untouched by the defaults.
    QJsonValue stored(const QString &name) const { return m_stored.value(name); }

    QList<SourceConfig> enabledSources() const;
    const SourceConfig *source(const QString &id) const;

private:
    void load();
    bool save(const QJsonObject &stored, QString *error);
    PatchResult write(const QJsonObject &stored, const QString &language, QString *error);

    QString m_file;
    QString m_defaultSourceRoot;
    QJsonObject m_stored;
    Settings m_settings;
};

} // namespace orvy::backend
