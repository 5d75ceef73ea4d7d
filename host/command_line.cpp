/*
 * Parses the arguments at two moments with the same set of options. Before any application object
 * exists, a temporary instance only checks for a text request, and a second instance prints that
 * text later. Otherwise one instance parses the application's arguments strictly, turns the page
 * name into an index and keeps it with the lesson id for the getters.
 */
#include "command_line.h"

#include "host_api/page_names.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

namespace orvy {

QStringList HostCommandLine::pages()
{
    return orvyPageNames();
}

HostCommandLine::HostCommandLine()
    : m_page(QStringLiteral("page"),
             QStringLiteral("Page shown first: %1.").arg(pages().join(u'|')),
             QStringLiteral("page"), QStringLiteral("home"))
    , m_lesson(QStringLiteral("lesson"),
               QStringLiteral("Present this lesson at once, full screen (its id, as the lessons "
                              "page and GET /api/lessons show it)."),
               QStringLiteral("id"))
{
    m_parser.setApplicationDescription(
        QStringLiteral("Brisvel ORVY — astronomy teaching models launcher"));
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    m_parser.addOption(m_page);
    m_parser.addOption(m_lesson);
}

bool HostCommandLine::asksForTextOnly(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    HostCommandLine commandLine;
    // An unknown option does not stop the parse; the rest is still read.
    commandLine.m_parser.parse(arguments);
    const QCommandLineParser &parser = commandLine.m_parser;
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))
        || parser.isSet(QStringLiteral("version"));
}

void HostCommandLine::showText()
{
    m_parser.parse(QCoreApplication::arguments());
    // Both show calls end the process, so --help given together with --version prints the help.
    if (m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all")))
        m_parser.showHelp(0);
    m_parser.showVersion();
}

std::optional<int> HostCommandLine::read(const QStringList &arguments)
{
    if (!m_parser.parse(arguments)) {
        std::fprintf(stderr, "ORVY_UI: %s\n", qPrintable(m_parser.errorText()));
        return 2;
    }
    // The index is the name's place in `pages()`, so the order of that list matters; an unknown
    // name gives -1. Without --page the default "home" is looked up.
    m_initialPage = int(pages().indexOf(m_parser.value(m_page)));
    if (m_initialPage < 0) {
        std::fprintf(stderr, "ORVY_UI: unknown page '%s'; expected one of %s\n",
                     qPrintable(m_parser.value(m_page)), qPrintable(pages().join(u'|')));
        return 2;
    }
    // Comes after the page check, so an unknown --page still ends with 2 when a lesson is given.
    if (m_parser.isSet(m_lesson)) {
        // Anchored, so the whole value must match: 31 or 33 digits fail, and so does an uppercase
        // A.
        static const QRegularExpression lessonId(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}")));
        m_initialLesson = m_parser.value(m_lesson);
        if (!lessonId.match(m_initialLesson).hasMatch()) {
            std::fprintf(stderr, "ORVY_UI: '%s' is not a lesson id (32 hex digits)\n",
                         qPrintable(m_initialLesson));
            return 2;
        }
        // A lesson is presented from the lessons page, whatever --page says.
        m_initialPage = kLessonsPage;
    }
    return std::nullopt;
}

} // namespace orvy
