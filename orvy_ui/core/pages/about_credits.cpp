/*
 * Turns a small JSON file into three configured texts: load() checks and parses the file at a
 * path, such as the one defaultPath() builds, and fromJson() picks out the keys.
 */
#include "core/pages/about_credits.h"

#include "common/install_layout.h"

#include <QFile>
#include <QJsonDocument>

namespace orvy {

namespace {

// The credits file is a few lines; anything far bigger is not one.
constexpr qint64 kMaxFileBytes = 64 * 1024;

} // namespace

AboutCredits AboutCredits::fromJson(const QJsonObject &json)
{
    AboutCredits credits;
    // A key that is absent arrives as an undefined JSON value.
    credits.geographyCredit
        = ConfiguredText::fromJson(json.value(QStringLiteral("geographyCredit")));
    credits.gitCredit = ConfiguredText::fromJson(json.value(QStringLiteral("gitCredit")));
    credits.gitServiceHandle
        = ConfiguredText::fromJson(json.value(QStringLiteral("gitServiceHandle")));
    return credits;
}

AboutCredits AboutCredits::load(const QString &path)
{
    QFile file(path);
    // The size is checked before readAll(), so an oversized file is never loaded; exactly 65536
    // bytes still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Text that does not parse gives a null document, which is no object either.
    return document.isObject() ? fromJson(document.object()) : AboutCredits {};
}

QString AboutCredits::defaultPath()
{
    return InstallLayout::ofRunningProgram().dataFolder() + u'/' + QString::fromLatin1(kFileName);
}

} // namespace orvy
