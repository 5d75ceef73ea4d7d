/*
 * Reads, writes and changes the share settings as JSON, with two levels of strictness. Stored data
 * is read leniently: a bad field keeps its default and the others still count. A patch is taken
 * whole or not at all. Both paths judge values with the same isPort and isName.
 */
#include "settings/share_settings.h"

namespace orvy::backend {

namespace {

QString tr(const QString &language, const QString &zh, const QString &en)
{
    return language == u"en" ? en : zh;
}

// A JSON number is a double, so 8080.5 is caught by truncating to 8080 and comparing. 0 and 65535
// pass, 65536 does not.
bool isPort(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return d == double(qint64(d)) && d >= 0 && d <= 65535;
}

// The limit counts UTF-8 bytes after trimming, not characters: 21 Chinese characters of 3 bytes
// make 63 and fit, 22 make 66 and do not.
bool isName(const QJsonValue &value)
{
    const QString name = value.toString().trimmed();
    return value.isString() && !name.isEmpty()
        && name.toUtf8().size() <= ShareSettings::kMaxNameBytes;
}

} // namespace

ShareSettings ShareSettings::fromStored(const QJsonValue &stored, const QString &defaultName)
{
    ShareSettings s;
    s.name = defaultName.left(kMaxNameBytes);
    // Anything but an object becomes an empty one here, which leaves each field at its default.
    const QJsonObject o = stored.toObject();
    if (const QJsonValue v = o.value(QStringLiteral("enabled")); v.isBool())
        s.enabled = v.toBool();
    if (const QJsonValue v = o.value(QStringLiteral("name")); isName(v))
        s.name = v.toString().trimmed();
    if (const QJsonValue v = o.value(QStringLiteral("port")); isPort(v))
        s.port = v.toInt();
    return s;
}

QJsonObject ShareSettings::toJson() const
{
    return { { QStringLiteral("enabled"), enabled },
             { QStringLiteral("name"), name },
             { QStringLiteral("port"), port } };
}

std::optional<ShareSettings> ShareSettings::patched(const QJsonObject &patch,
                                                    const QString &language, QString *error) const
{
    // Changes go to a copy, so a bad key found after good ones discards those too and this object
    // stays as it was.
    ShareSettings s = *this;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const QString &key = it.key();
        const QJsonValue value = it.value();
        // Each key has two branches: the first takes a valid value, the second is reached only
        // when the check failed.
        if (key == u"enabled" && value.isBool()) {
            s.enabled = value.toBool();
        } else if (key == u"enabled") {
            *error = tr(language, QStringLiteral("enabled 必须是 true 或 false"),
                        QStringLiteral("enabled must be true or false"));
            return std::nullopt;
        } else if (key == u"name" && isName(value)) {
            s.name = value.toString().trimmed();
        } else if (key == u"name") {
            *error = tr(language, QStringLiteral("name 必须是 1 到 63 字节的文本"),
                        QStringLiteral("name must be a text of 1 to 63 bytes"));
            return std::nullopt;
        } else if (key == u"port" && isPort(value)) {
            s.port = value.toInt();
        } else if (key == u"port") {
            *error = tr(language, QStringLiteral("port 必须是 0 到 65535 之间的整数"),
                        QStringLiteral("port must be a whole number from 0 to 65535"));
            return std::nullopt;
        } else {
            *error = tr(language, QStringLiteral("未知的共享设置项：%1"),
                        QStringLiteral("Unknown share setting: %1"))
                         .arg(key);
            return std::nullopt;
        }
    }
    return s;
}

} // namespace orvy::backend
