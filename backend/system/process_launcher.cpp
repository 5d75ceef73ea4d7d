/*
 * Finds the model host and the desktop's opener once, at construction, and starts them on request.
 * The model host is started detached and not followed any further, while an opener goes through
 * runOpener(), which waits for its outcome. canShowModels() is a separate check that
 * startModelHost() does not make itself, so callers ask it first to get a readable reason.
 */
#include "system/process_launcher.h"

#include "common/install_layout.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace orvy::backend {

ProcessLauncher::ProcessLauncher()
{
    m_modelHost = qEnvironmentVariable("ORVY_BACKEND_MODEL_HOST");
    if (m_modelHost.isEmpty())
        m_modelHost
            = InstallLayout::ofRunningProgram().helperFolder() + QStringLiteral("/orvy-model-host");
    m_opener = qEnvironmentVariable("ORVY_BACKEND_OPENER");
    if (m_opener.isEmpty())
        m_opener = QStringLiteral("xdg-open");
    // xdg-open answers within a second when it can hand the target on; a few
    // seconds cover a slow desktop without keeping the user waiting long.
    bool valid = false;
    // Unset, unreadable or negative values give 3000 ms; 0 is accepted as it is.
    const int patience = qEnvironmentVariableIntValue("ORVY_BACKEND_OPENER_WAIT_MS", &valid);
    m_openerPatience = std::chrono::milliseconds(valid && patience >= 0 ? patience : 3000);
}

bool ProcessLauncher::canShowModels(const QString &language, QString *why) const
{
    const bool en = language == u"en";
    const QFileInfo host(m_modelHost);
    if (!host.isFile() || !host.isExecutable()) {
        *why = en ? QStringLiteral("The model window program is missing: %1").arg(m_modelHost)
                  : QStringLiteral("缺少模型窗口程序：%1").arg(m_modelHost);
        return false;
    }
    // One of the three is enough; QT_QPA_PLATFORM counts because it can choose a Qt platform that
    // needs no display server.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!display) {
        *why = en ? QStringLiteral("No display is available to show a model window")
                  : QStringLiteral("没有可用的显示器，无法打开模型窗口");
        return false;
    }
    return true;
}

bool ProcessLauncher::startModelHost(const QStringList &arguments, QString *error,
                                     qint64 *pid) const
{
    if (!QProcess::startDetached(m_modelHost, arguments, QString(), pid)) {
        *error = m_modelHost;
        return false;
    }
    return true;
}

QCoro::Task<OpenOutcome> ProcessLauncher::open(QString target) const
{
    // If the search finds nothing, the configured name goes on unchanged, so the outcome can still
    // name the program.
    const QString found = QStandardPaths::findExecutable(m_opener);
    return runOpener(found.isEmpty() ? m_opener : found, { target }, m_openerPatience);
}

} // namespace orvy::backend
