#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

class OrvyApi;

// Asks the teacher for the PIN. The gate decides when to ask and what a PIN
// does; the prompt only draws the question (the shell supplies a dialog, a
// test answers by itself).
class TeacherPinPrompt
{
public:
    // Tries a PIN: nothing when it opened the lock, else why not, in words to
    // show beside the field (a wrong PIN, too many wrong PINs).
    using Check = std::function<QCoro::Task<std::optional<QString>>(QString pin)>;

    virtual ~TeacherPinPrompt() = default;
    // Shows `reason` and asks until `check` takes a PIN (true) or the teacher
    // gives up (false). The prompt may be destroyed while it asks, so the
    // returned task must not rely on it.
    virtual QCoro::Task<bool> ask(QString reason, Check check) = 0;
};

// The one place where a request that met the teacher lock turns into a
// question for the PIN: the backend client hands every refusal here; the
// gate asks through its prompt, unlocks with what the teacher types, and
// tells the client whether to send the request again. Every locked action of
// every page goes through it, so none of them asks by itself. Refusals that
// come while the question is open wait for its answer instead of asking again.
class TeacherGate : public QObject
{
    Q_OBJECT
public:
    explicit TeacherGate(OrvyApi &api, QObject *parent = nullptr);
    ~TeacherGate() override;

    // The prompt in force; none: a refusal stays a refusal.
    void setPrompt(std::unique_ptr<TeacherPinPrompt> prompt);
    bool isAsking() const { return m_asking; }

    // What the client calls on a refusal: true when the lock is open now. A
    // gate that is gone answers false.
    static QCoro::Task<bool> open(QPointer<TeacherGate> gate, QString reason);

    // Unlocks with `pin`: nothing on success, else why not, in words.
    QCoro::Task<std::optional<QString>> tryPin(QString pin);

Q_SIGNALS:
    // The unlock this launcher holds has changed (made, or given up).
    void unlockChanged();
    void answered(bool unlocked);

private:
    QCoro::Task<bool> ask(QString reason);
    static QCoro::Task<std::optional<QString>> tryPinOn(QPointer<TeacherGate> gate, QString pin);

    OrvyApi &m_api;
    std::unique_ptr<TeacherPinPrompt> m_prompt;
    bool m_asking = false;
};

} // namespace orvy
