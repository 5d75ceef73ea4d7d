#include "system/opener_run.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <qcoro/qcoroprocess.h>

namespace orvy::backend {

namespace {

// Enough of stderr to say what went wrong; openers print one line or two.
constexpr qint64 kOutputTail = 600;

QString tailOf(QFile &file)
{
    file.seek(qMax<qint64>(0, file.size() - kOutputTail));
    return QString::fromLocal8Bit(file.readAll()).simplified();
}

} // namespace

QString OpenOutcome::reason(const QString &language) const
{
    const bool en = language == u"en";
    QString text;
    switch (kind) {
    case Kind::Opened:
        return {};
    case Kind::NotStarted:
        text = en ? QStringLiteral("%1 could not be started").arg(program)
                  : QStringLiteral("无法运行 %1").arg(program);
        break;
    case Kind::Failed:
        text = exitCode < 0
            ? (en ? QStringLiteral("%1 crashed").arg(program)
                  : QStringLiteral("%1 异常退出").arg(program))
            : (en ? QStringLiteral("%1 ended with status %2").arg(program).arg(exitCode)
                  : QStringLiteral("%1 以状态 %2 结束").arg(program).arg(exitCode));
        break;
    }
    if (!output.isEmpty())
        text += (en ? QStringLiteral(" (%1)") : QStringLiteral("（%1）")).arg(output);
    return text;
}

QCoro::Task<OpenOutcome> runOpener(QString program, QStringList arguments,
                                   std::chrono::milliseconds patience)
{
    OpenOutcome outcome;
    outcome.program = program;
    // Awaiting the start hears only of success, so a program that cannot run
    // is told apart before; the start itself is awaited no longer than the verdict.
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable()) {
        outcome.kind = OpenOutcome::Kind::NotStarted;
        outcome.output
            = file.exists() ? QStringLiteral("not executable") : QStringLiteral("no such program");
        co_return outcome;
    }

    // Its stderr goes to a file, not a pipe: whatever the opener leaves running
    // (a file manager, a browser) may keep writing there long after we stop
    // listening, and a pipe with no reader would kill it.
    QTemporaryFile errors;
    if (!errors.open()) {
        outcome.kind = OpenOutcome::Kind::NotStarted;
        outcome.output = errors.errorString();
        co_return outcome;
    }
    // Owned by the event loop from here on: if it outlives the wait it must not
    // be destroyed, which would kill it.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(errors.fileName());

    const bool started = co_await qCoro(process).start(QIODevice::ReadOnly, patience);
    if (!started && process->state() == QProcess::NotRunning) {
        outcome.kind = OpenOutcome::Kind::NotStarted;
        outcome.output = process->errorString();
        process->deleteLater();
        co_return outcome;
    }
    const bool finished = co_await qCoro(process).waitForFinished(patience);
    if (!finished) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return outcome;
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        outcome.kind = OpenOutcome::Kind::Failed;
        outcome.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        outcome.output = tailOf(errors);
    }
    process->deleteLater();
    co_return outcome;
}

} // namespace orvy::backend
