#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <optional>

namespace orvy {

// The host's command line: --help, --version, --page and --lesson.
class HostCommandLine
{
public:
    HostCommandLine();

    // Whether the arguments ask only for a text (--help, --help-all, --version).
    // Read before any application object exists: the GUI application needs a
    // display, and a text must print in a terminal without one. Options this
    // parser does not know (the GUI's own, such as -platform) are judged later.
    static bool asksForTextOnly(int argc, char *argv[]);

    // Prints the help or the version and exits; needs a QCoreApplication.
    [[noreturn]] void showText();

    // Reads the arguments once the application exists. Returns the exit code
    // when the program should end here (bad option, unknown page, help).
    std::optional<int> read(const QStringList &arguments);

    // The sidebar index of the first page (valid after read() returned nullopt).
    int initialPage() const { return m_initialPage; }
    // The lesson to present at once (--lesson), or empty.
    QString initialLesson() const { return m_initialLesson; }

    static QStringList pages();

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_page;
    QCommandLineOption m_lesson;
    int m_initialPage = 0;
    QString m_initialLesson;
};

} // namespace orvy
