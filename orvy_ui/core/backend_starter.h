#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// Starts the local backend when the launcher is opened on its own and finds
// none, and ends it again when the launcher ends. The backend keeps its home
// by the usual rule (ORVY_UI_HOME, else the folder that holds the programs) and
// announces itself in that home's endpoint file, which is what is waited for.
class BackendStarter : public QObject
{
    Q_OBJECT
public:
    // `program`: the backend's executable, normally beside the launcher's own.
    explicit BackendStarter(QString program, QObject *parent = nullptr);
    // Ends a backend this object started (it removes its endpoint file itself).
    ~BackendStarter() override;

    QString program() const { return m_program; }
    // Where the started backend will announce itself.
    QString endpointFile() const;
    // Whether a backend this object started is running now.
    bool isRunning() const;
    qint64 processId() const;

    // Whether a start is called for: nobody named an address in the environment
    // (whoever did meant that one), no backend of ours is running, and nothing
    // accepts a connection at `baseUrl`.
    QCoro::Task<bool> isNeeded(QString baseUrl);

    // Starts the program and waits until it has written its endpoint file.
    // Returns nothing on success, else what went wrong, in the program's words
    // where it said anything.
    QCoro::Task<std::optional<QString>> start();

    // How long start() waits for the endpoint file (tests shorten it).
    void setStartLimit(std::chrono::milliseconds limit) { m_startLimit = limit; }

private:
    void launch();
    bool endpointIsOurs() const;
    bool endedForHomeInUse() const;
    void keepErrorOutput();
    QString endedText() const;
    void stop();

    QString m_program;
    QProcess m_process;
    QByteArray m_errorTail; // the last of what the backend wrote to stderr
    std::chrono::milliseconds m_startLimit = std::chrono::seconds(20);
};

} // namespace orvy
