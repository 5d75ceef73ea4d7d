#include "service/endpoint_file.h"

#include "core/json_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>

EndpointFile::EndpointFile(QString path, quint16 port, QByteArray token, QObject *parent)
    : QObject(parent)
    , path_(std::move(path))
    , port_(port)
    , token_(std::move(token))
{
    refresh_.setInterval(60 * 60 * 1000);
    connect(&refresh_, &QTimer::timeout, this, [this] {
        // The old file stays in place when this fails; it only ages.
        QString problem;
        if (!write(&problem))
            qWarning("cannot refresh %s: %s", qPrintable(path_), qPrintable(problem));
    });
    refresh_.start();
}

EndpointFile::~EndpointFile()
{
    remove();
}

bool EndpointFile::write(QString *error)
{
    const QJsonObject o{{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1").arg(port_)},
                        {QStringLiteral("port"), int(port_)},
                        {QStringLiteral("token"), QString::fromLatin1(token_)},
                        {QStringLiteral("pid"), QCoreApplication::applicationPid()}};
    return JsonFile::writeAtomically(path_, QJsonDocument(o),
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner, error);
}

void EndpointFile::remove()
{
    refresh_.stop();
    // Another backend started on the same home since may have written its own
    // address here; that one stays.
    const auto current = JsonFile::read(path_);
    if (current && current->object().value(QStringLiteral("token")).toString().toLatin1() != token_)
        return;
    QFile::remove(path_);
}
