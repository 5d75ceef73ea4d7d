#pragma once

#include "pages/settings/settings_card.h"

class QPushButton;

namespace orvy {

class LabelledField;
class OrvyText;
class ShellController;
class TeacherPinState;

// Teacher PIN: how the lock stands, the new PIN (and the current one, once a
// PIN is set) with set or change, remove, and locking this launcher again.
class TeacherCard : public SettingsCard
{
    Q_OBJECT
public:
    TeacherCard(SettingsState *state, ShellController *controller, QWidget *parent = nullptr);

    TeacherPinState *pinState() const { return m_pinState; }
    OrvyText *statusText() const { return m_status; }
    OrvyText *noticeText() const { return m_notice; }
    LabelledField *newPinField() const { return m_newPin; }
    LabelledField *currentPinField() const { return m_currentPin; }
    QPushButton *setButton() const { return m_set; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *lockButton() const { return m_lock; }

    void redraw() override;

private:
    void submit();
    void drawPinState();

    TeacherPinState *m_pinState;
    OrvyText *m_status;
    OrvyText *m_notice;
    LabelledField *m_newPin;
    LabelledField *m_currentPin;
    QPushButton *m_set;
    QPushButton *m_remove;
    QPushButton *m_lock;
};

} // namespace orvy
