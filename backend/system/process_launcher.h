#pragma once

#include <QString>
#include <QStringList>

namespace orvy::backend {

// Starts programs outside the backend: the model host that shows a model in its
// own window, and the desktop's opener for folders and web links. Arguments are
// always handed over as a list, never through a shell.
class ProcessLauncher
{
public:
    // ORVY_BACKEND_MODEL_HOST and ORVY_BACKEND_OPENER replace the two programs
    // (tests record the calls instead of opening windows).
    ProcessLauncher();

    QString modelHost() const { return m_modelHost; }
    // Whether a model window can be shown here; when not, why (in the language given).
    bool canShowModels(const QString &language, QString *why) const;

    bool startModelHost(const QStringList &arguments, QString *error) const;
    bool open(const QString &target, QString *error) const;

private:
    QString m_modelHost;
    QString m_opener;
};

} // namespace orvy::backend
