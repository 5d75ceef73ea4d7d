#include "system/process_launcher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

ProcessLauncher::ProcessLauncher()
{
    modelHost_ = qEnvironmentVariable("ORVY_BACKEND_MODEL_HOST");
    if (modelHost_.isEmpty())
        modelHost_ = QCoreApplication::applicationDirPath() + QStringLiteral("/orvy-model-host");
    opener_ = qEnvironmentVariable("ORVY_BACKEND_OPENER");
    if (opener_.isEmpty())
        opener_ = QStringLiteral("xdg-open");
}

bool ProcessLauncher::canShowModels(const QString &language, QString *why) const
{
    const bool en = language == u"en";
    const QFileInfo host(modelHost_);
    if (!host.isFile() || !host.isExecutable()) {
        *why = en ? QStringLiteral("The model window program is missing: %1").arg(modelHost_)
                  : QStringLiteral("缺少模型窗口程序：%1").arg(modelHost_);
        return false;
    }
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                         || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!display) {
        *why = en ? QStringLiteral("No display is available to show a model window")
                  : QStringLiteral("没有可用的显示器，无法打开模型窗口");
        return false;
    }
    return true;
}

bool ProcessLauncher::startModelHost(const QStringList &arguments, QString *error) const
{
    if (!QProcess::startDetached(modelHost_, arguments)) {
        *error = modelHost_;
        return false;
    }
    return true;
}

bool ProcessLauncher::open(const QString &target, QString *error) const
{
    const QString program = QStandardPaths::findExecutable(opener_).isEmpty() ? opener_
                                                                               : QStandardPaths::findExecutable(opener_);
    if (!QProcess::startDetached(program, {target})) {
        *error = opener_;
        return false;
    }
    return true;
}
