#pragma once

#include <QByteArray>
#include <QString>

namespace orvy {

// The backend search's debug log: a line for each place looked at, in the
// temporary folder, where someone helping a user finds it without knowing the
// data folder. That folder is shared by every user of the computer, so the log
// is opened with care: created readable by its owner only (0600), never through
// a symbolic link (O_NOFOLLOW), and only when it is a plain file of this user's.
// When the shared name is taken by anything else, the log is the per-user
// name instead; when that is taken too, nothing is logged. It keeps the last
// kKeptBytes: once it passes that by kSlackBytes it is cut to its newest whole
// lines within kKeptBytes, so the cut happens once in a while, not at each line.
class OrvyDebugLog
{
public:
    static constexpr qint64 kKeptBytes = 1024 * 1024;
    static constexpr qint64 kSlackBytes = 64 * 1024;

    explicit OrvyDebugLog(QString folder);

    QString sharedPath() const; // <folder>/orvy-api-debug.log
    QString personalPath() const; // <folder>/orvy-api-debug-<uid>.log

    // Appends the line (a newline is added). Returns the file written, or an
    // empty string when neither name could be used safely. Failing to log
    // never stops anything, so errors are not reported.
    QString append(const QByteArray &line) const;

private:
    QString m_folder;
};

} // namespace orvy
