#pragma once

#include "support/scoped_env.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace orvy {

// A clean place for the client to look for its backend: ORVY_UI_HOME, the
// working directory and the temporary directory (where the debug log goes)
// are fresh folders, the other variables are unset and the client's
// process-wide state is forgotten. Restored by the destructor.
class DiscoveryFixture
{
public:
    DiscoveryFixture();
    ~DiscoveryFixture();

    bool isValid() const;
    // An endpoint file already lying beside the test program would take part
    // in every scan; tests that assume none is found skip when one exists.
    QString strayEndpointFile() const;

    QString home() const { return m_home.path(); }
    QString workingDirectory() const { return m_cwd.path(); }
    QString tempDirectory() const { return m_temp.path(); }

    void setEnv(const char *name, const QByteArray &value);

    // Writes <root>/.ORVY/ui-backend.json with the given content, last
    // modified `age` seconds ago.
    static bool writeEndpoint(const QString &root, const QByteArray &content,
                              qint64 ageSeconds = 0);
    static bool writeEndpoint(const QString &root, const QJsonObject &content,
                              qint64 ageSeconds = 0);

    QStringList debugLogLines() const;

private:
    QTemporaryDir m_home;
    QTemporaryDir m_cwd;
    QTemporaryDir m_temp;
    QString m_previousCwd;
    std::vector<std::unique_ptr<OrvyTest::ScopedEnv>> m_env;
};

} // namespace orvy
