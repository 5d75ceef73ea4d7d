// Stands in for orvy-model-host in the warm-host tests: it shows no window but
// speaks the same protocol, and writes what happened to it, one line each, to
// $ORVY_UI_HOME/model-host.txt:
//   cold <url> <pid>      started with a page of its own
//   ready <scale> <pid>   started ahead (--wait-for-page) at that display
//                         size (--ui-scale, "-" without), now waiting
//   page <url> <pid>      handed a page while waiting
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

namespace {

void note(const QString &line)
{
    QFile record(qEnvironmentVariable("ORVY_UI_HOME") + QStringLiteral("/model-host.txt"));
    if (record.open(QIODevice::Append))
        record.write(
            QStringLiteral("%1 %2\n").arg(line).arg(QCoreApplication::applicationPid()).toUtf8());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption wait(QStringLiteral("wait-for-page"), QString(),
                                  QStringLiteral("server"));
    for (const char *name :
         { "title", "fps", "memory-mb", "lang", "model-root", "ui-scale", "present-on" })
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("v")));
    parser.addOption(wait);
    parser.addPositionalArgument(QStringLiteral("url"), QString());
    parser.process(app);
    if (!parser.isSet(wait)) {
        note(QStringLiteral("cold ") + parser.positionalArguments().value(0));
        return 0;
    }
    QLocalSocket socket;
    socket.connectToServer(parser.value(wait));
    if (!socket.waitForConnected(5000))
        return 1;
    socket.write("ready\n");
    socket.flush();
    const QString scale = QString::fromLatin1("ui-scale");
    note(QStringLiteral("ready ")
         + (parser.isSet(scale) ? parser.value(scale) : QStringLiteral("-")));
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(30000))
            return 0; // the backend no longer wants us
    }
    const QJsonObject page = QJsonDocument::fromJson(socket.readLine()).object();
    note(QStringLiteral("page ") + page.value(QStringLiteral("url")).toString());
    socket.write("taken\n");
    socket.flush();
    socket.waitForBytesWritten(5000);
    return 0;
}
