/*
 * Edits the "sources" list in the settings: add() checks the request, builds a new entry and
 * appends it, while remove() rebuilds the list without the given id. Both write the whole list
 * back through SettingsStore::storeMember(), so a refused request changes nothing. Failures are
 * filled in as an HTTP-style status and a message in the caller's language, and the return value
 * tells whether Failure was set.
 */
#include "sources/source_list_editor.h"

#include <QJsonArray>
#include <QUrl>
#include <QUuid>

namespace orvy::backend {

namespace {

const QString kBuiltInId = QStringLiteral("samples");
constexpr qsizetype kMaxNameLength = 200;
constexpr qsizetype kPublicKeyBytes = 32;

QString tr(const QString &language, const QString &zh, const QString &en)
{
    // Every language other than "en" gets the Chinese text.
    return language == u"en" ? en : zh;
}

QJsonArray storedSources(const SettingsStore &settings)
{
    // A missing or non-array value reads as an empty array, so the first add() starts a new list.
    return settings.stored(QStringLiteral("sources")).toArray();
}

} // namespace

SourceListEditor::SourceListEditor(SettingsStore &settings)
    : m_settings(settings)
{
}

bool SourceListEditor::isAcceptedUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return false;
    if (url.scheme() == u"file")
        return url.isLocalFile() && url.toLocalFile().startsWith(u'/');
    return (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

QString SourceListEditor::freshId() const
{
    // Ids name cache files, so they follow the model-id rule.
    for (;;) {
        // Id128 is 32 hex digits without braces or dashes; the first 10 are kept, and the loop
        // draws again if a source already has that id.
        const QString id = QStringLiteral("src-")
            + QUuid::createUuid().toString(QUuid::Id128).left(10).toLower();
        if (!m_settings.source(id))
            return id;
    }
}

std::optional<QJsonObject> SourceListEditor::add(const QJsonObject &body, const QString &language,
                                                 Failure *failure)
{
    // A missing or non-string member reads as an empty string, so it fails the checks below with
    // the same message as an empty one.
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    const QString url = body.value(QStringLiteral("url")).toString().trimmed();
    if (name.isEmpty() || name.size() > kMaxNameLength) {
        *failure = { 400,
                     tr(language, QStringLiteral("name 必须是 1 到 200 个字符的文本"),
                        QStringLiteral("name must be a text of 1 to 200 characters")) };
        return std::nullopt;
    }
    if (!isAcceptedUrl(url)) {
        *failure
            = { 400,
                tr(language,
                   QStringLiteral("url 必须是 file://、http:// 或 https:// 开头的完整地址"),
                   QStringLiteral("url must be a full file://, http:// or https:// address")) };
        return std::nullopt;
    }
    // The entry is built from checked members alone, so anything else in the body, an "id"
    // included, is not stored.
    QJsonObject entry { { QStringLiteral("name"), name },
                        { QStringLiteral("url"), url },
                        { QStringLiteral("enabled"), true } };
    // Only an absent key makes an unsigned source. A null or empty one is refused, so a client's
    // mistake cannot quietly turn signature checking off.
    if (const QJsonValue key = body.value(QStringLiteral("publicKey")); !key.isUndefined()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            key.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // The decoded length is what counts: 32 bytes are 44 base64 characters with padding, and a
        // key of 31 or 33 bytes is refused.
        if (!key.isString() || !decoded || decoded.decoded.size() != kPublicKeyBytes) {
            *failure = { 400,
                         tr(language,
                            QStringLiteral("publicKey 必须是 32 字节 Ed25519 公钥的 base64 编码"),
                            QStringLiteral("publicKey must be the base64 of a 32-byte Ed25519 "
                                           "public key")) };
            return std::nullopt;
        }
        entry.insert(QStringLiteral("publicKey"), key.toString());
    }
    for (const SourceConfig &existing : m_settings.current().sources) {
        if (existing.url == url) {
            *failure = { 409,
                         tr(language, QStringLiteral("该地址已作为模型源“%1”添加"),
                            QStringLiteral("This address is already the source \"%1\""))
                             .arg(existing.displayName(language)) };
            return std::nullopt;
        }
    }
    entry.insert(QStringLiteral("id"), freshId());
    QJsonArray sources = storedSources(m_settings);
    sources.append(entry);
    QString error;
    if (m_settings.storeMember(QStringLiteral("sources"), sources, language, &error)
        != SettingsStore::PatchResult::Applied) {
        *failure = { 500, error };
        return std::nullopt;
    }
    return entry;
}

bool SourceListEditor::remove(const QString &id, const QString &language, Failure *failure)
{
    // Checked before the list is read, so the built-in id gets 403 whether or not it is stored
    // there.
    if (id == kBuiltInId) {
        *failure = { 403,
                     tr(language, QStringLiteral("内置的示例模型源不能删除"),
                        QStringLiteral("The built-in sample source cannot be removed")) };
        return false;
    }
    QJsonArray kept;
    bool found = false;
    for (const QJsonValue &entry : storedSources(m_settings)) {
        // Entries that do not match are copied over as they are, with members this class does not
        // know, and keep their order.
        if (entry.toObject().value(QStringLiteral("id")).toString() == id)
            found = true;
        else
            kept.append(entry);
    }
    // Returning here avoids rewriting the settings with an unchanged list.
    if (!found) {
        *failure = { 404,
                     tr(language, QStringLiteral("找不到模型源：%1"),
                        QStringLiteral("No such model source: %1"))
                         .arg(id) };
        return false;
    }
    QString error;
    if (m_settings.storeMember(QStringLiteral("sources"), kept, language, &error)
        != SettingsStore::PatchResult::Applied) {
        *failure = { 500, error };
        return false;
    }
    return true;
}

} // namespace orvy::backend
