#include "discovery_fixture.h"

#include "core/api/api_client.h"
#include "core/api/api_client_test_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace orvy {

DiscoveryFixture::DiscoveryFixture()
    : m_previousCwd(QDir::currentPath())
{
    // The folders above are made before TMPDIR moves, so they stay where they were.
    setEnv("TMPDIR", m_temp.path().toUtf8());
    setEnv("ORVY_UI_HOME", m_home.path().toUtf8());
    m_env.push_back(std::make_unique<OrvyTest::ScopedEnv>("ORVY_UI_BASE_URL", std::nullopt));
    m_env.push_back(std::make_unique<OrvyTest::ScopedEnv>("ORVY_UI_PORT", std::nullopt));
    m_env.push_back(std::make_unique<OrvyTest::ScopedEnv>("ORVY_UI_TOKEN", std::nullopt));
    QDir::setCurrent(m_cwd.path());
    OrvyApi::resetProcessState();
}

DiscoveryFixture::~DiscoveryFixture()
{
    QDir::setCurrent(m_previousCwd);
    OrvyApi::resetProcessState();
    while (!m_env.empty())
        m_env.pop_back(); // restored in the reverse order they were set
}

bool DiscoveryFixture::isValid() const
{
    return m_home.isValid() && m_cwd.isValid() && m_temp.isValid();
}

QString DiscoveryFixture::strayEndpointFile() const
{
    for (const QString &root : OrvyApiTestAccess::candidateRoots()) {
        const QString file = root + QStringLiteral("/.ORVY/ui-backend.json");
        if (QFileInfo::exists(file) && root != home() && root != QDir::currentPath())
            return file;
    }
    return {};
}

void DiscoveryFixture::setEnv(const char *name, const QByteArray &value)
{
    m_env.push_back(std::make_unique<OrvyTest::ScopedEnv>(name, value));
}

bool DiscoveryFixture::writeEndpoint(const QString &root, const QByteArray &content,
                                     qint64 ageSeconds)
{
    if (!QDir(root).mkpath(QStringLiteral(".ORVY")))
        return false;
    QFile file(root + QStringLiteral("/.ORVY/ui-backend.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(content);
    // Flushed first, or the write at close would move the time again.
    if (!file.flush())
        return false;
    return file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                            QFileDevice::FileModificationTime);
}

bool DiscoveryFixture::writeEndpoint(const QString &root, const QJsonObject &content,
                                     qint64 ageSeconds)
{
    return writeEndpoint(root, QJsonDocument(content).toJson(QJsonDocument::Compact), ageSeconds);
}

QStringList DiscoveryFixture::debugLogLines() const
{
    QFile log(m_temp.path() + QStringLiteral("/orvy-api-debug.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace orvy
