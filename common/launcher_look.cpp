/*
 * Stores the look as one JSON object, reads it back, and converts between display percentages and
 * scale factors. Reading never reports failure: each member is checked on its own and a bad one is
 * passed over. Writing replaces the whole file and does report failure.
 */
#include "common/launcher_look.h"

#include "common/home_rule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace orvy {

namespace {

QString textMember(const QJsonObject &json, const char *name)
{
    // A missing member is not a string either, so it also gives the empty text.
    const QJsonValue value = json.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}

} // namespace

bool LauncherLook::isScale(int percent)
{
    for (const int scale : kScales) {
        if (scale == percent)
            return true;
    }
    return false;
}

QString LauncherLook::defaultFile()
{
    return fileFor(InstallLayout::ofRunningProgram().programFolder());
}

QString LauncherLook::fileFor(const QString &programFolder)
{
    return HomeRule::rootFor(InstallLayout(programFolder))
        + QStringLiteral("/.ORVY/launcher-look.json");
}

LauncherLook LauncherLook::read(const QString &file)
{
    LauncherLook look;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return look;
    // Small by nature; anything large is not ours.
    const QJsonObject json = QJsonDocument::fromJson(in.read(64 * 1024)).object();
    // A malformed or cut-off file parses to an empty object, so the texts end up empty and uiScale
    // stays at 100.
    look.language = textMember(json, "language");
    look.theme = textMember(json, "theme");
    look.contrast = textMember(json, "contrast");
    const QJsonValue scale = json.value(QStringLiteral("uiScale"));
    // 125 passes; 130 is not in kScales and 125.5 is not whole, so both leave 100.
    if (scale.isDouble() && isScale(scale.toInt()) && scale.toDouble() == scale.toInt())
        look.uiScale = scale.toInt();
    return look;
}

bool LauncherLook::write(const QString &file, QString *error) const
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QJsonObject json { { QStringLiteral("language"), language },
                             { QStringLiteral("theme"), theme },
                             { QStringLiteral("contrast"), contrast },
                             { QStringLiteral("uiScale"), uiScale } };
    QSaveFile out(file);
    // The old file stays in place until commit() succeeds, so a failure at any step leaves it
    // whole.
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(json).toJson()) < 0
        || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

QByteArray LauncherLook::scaleFactorText(int percent)
{
    // The 'g' format drops trailing zeros: 125 gives "1.25" and 200 gives "2".
    return QByteArray::number(percent / 100.0, 'g', 4);
}

std::optional<int> LauncherLook::percentOf(const QByteArray &scaleFactor)
{
    bool ok = false;
    const double factor = scaleFactor.trimmed().toDouble(&ok);
    // Written as a negated comparison so that NaN is refused along with zero and negatives.
    if (!ok || !(factor > 0))
        return std::nullopt;
    // Truncating would turn 1.15 into 114. The result need not be one of kScales: 1.1 gives 110.
    return int(std::lround(factor * 100));
}

} // namespace orvy
