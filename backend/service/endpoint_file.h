#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace orvy::backend {

// .ORVY/ui-backend.json: how the launcher finds us ("url", "port", "token").
// Readable by the owner only, rewritten every hour because the launcher ignores a
// file a day old, and removed when the backend ends cleanly.
class EndpointFile : public QObject
{
    Q_OBJECT
public:
    EndpointFile(QString path, quint16 port, QByteArray token, QObject *parent = nullptr);
    ~EndpointFile() override;

    // False when the file could not be written whole; error says why.
    bool write(QString *error = nullptr);
    void remove();
    QString path() const { return m_path; }

private:
    QString m_path;
    quint16 m_port;
    QByteArray m_token;
    QTimer m_refresh;
};

} // namespace orvy::backend
