#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

class ProcessLauncher;

// A model window program started ahead of time, while nobody launches
// anything: it has brought up its toolkit and its web engine and waits for a
// page. A launch hands the page to it instead of starting a program from
// nothing, so the model's first frame comes in about a third of the time; once
// it has its page, the next one is started when the backend has been idle for
// a moment. A waiting program that dies, or one started for another memory
// budget or display size (both are taken at start: the engine's heap limit,
// the toolkit's scale), is simply not used: the launch then starts a program
// of its own, as without this.
//
// The two talk over a local socket that only this user may open: the waiting
// program connects and says "ready"; the page goes as one JSON line
// {"title", "url"}; the program answers "taken" and from then on is an
// ordinary model window. A program whose backend goes away before it has a
// page ends.
class WarmModelHost : public QObject
{
    Q_OBJECT
public:
    // ORVY_BACKEND_MODEL_HOST_WARM_MS sets the idle pause before a program is
    // started ahead (3000 ms by default); "off" starts none.
    explicit WarmModelHost(const ProcessLauncher &launcher, QObject *parent = nullptr);
    ~WarmModelHost() override;

    // What a program is started for: the engine's memory budget and the
    // display size in percent.
    struct Fit
    {
        int memoryMb = 0;
        int uiScale = 100;
        bool operator==(const Fit &) const = default;
    };

    // From now on keeps a program waiting for `fit`, started once the backend
    // has been idle for the pause; a different fit replaces the waiting
    // program.
    void keepReady(Fit fit);
    bool isReady() const { return m_ready != nullptr; }
    bool enabled() const { return m_pause.has_value(); }

    // Hands the page to the waiting program; false when none was ready (or it
    // did not take it in time), and the caller starts a program of its own.
    QCoro::Task<bool> show(QString title, QString url, Fit fit);

Q_SIGNALS:
    void readyChanged(bool ready);

private:
    void start();
    void onConnection();
    void dropReady();
    void forget(QLocalSocket *socket);
    void scheduleStart();

    const ProcessLauncher &m_launcher;
    std::optional<std::chrono::milliseconds> m_pause;
    QLocalServer m_server;
    QTimer m_idle;
    Fit m_fit; // what programs are started for
    Fit m_startedFor; // what the one started or waiting was started for
    qint64 m_startedPid = 0;
    bool m_starting = false;
    int m_failedStarts = 0; // in a row: a program that cannot start is not tried forever
    QPointer<QLocalSocket> m_ready;
};

} // namespace orvy::backend
