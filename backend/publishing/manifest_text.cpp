/*
 * Rewrites the "files" value by splicing bytes into the manifest's own text rather than parsing
 * and serialising it again. QJsonDocument first proves that the text is a JSON object; a small
 * scanner then finds the byte range of the top-level values, and withFiles() either replaces one
 * range or inserts a new member. The scanner checks no syntax itself, so it relies on that parse
 * having succeeded.
 */
#include "publishing/manifest_text.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvy::backend::ManifestText {

namespace {

// Walks the text of a JSON object QJsonDocument has already accepted, to find
// where each top-level member's value lies, which QJsonDocument does not say.
class MemberScanner
{
public:
    explicit MemberScanner(const QByteArray &text)
        : m_text(text)
    {
    }

    struct Member
    {
        QString name;
        qsizetype valueBegin = 0;
        // One past the value's last byte: in {"a": 12} valueBegin is 6 and valueEnd is 8.
        qsizetype valueEnd = 0;
    };

    // The members in the order written; `closing` is where the object's '}' is.
    QList<Member> members(qsizetype *closing)
    {
        QList<Member> found;
        m_at = m_text.indexOf('{') + 1;
        while (true) {
            skipSpace();
            if (m_at >= m_text.size() || m_text.at(m_at) == '}')
                break;
            if (m_text.at(m_at) == ',') {
                ++m_at;
                continue;
            }
            Member member;
            const qsizetype nameBegin = m_at;
            skipString();
            member.name
                = QJsonDocument::fromJson('[' + m_text.mid(nameBegin, m_at - nameBegin) + ']')
                      .array()
                      .at(0)
                      .toString();
            skipSpace();
            ++m_at; // ':'
            skipSpace();
            member.valueBegin = m_at;
            skipValue();
            member.valueEnd = m_at;
            found.append(member);
        }
        *closing = m_at;
        return found;
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size() && QByteArrayView(" \t\r\n").contains(m_text.at(m_at)))
            ++m_at;
    }

    void skipString()
    {
        ++m_at; // the opening quote
        // A backslash takes the character after it along, so an escaped quote does not end the
        // string.
        while (m_at < m_text.size() && m_text.at(m_at) != '"')
            m_at += m_text.at(m_at) == '\\' ? 2 : 1;
        ++m_at;
    }

    void skipValue()
    {
        const char first = m_text.at(m_at);
        if (first == '"') {
            skipString();
            return;
        }
        if (first == '{' || first == '[') {
            // One counter serves both kinds of bracket, since the parse has already shown that
            // they pair up. For [[1],2] it goes 1, 2, 1, 0 and stops just past the last bracket.
            int depth = 0;
            while (m_at < m_text.size()) {
                const char c = m_text.at(m_at);
                // Strings are stepped over whole, so a bracket inside one, as in ["a]b"], does not
                // change the depth.
                if (c == '"') {
                    skipString();
                    continue;
                }
                ++m_at;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return;
            }
            return;
        }
        // A number, true, false or null.
        while (m_at < m_text.size() && !QByteArrayView(",}] \t\r\n").contains(m_text.at(m_at)))
            ++m_at;
    }

    const QByteArray &m_text;
    qsizetype m_at = 0;
};

QByteArray jsonString(const QString &text)
{
    // Qt does the escaping: the text goes through a one-element array, whose outer brackets are
    // then cut off, so ["a"] becomes "a" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray fileList(const QList<ManifestFile> &files)
{
    if (files.isEmpty())
        return "[]";
    QByteArray list = "[\n";
    for (qsizetype i = 0; i < files.size(); ++i) {
        const ManifestFile &f = files.at(i);
        list += "    {\"path\": " + jsonString(f.path) + ", \"size\": " + QByteArray::number(f.size)
            + ", \"sha256\": \"" + f.sha256.toLatin1() + "\"}";
        list += i + 1 < files.size() ? ",\n" : "\n";
    }
    return list + "  ]";
}

} // namespace

std::optional<QByteArray> withFiles(const QByteArray &manifest, const QList<ManifestFile> &files,
                                    QString *error)
{
    QJsonParseError parseError;
    if (!QJsonDocument::fromJson(manifest, &parseError).isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    MemberScanner scanner(manifest);
    qsizetype closing = 0;
    const QList<MemberScanner::Member> members = scanner.members(&closing);
    // Points into `members`, which is const and outlives each use of the pointer.
    const MemberScanner::Member *listed = nullptr;
    for (const MemberScanner::Member &member : members) {
        if (member.name != u"files")
            continue;
        // With two lists, replacing one would leave the other standing, so the manifest is
        // refused.
        if (listed) {
            if (error)
                *error = QStringLiteral("\"files\" is given twice");
            return std::nullopt;
        }
        listed = &member;
    }
    QByteArray text = manifest;
    if (listed)
        return text.replace(listed->valueBegin, listed->valueEnd - listed->valueBegin,
                            fileList(files));
    // There is no value to insert after, so the list goes right before the closing brace: {} has
    // it at offset 1.
    if (members.isEmpty())
        return text.insert(closing, "\n  \"files\": " + fileList(files) + '\n');
    // Inserting directly after the last value, not at the brace, puts the comma next to that value
    // and leaves the whitespace before the brace as it was.
    return text.insert(members.last().valueEnd, ",\n  \"files\": " + fileList(files));
}

} // namespace orvy::backend::ManifestText
