/*
 * Reads a time limit from an environment variable and falls back to the caller's value when the
 * text is unusable.
 */
#include "base/environment_seconds.h"

#include <QByteArray>
#include <QtGlobal>

namespace orvy::backend {

std::chrono::seconds secondsFromEnvironment(const char *name, std::chrono::seconds fallback)
{
    const QByteArray text = qgetenv(name);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    // The whole text must be a number: "10s" clears ok and ends in the warning.
    const int seconds = text.toInt(&ok);
    if (ok && seconds > 0 && seconds <= 24 * 3600)
        return std::chrono::seconds(seconds);
    qWarning("%s=%s is not a number of seconds from 1 to 86400; using %lld s", name,
             text.constData(), static_cast<long long>(fallback.count()));
    return fallback;
}

} // namespace orvy::backend
