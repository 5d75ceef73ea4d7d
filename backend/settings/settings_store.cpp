/*
 * Holds the settings in two forms: m_stored, the JSON object as saved, and m_settings, the checked
 * values that load() derives from it. A change is merged into a copy of m_stored and goes through
 * write(), which saves the file first and only then replaces m_stored and calls load() again, so a
 * failed save leaves both forms as they were. problemWith() is the shared rule for a single
 * member: applyPatch() refuses a whole patch over one problem, whereas load() just skips the bad
 * member and keeps its default.
 */
#include "settings/settings_store.h"

#include "base/json_file.h"
#include "models/manifest.h"
#include "publishing/source_signing.h"
#include "settings/proxy_setting.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QSysInfo>
#include <QUrl>

namespace orvy::backend {

namespace {

// The members a patch may set. A new one needs an entry here, a rule in problemWith() and an
// assignment in load(); without the entry it could be saved but would not be read back. "sources",
// "share" and "updateRepository" are read separately in load(), and a patch naming them is refused
// as unknown.
const QStringList kPatchMembers
    = { QStringLiteral("language"),          QStringLiteral("theme"),
        QStringLiteral("renderFps"),         QStringLiteral("memoryMb"),
        QStringLiteral("memoryAuto"),        QStringLiteral("autoUpdateOnStartup"),
        QStringLiteral("contrast"),          QStringLiteral("proxy"),
        QStringLiteral("downloadLimitKBps"), QStringLiteral("uiScale") };

// JSON has a single number type, so 60 and 60.0 both pass. 60.5 becomes 60 in the cast, no longer
// equals itself and fails, as does the string "60".
bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return d == double(qint64(d));
}

QString tr(const QString &language, const QString &zh, const QString &en)
{
    return language == u"en" ? en : zh;
}

// Checks one member; returns an empty text when it is acceptable.
QString problemWith(const QString &name, const QJsonValue &value, const QString &lang)
{
    if (name == u"language") {
        if (!value.isString() || !QStringList { "auto", "zh-CN", "en" }.contains(value.toString()))
            return tr(lang, QStringLiteral("language 必须是 \"auto\"、\"zh-CN\" 或 \"en\""),
                      QStringLiteral("language must be \"auto\", \"zh-CN\" or \"en\""));
    } else if (name == u"theme") {
        if (!value.isString()
            || !QStringList { "dark", "light", "system" }.contains(value.toString()))
            return tr(lang, QStringLiteral("theme 必须是 \"dark\"、\"light\" 或 \"system\""),
                      QStringLiteral("theme must be \"dark\", \"light\" or \"system\""));
    } else if (name == u"contrast") {
        if (!value.isString() || !QStringList { "standard", "high" }.contains(value.toString()))
            return tr(lang, QStringLiteral("contrast 必须是 \"standard\" 或 \"high\""),
                      QStringLiteral("contrast must be \"standard\" or \"high\""));
    } else if (name == u"proxy") {
        // Blank text is valid here and means that no proxy is named. Surrounding spaces pass as
        // well, and load() trims them off.
        if (!value.isString() || !ProxySetting::isValid(value.toString()))
            return tr(lang,
                      QStringLiteral("proxy 必须为空（使用环境变量中的代理），或是 "
                                     "http://主机:端口 或 socks5://主机:端口"),
                      QStringLiteral("proxy must be empty (the environment's proxy) or "
                                     "http://host:port or socks5://host:port"));
    } else if (name == u"uiScale") {
        if (!isWholeNumber(value)
            || !QList<double> { 100, 125, 150, 175, 200 }.contains(value.toDouble()))
            return tr(lang, QStringLiteral("uiScale 必须是 100、125、150、175 或 200"),
                      QStringLiteral("uiScale must be 100, 125, 150, 175 or 200"));
    } else if (name == u"renderFps") {
        // Both ends are allowed: 24 and 120 pass, 23 and 121 do not. The range tests for memory
        // and download limit work the same way.
        if (!isWholeNumber(value) || value.toDouble() < 24 || value.toDouble() > 120)
            return tr(lang, QStringLiteral("renderFps 必须是 24 到 120 之间的整数"),
                      QStringLiteral("renderFps must be a whole number from 24 to 120"));
    } else if (name == u"memoryMb") {
        if (!isWholeNumber(value) || value.toDouble() < 512 || value.toDouble() > 16384)
            return tr(lang, QStringLiteral("memoryMb 必须是 512 到 16384 之间的整数"),
                      QStringLiteral("memoryMb must be a whole number from 512 to 16384"));
    } else if (name == u"downloadLimitKBps") {
        // The test uses the constant but the messages spell the limit out, so a change to one has
        // to be made in the other.
        if (!isWholeNumber(value) || value.toDouble() < 0
            || value.toDouble() > kMaxDownloadLimitKBps)
            return tr(
                lang,
                QStringLiteral("downloadLimitKBps 必须是 0 到 1000000 之间的整数（0 表示不限速）"),
                QStringLiteral(
                    "downloadLimitKBps must be a whole number from 0 to 1000000 (0 for no limit)"));
    } else if (name == u"memoryAuto" || name == u"autoUpdateOnStartup") {
        if (!value.isBool())
            return tr(lang, QStringLiteral("%1 必须是 true 或 false"),
                      QStringLiteral("%1 must be true or false"))
                .arg(name);
    } else {
        // An unknown name is a problem, not something to ignore, so a misspelt member makes the
        // whole patch fail instead of seeming to succeed.
        return tr(lang, QStringLiteral("未知的设置项：%1"), QStringLiteral("Unknown setting: %1"))
            .arg(name);
    }
    return {};
}

// Has three results: empty when there is no key file, which leaves the source unsigned; the key as
// base64; or a placeholder text when the file exists but cannot be read.
QString builtInPublicKey(const QString &sourceRoot)
{
    const QString file = sourceRoot + QStringLiteral("/source.pub");
    if (!QFileInfo::exists(file))
        return {};
    QString problem;
    if (const auto key = SourceSigning::readPublicKey(file, &problem))
        return QString::fromLatin1(key->toBase64());
    // A key file that cannot be read must not turn the check off: a key that
    // matches nothing makes every read of the samples fail, and say why.
    qWarning("%s", qPrintable(problem));
    return QStringLiteral("unreadable");
}

} // namespace

// Falls back to the main name when a source has no English one, as the English name is optional in
// a stored entry.
QString SourceConfig::displayName(const QString &language) const
{
    return language == u"en" && !nameEn.isEmpty() ? nameEn : name;
}

SettingsStore::SettingsStore(QString file, QString defaultSourceRoot)
    : m_file(std::move(file))
    , m_defaultSourceRoot(std::move(defaultSourceRoot))
{
    // Loading here means the settings are complete, with defaults where needed, before anyone can
    // ask for them.
    load();
}

// Whatever is not one of the two concrete languages, "auto" included, follows the system. Any
// Chinese locale gives "zh-CN", so a zh-TW system does too, and all others give "en".
QString SettingsStore::resolveLanguage(const QString &setting)
{
    if (setting == u"zh-CN" || setting == u"en")
        return setting;
    return QLocale::system().language() == QLocale::Chinese ? QStringLiteral("zh-CN")
                                                            : QStringLiteral("en");
}

QString SettingsStore::replyLanguage() const
{
    return resolveLanguage(m_settings.language);
}

// Rebuilds m_settings completely from the stored object. It runs at construction and after each
// successful write.
void SettingsStore::load()
{
    // If the file is missing or does not hold an object, m_stored keeps what it had: nothing at
    // construction, or the object write() has just put there.
    if (auto document = JsonFile::read(m_file); document && document->isObject())
        m_stored = document->object();

    // Starting from a fresh object, not from the current settings, lets a member that is absent or
    // invalid return to its default.
    Settings s;
    const QString defaultUrl = QUrl::fromLocalFile(m_defaultSourceRoot).toString();
    s.updateRepository = defaultUrl;
    // Each stored member is taken only when it is valid, so a hand-edited file with
    // one bad value still keeps the others.
    for (const QString &name : kPatchMembers) {
        const QJsonValue value = m_stored.value(name);
        // The problem text is thrown away, so its language does not matter. A stored renderFps of
        // 500 is skipped and the default stays in force, though the 500 remains in m_stored and is
        // written out again with the next save.
        if (value.isUndefined() || !problemWith(name, value, QStringLiteral("en")).isEmpty())
            continue;
        if (name == u"language")
            s.language = value.toString();
        else if (name == u"theme")
            s.theme = value.toString();
        else if (name == u"renderFps")
            s.renderFps = value.toInt();
        else if (name == u"memoryMb")
            s.memoryMb = value.toInt();
        else if (name == u"memoryAuto")
            s.memoryAuto = value.toBool();
        else if (name == u"autoUpdateOnStartup")
            s.autoUpdateOnStartup = value.toBool();
        else if (name == u"contrast")
            s.contrast = value.toString();
        else if (name == u"proxy")
            s.proxy = value.toString().trimmed();
        else if (name == u"downloadLimitKBps")
            s.downloadLimitKBps = value.toInt();
        else if (name == u"uiScale")
            s.uiScale = value.toInt();
    }
    // A value that is not a string reads as empty here, so the default repository stays in place.
    if (const QString repo = m_stored.value(QStringLiteral("updateRepository")).toString();
        !repo.isEmpty())
        s.updateRepository = repo;

    SourceConfig builtIn;
    builtIn.id = QStringLiteral("samples");
    builtIn.name = QStringLiteral("示例模型源");
    builtIn.nameEn = QStringLiteral("Sample models");
    builtIn.url = defaultUrl;
    builtIn.builtIn = true;
    // The build signs the sample source and lays its public key beside it, so the
    // built-in source is checked like any signed one; a samples folder without
    // the key (laid out by hand) is read unsigned.
    const QString builtKey = builtInPublicKey(m_defaultSourceRoot);
    builtIn.publicKey = builtKey;
    const QJsonValue sources = m_stored.value(QStringLiteral("sources"));
    if (sources.isArray()) {
        for (const QJsonValue &entry : sources.toArray()) {
            const QJsonObject o = entry.toObject();
            SourceConfig c;
            c.id = o.value(QStringLiteral("id")).toString();
            c.name = o.value(QStringLiteral("name")).toString(c.id);
            c.nameEn = o.value(QStringLiteral("nameEn")).toString();
            c.url = o.value(QStringLiteral("url")).toString();
            // An entry without "enabled" counts as switched on; just an explicit false turns it
            // off.
            c.enabled = o.value(QStringLiteral("enabled")).toBool(true);
            c.publicKey = o.value(QStringLiteral("publicKey")).toString();
            const QString scheme = QUrl(c.url).scheme();
            // The id names the source's cache file, so it follows the model-id rule.
            if (!isValidModelId(c.id) || !QStringList { "file", "http", "https" }.contains(scheme))
                continue;
            // An entry with the built-in id adjusts that source instead of adding a second one.
            // Its URL, enabled state and key are taken over, while the names and the builtIn mark
            // stay as set above.
            if (c.id == builtIn.id) {
                builtIn.url = c.url;
                builtIn.enabled = c.enabled;
                // The build's key vouches for the build's samples only; an entry
                // that moves them elsewhere names its own key, or has none.
                if (!c.publicKey.isEmpty())
                    builtIn.publicKey = c.publicKey;
                else if (c.url != defaultUrl)
                    builtIn.publicKey.clear();
                continue;
            }
            s.sources.append(c);
        }
    }
    // Added last but placed first, since the loop above may still have changed it. The built-in
    // source is thus present even when the file lists no sources.
    s.sources.prepend(builtIn);
    s.share = ShareSettings::fromStored(m_stored.value(QStringLiteral("share")),
                                        QSysInfo::machineHostName());
    // Replaces the source list as well, so pointers handed out earlier by source() must not be
    // used after this.
    m_settings = s;
}

bool SettingsStore::save(const QJsonObject &stored, QString *error)
{
    return JsonFile::writeAtomically(m_file, QJsonDocument(stored), {}, error);
}

SettingsStore::PatchResult SettingsStore::applyPatch(const QJsonObject &patch,
                                                     const QString &language, QString *error)
{
    // All members are checked before any is merged: a patch with renderFps 60 and memoryMb 100 is
    // refused because 100 is below 512, and renderFps stays unchanged too.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (const QString problem = problemWith(it.key(), it.value(), language);
            !problem.isEmpty()) {
            *error = problem;
            return PatchResult::Invalid;
        }
    }
    // Merging into the full stored object keeps members the patch does not name, among them the
    // sources and any this code does not know.
    QJsonObject stored = m_stored;
    for (auto it = patch.begin(); it != patch.end(); ++it)
        stored.insert(it.key(), it.value());
    return write(stored, language, error);
}

// Does not check the value, unlike applyPatch(), so the caller has to pass one that load() will
// accept.
SettingsStore::PatchResult SettingsStore::storeMember(const QString &name, const QJsonValue &value,
                                                      const QString &language, QString *error)
{
    QJsonObject stored = m_stored;
    stored.insert(name, value);
    return write(stored, language, error);
}

SettingsStore::PatchResult SettingsStore::write(const QJsonObject &stored, const QString &language,
                                                QString *error)
{
    QString reason;
    if (!save(stored, &reason)) {
        *error = tr(language, QStringLiteral("无法保存设置文件：%1（%2）"),
                    QStringLiteral("Cannot save the settings file: %1 (%2)"))
                     .arg(m_file, reason);
        return PatchResult::NotSaved;
    }
    // Must come after the save and before load(), which falls back on m_stored if the file cannot
    // be read again.
    m_stored = stored;
    load();
    return PatchResult::Applied;
}

// Returns copies in list order, so the result stays valid when the settings are loaded again.
QList<SourceConfig> SettingsStore::enabledSources() const
{
    QList<SourceConfig> out;
    for (const SourceConfig &c : m_settings.sources)
        if (c.enabled)
            out.append(c);
    return out;
}

// The pointer leads into the current settings and is good only until the next successful write;
// copy the source to keep it longer. If two entries share an id, the first is found, and an
// unknown id gives nullptr.
const SourceConfig *SettingsStore::source(const QString &id) const
{
    for (const SourceConfig &c : m_settings.sources)
        if (c.id == id)
            return &c;
    return nullptr;
}

} // namespace orvy::backend
