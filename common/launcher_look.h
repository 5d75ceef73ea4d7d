#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvy {

// What the launcher remembers of the user's last choices of look, in a small
// file of its own beside the backend's data (<home>/.ORVY/launcher-look.json),
// written whenever the backend's settings are applied. It serves the moments
// when the backend cannot be asked: before the application object exists (the
// display size must be set then) and while the backend is down (its card
// speaks the user's language in the user's theme).
struct LauncherLook
{
    // Each as the backend stores it; empty when nothing is remembered.
    QString language;
    QString theme;
    QString contrast;
    // The display size in percent; one of kScales.
    int uiScale = 100;

    static constexpr int kScales[] = { 100, 125, 150, 175, 200 };
    static bool isScale(int percent);

    bool operator==(const LauncherLook &) const = default;

    // The file in the home the backend beside the program keeps (common/home_rule.h);
    // the first needs QCoreApplication, the second is given the program's folder.
    static QString defaultFile();
    static QString fileFor(const QString &programFolder);
    // What `file` holds; members it lacks or holds wrongly keep their defaults.
    static LauncherLook read(const QString &file);
    // Writes atomically; false (and why) when it could not.
    bool write(const QString &file, QString *error = nullptr) const;

    // Qt's scale factor for a display size: 150 gives "1.5".
    static QByteArray scaleFactorText(int percent);
    // The display size a scale factor stands for, to the nearest percent;
    // none for a text that is not a positive number.
    static std::optional<int> percentOf(const QByteArray &scaleFactor);
};

} // namespace orvy
