#include "accounts/user_name.h"

#include <QList>

namespace orvy::backend::UserName {

namespace {

// The code points of a text. A surrogate without its partner is kept as it
// is, where QString::toUcs4() would hide it behind U+FFFD.
QList<char32_t> codePoints(const QString &text)
{
    QList<char32_t> out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(QChar::surrogateToUcs4(unit, text.at(i + 1)));
            ++i;
        } else {
            out.append(unit.unicode());
        }
    }
    return out;
}

bool isInvisible(char32_t character)
{
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
        return true;
    default:
        return false;
    }
}

} // namespace

QString displayForm(const QString &typed)
{
    return typed.normalized(QString::NormalizationForm_C);
}

Problem check(const QString &name)
{
    if (name.isEmpty())
        return Problem::Empty;
    const QList<char32_t> characters = codePoints(name);
    // Counted in characters as a reader sees them, so a Chinese name of 20
    // characters fits just like a Latin one.
    if (characters.size() > maxLength)
        return Problem::TooLong;
    for (const char32_t character : characters) {
        if (QChar::isSpace(character))
            return Problem::WhiteSpace;
    }
    for (const char32_t character : characters) {
        if (isInvisible(character))
            return Problem::Invisible;
    }
    return Problem::None;
}

QString key(const QString &name)
{
    // Folding may leave a text that is no longer normalised ("ǰ" folds to a
    // letter and a combining mark), hence the second pass.
    return name.normalized(QString::NormalizationForm_KC)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_KC);
}

QString legacyKey(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace orvy::backend::UserName
