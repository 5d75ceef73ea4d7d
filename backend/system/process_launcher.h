#pragma once

#include "system/opener_run.h"

#include <QString>
#include <QStringList>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

// Starts programs outside the backend: the model host that shows a model in its
// own window, and the desktop's opener for folders and web links. Arguments are
// always handed over as a list, never through a shell.
class ProcessLauncher
{
public:
    // ORVY_BACKEND_MODEL_HOST and ORVY_BACKEND_OPENER replace the two programs
    // (tests record the calls instead of opening windows);
    // ORVY_BACKEND_OPENER_WAIT_MS sets how long an opener's verdict is waited for.
    ProcessLauncher();

    QString modelHost() const { return m_modelHost; }
    // Whether a model window can be shown here; when not, why (in the language given).
    bool canShowModels(const QString &language, QString *why) const;

    // `pid`, when given, receives the started program's process id.
    bool startModelHost(const QStringList &arguments, QString *error, qint64 *pid = nullptr) const;
    // Hands a folder or a link to the desktop's opener and tells whether that
    // worked, without blocking the event loop.
    QCoro::Task<OpenOutcome> open(QString target) const;

private:
    QString m_modelHost;
    QString m_opener;
    std::chrono::milliseconds m_openerPatience;
};

} // namespace orvy::backend
