#pragma once

#include "pages/settings/settings_card.h"

#include <QList>
#include <QStringList>

class QLineEdit;

namespace orvy {

class OrvySwitch;
class OrvyText;
class ShareState;

// Sharing: the switch that serves this launcher's models to the room, the
// room name the other computers see, a line saying how it stands, and the
// addresses to type on another computer, as text that can be selected and
// copied. It draws its own state (ShareState), which it is handed; the
// settings record is not involved.
class ShareCard : public SettingsCard
{
    Q_OBJECT
public:
    ShareCard(SettingsState *settings, ShareState *share, QWidget *parent = nullptr);

    OrvySwitch *shareSwitch() const { return m_switch; }
    QLineEdit *nameEdit() const { return m_name; }
    OrvyText *statusText() const { return m_status; }
    OrvyText *noticeText() const { return m_notice; }
    OrvyText *addressTitle() const { return m_addressTitle; }
    const QList<OrvyText *> &addressTexts() const { return m_addresses; }

    void redraw() override;

private:
    void saveName();

    ShareState *m_share;
    OrvySwitch *m_switch;
    QLineEdit *m_name;
    OrvyText *m_status;
    OrvyText *m_notice;
    OrvyText *m_addressTitle;
    QWidget *m_addressBox;
    QList<OrvyText *> m_addresses;
    QStringList m_shownAddresses;
};

} // namespace orvy
