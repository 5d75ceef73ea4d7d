#include "service/endpoint_file.h"

#include "base/json_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>

namespace orvy::backend {

EndpointFile::EndpointFile(QString path, quint16 port, QByteArray token, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_port(port)
    , m_token(std::move(token))
{
    m_refresh.setInterval(60 * 60 * 1000);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        // The old file stays in place when this fails; it only ages.
        QString problem;
        if (!write(&problem))
            qWarning("cannot refresh %s: %s", qPrintable(m_path), qPrintable(problem));
    });
    m_refresh.start();
}

EndpointFile::~EndpointFile()
{
    remove();
}

bool EndpointFile::write(QString *error)
{
    const QJsonObject o { { QStringLiteral("url"),
                            QStringLiteral("http://127.0.0.1:%1").arg(m_port) },
                          { QStringLiteral("port"), int(m_port) },
                          { QStringLiteral("token"), QString::fromLatin1(m_token) },
                          { QStringLiteral("pid"), QCoreApplication::applicationPid() } };
    return JsonFile::writeAtomically(m_path, QJsonDocument(o),
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner, error);
}

void EndpointFile::remove()
{
    m_refresh.stop();
    // Another backend started on the same home since may have written its own
    // address here; that one stays.
    const auto current = JsonFile::read(m_path);
    if (current
        && current->object().value(QStringLiteral("token")).toString().toLatin1() != m_token)
        return;
    QFile::remove(m_path);
}

} // namespace orvy::backend
