#pragma once

#include "core/pages/user_state.h"
#include "pages/common/page_view.h"

#include <QWidget>

class QStackedLayout;

namespace orvy {

class AuthCard;
class FortuneCard;
class OrvySpinner;
class OrvyText;
class PageScrollArea;
class PickCard;
class ThemeCard;
class UserHeaderCard;

// The account page: the header with the daily sign-in, the login and
// registration card while nobody is signed in, the fortune and pick cards,
// the theme colours, and a failed load's text at the bottom. It owns its
// state, draws it and hands every click and edit to it; the state's notices
// appear as transient notices over the page. Destroying the view is the page
// closing.
class UserPage : public QWidget, public PageView
{
    Q_OBJECT
public:
    explicit UserPage(ShellController *controller, QWidget *parent = nullptr);
    ~UserPage() override;

    UserState *state() const { return m_state; }
    OrvySpinner *loadingSpinner() const { return m_spinner; }
    PageScrollArea *scrollArea() const { return m_scroll; }
    UserHeaderCard *header() const { return m_header; }
    AuthCard *authCard() const { return m_auth; }
    FortuneCard *fortuneCard() const { return m_fortune; }
    PickCard *pickCard() const { return m_pick; }
    ThemeCard *themeCard() const { return m_theme; }
    OrvyText *loadErrorText() const { return m_loadError; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();
    void showToast(const QString &text, OrvyOutcome outcome);

    UserState *m_state;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    OrvySpinner *m_spinner;
    PageScrollArea *m_scroll;
    UserHeaderCard *m_header;
    AuthCard *m_auth;
    FortuneCard *m_fortune;
    PickCard *m_pick;
    ThemeCard *m_theme;
    OrvyText *m_loadError;
};

} // namespace orvy
