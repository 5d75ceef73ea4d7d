#pragma once

#include "core/api/lesson_records.h"
#include "core/pages/page_state.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The teacher PIN controls of the settings page: whether a PIN is set and
// whether this launcher holds an unlock, and setting, changing, removing the
// PIN. Removing is a locked action: the teacher gate asks for the PIN first.
class TeacherPinState : public PageState
{
    Q_OBJECT
public:
    explicit TeacherPinState(ShellController *controller, QObject *parent = nullptr);

    // None until the backend has answered.
    const std::optional<TeacherStatus> &status() const { return m_status; }
    bool pinSet() const { return m_status && m_status->pinSet; }
    bool unlockedHere() const;
    bool busy() const { return m_busy; }
    // The line that says how things stand, in words.
    QString statusText() const;
    // The complaint about the entered PINs, shown under the fields.
    const std::optional<QString> &fieldError() const { return m_fieldError; }

    // Reads the state (not waited for) and follows the unlocks from now on.
    void open();
    QCoro::Task<> refresh();
    // Sets the PIN, or changes it: then `currentPin` is the one in force.
    // True when the backend took it.
    QCoro::Task<bool> setPin(QString pin, QString currentPin);
    QCoro::Task<> removePin();
    // Gives up this launcher's unlock at once (the room is locked again).
    void lockNow();

    static bool isWellFormedPin(const QString &pin);

private:
    std::optional<TeacherStatus> m_status;
    std::optional<QString> m_fieldError;
    bool m_busy = false;
};

} // namespace orvy
