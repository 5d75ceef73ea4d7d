#pragma once

#include "core/api/records.h"

#include <QWidget>

#include <optional>

class QProgressBar;
class QPushButton;

namespace orvy {

class OrvyText;

// The top of the account page: the avatar, the name (or "not signed in"),
// the points and streak (or a hint to sign in), the logout button and, for a
// signed-in user, the sign-in cycle with its bar and the daily sign-in button.
class UserHeaderCard : public QWidget
{
    Q_OBJECT
public:
    explicit UserHeaderCard(QWidget *parent = nullptr);

    void setUser(const std::optional<UserRecord> &user);

    OrvyText *nameText() const { return m_name; }
    OrvyText *detailText() const { return m_detail; }
    QPushButton *logoutButton() const { return m_logout; }
    QWidget *cycleRow() const { return m_cycleRow; }
    OrvyText *cycleText() const { return m_cycle; }
    QProgressBar *cycleBar() const { return m_bar; }
    OrvyText *rewardText() const { return m_reward; }
    QPushButton *signinButton() const { return m_signin; }

Q_SIGNALS:
    void logoutClicked();
    void signinClicked();

private:
    OrvyText *m_name;
    OrvyText *m_detail;
    QPushButton *m_logout;
    QWidget *m_cycleRow;
    OrvyText *m_cycle;
    QProgressBar *m_bar;
    OrvyText *m_reward;
    QPushButton *m_signin;
};

} // namespace orvy
