/*
 * Turns a JSON credits file into the list of contributors for one language. creditsFile() picks
 * the path and read() parses the file anew at each call, so an edit shows at the next read.
 */
#include "about/about_contributors.h"

#include "common/configured_text.h"
#include "common/install_layout.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvy::backend {

namespace {

// The credits file is a few lines; anything far bigger is not one.
constexpr qint64 kMaxFileBytes = 64 * 1024;

} // namespace

QString AboutContributors::creditsFile()
{
    const QString chosen = qEnvironmentVariable("ORVY_BACKEND_ABOUT_CREDITS");
    if (!chosen.isEmpty())
        return chosen;
    return InstallLayout::ofRunningProgram().dataFolder() + QStringLiteral("/about-credits.json");
}

QJsonArray AboutContributors::read(const QString &path, const QString &language)
{
    QFile file(path);
    // The size is tested before readAll(), so an oversized file is never loaded; exactly 65536
    // bytes still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    QJsonArray out;
    // Broken JSON gives a null document, whose object and array are empty, so the loop does not
    // run.
    for (const QJsonValue &entry :
         document.object().value(QStringLiteral("contributors")).toArray()) {
        const QJsonObject curated = entry.toObject();
        const QString name
            = ConfiguredText::fromJson(curated.value(QStringLiteral("name"))).in(language);
        if (name.isEmpty())
            continue;
        // toInt() gives 0 for text or a fraction, so 3.5 becomes 0, and qMax() lifts -4 to 0.
        QJsonObject contributor {
            { QStringLiteral("name"), name },
            { QStringLiteral("contributions"),
              qMax(0, curated.value(QStringLiteral("contributions")).toInt()) }
        };
        const QString avatar = curated.value(QStringLiteral("avatarUrl")).toString().trimmed();
        if (!avatar.isEmpty())
            contributor.insert(QStringLiteral("avatarUrl"), avatar);
        out.append(contributor);
    }
    return out;
}

} // namespace orvy::backend
