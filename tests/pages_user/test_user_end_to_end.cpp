// The account page on the real backend: a new user registers with the
// captcha answered, is logged in, signs in once for 10 points, is told the
// second time that today is done, is refused a colour too dear for them,
// takes the free blue, and finds it again after logging out and in. Signing
// in from the keyboard leaves the focus on the page's heading, so the next
// Enter does nothing.
#include "../backend_accounts/captcha_answer.h"

#include "accessibility/install_accessibility.h"
#include "core/api/api_client.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "pages/common/labelled_field.h"
#include "pages/user/auth_card.h"
#include "pages/user/color_swatch.h"
#include "pages/user/theme_card.h"
#include "pages/user/user_header_card.h"
#include "pages/user/user_page.h"
#include "support/backend_process.h"
#include "support/scoped_env.h"
#include "support/task_runner.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_toast.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

QString toastOf(QWidget *page)
{
    OrvyToast *toast = OrvyToast::current(page);
    return toast ? toast->text() : QString();
}

} // namespace

class TestUserEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Enter on buttons, as in the application.
    void initTestCase() { installAccessibility(); }

    void registerSignInAndBuyColours()
    {
        I18n::setLanguage(QStringLiteral("en"));
        OrvyColors::setDark(true);
        OrvyPalette::setAccent(QColor::fromRgba(OrvyPalette::kDefaultAccent));
        BackendProcess backend;
        QVERIFY2(backend.start(), backend.output().constData());
        ScopedEnv baseUrl("ORVY_UI_BASE_URL", backend.baseUrl().toUtf8());
        ScopedEnv token("ORVY_UI_TOKEN", backend.token());
        ScopedEnv port("ORVY_UI_PORT", std::nullopt);
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        OrvyApi::resetProcessState();
        ShellController controller;

        auto view = std::make_unique<UserPage>(&controller);
        view->resize(1000, 1400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        UserState *state = view->state();
        // A fresh home knows nobody: the login card, no error.
        QTRY_VERIFY(!state->account().loading());
        QVERIFY(!state->account().signedIn());
        QVERIFY(!state->account().loadError());
        AuthCard *auth = view->authCard();
        QVERIFY(auth->isVisible());

        // Registration with the backend's own question answered.
        QTest::mouseClick(auth->switchButton(), Qt::LeftButton);
        QTRY_VERIFY(state->account().captcha());
        const int answer = solveCaptcha(auth->captchaText()->text());
        QVERIFY2(answer != -1, qPrintable(auth->captchaText()->text()));
        QTest::keyClicks(auth->usernameField()->edit(), "stella");
        QTest::keyClicks(auth->passwordField()->edit(), "orbit and tilt");
        QTest::keyClicks(auth->answerField()->edit(), QString::number(answer));
        QTest::keyClick(auth->answerField()->edit(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(state->account().signedIn(), 30000);
        QCOMPARE(toastOf(view.get()), T("user.registerSuccess"));
        QVERIFY(OrvyApi::userToken());
        UserHeaderCard *header = view->header();
        QCOMPARE(header->nameText()->text(), QString("stella"));
        QCOMPARE(state->account().user()->points, 0);

        // The first sign-in of the day pays 10.
        QTest::mouseClick(header->signinButton(), Qt::LeftButton);
        QTRY_COMPARE(toastOf(view.get()), QString("Signed in +10 Points"));
        QCOMPARE(state->account().user()->points, 10);
        QVERIFY(state->account().user()->todaySigned);
        QVERIFY(!header->signinButton()->isEnabled());
        // The button is off now; a second request all the same is told so.
        QVERIFY(OrvyTest::runTask(state->account().signin()).succeeded());
        QCOMPARE(toastOf(view.get()), T("user.alreadySigned"));
        QCOMPARE(state->account().user()->points, 10);

        // Red costs 50: the lock is only a hint, the backend refuses.
        ThemeCard *theme = view->themeCard();
        ColorSwatch *red = theme->presetSwatches()[1];
        QVERIFY(!red->isAffordable());
        QTest::mouseClick(red, Qt::LeftButton);
        QTRY_VERIFY(toastOf(view.get()).startsWith("Not enough points"));
        QCOMPARE(state->account().user()->points, 10);
        QCOMPARE(OrvyPalette::accent(), QColor::fromRgba(OrvyPalette::kDefaultAccent));

        // The free blue works and becomes the accent.
        QTest::mouseClick(theme->presetSwatches()[0], Qt::LeftButton);
        QTRY_COMPARE(toastOf(view.get()), T("user.themeUpdated"));
        QCOMPARE(OrvyPalette::accent(), QColor(0x4A90D9));
        QVERIFY(theme->presetSwatches()[0]->isChecked());
        QCOMPARE(state->account().user()->points, 10);

        // Logging out goes back to the default accent and forgets the token.
        QTest::mouseClick(header->logoutButton(), Qt::LeftButton);
        QTRY_VERIFY(!state->account().signedIn());
        QVERIFY(!OrvyApi::userToken());
        QCOMPARE(OrvyPalette::accent(), QColor::fromRgba(OrvyPalette::kDefaultAccent));

        // Logging in again (the card stays in the mode last used) restores it.
        QTest::mouseClick(auth->switchButton(), Qt::LeftButton);
        QVERIFY(state->account().loginMode());
        QTest::keyClicks(auth->usernameField()->edit(), "stella");
        QTest::keyClicks(auth->passwordField()->edit(), "orbit and tilt");
        QTest::keyClick(auth->passwordField()->edit(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(state->account().signedIn(), 30000);
        QCOMPARE(toastOf(view.get()), T("user.loginSuccess"));
        QCOMPARE(OrvyPalette::accent(), QColor(0x4A90D9));
        QCOMPARE(state->account().user()->points, 10);

        // A page opened afresh (another language, say) finds the user signed in.
        view.reset();
        UserPage again(&controller);
        QTRY_VERIFY(!again.state()->account().loading());
        QVERIFY(again.state()->account().signedIn());
        QCOMPARE(again.header()->nameText()->text(), QString("stella"));
        QVERIFY(backend.terminate() == 0);
    }

    void enterAfterSigningInSignsNobodyOut()
    {
        I18n::setLanguage(QStringLiteral("en"));
        BackendProcess backend;
        QVERIFY2(backend.start(), backend.output().constData());
        ScopedEnv baseUrl("ORVY_UI_BASE_URL", backend.baseUrl().toUtf8());
        ScopedEnv token("ORVY_UI_TOKEN", backend.token());
        ScopedEnv port("ORVY_UI_PORT", std::nullopt);
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        OrvyApi::resetProcessState();
        ShellController controller;

        UserPage view(&controller);
        view.resize(1000, 1400);
        view.show();
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        UserState *state = view.state();
        QTRY_VERIFY(!state->account().loading());
        AuthCard *auth = view.authCard();
        QWidget *heading = view.header()->nameText();

        // After each way of signing in from the keyboard, the focus is on the
        // heading and a further Enter leaves the user signed in.
        const auto enterAgainKeepsTheUser = [&]() -> bool {
            if (!QTest::qWaitFor([&] { return state->account().signedIn(); }, 30000))
                return false;
            if (QApplication::focusWidget() != heading) {
                qWarning() << "focus on" << QApplication::focusWidget();
                return false;
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // A request after the Enter has been answered: a logout it had
            // started would have been sent before it.
            (void)OrvyTest::runTask(controller.api().me());
            return state->account().signedIn() && OrvyApi::userToken()
                && !state->pastimes().rolling() && !state->pastimes().fortune()
                && QApplication::focusWidget() == heading;
        };
        const auto logOut = [&] {
            QTest::mouseClick(view.header()->logoutButton(), Qt::LeftButton);
            return QTest::qWaitFor([&] { return !state->account().signedIn(); }, 30000);
        };

        // Registering, Enter in the answer field.
        QTest::mouseClick(auth->switchButton(), Qt::LeftButton);
        QTRY_VERIFY(state->account().captcha());
        const int answer = solveCaptcha(auth->captchaText()->text());
        QVERIFY2(answer != -1, qPrintable(auth->captchaText()->text()));
        auth->usernameField()->edit()->setFocus();
        QTest::keyClicks(auth->usernameField()->edit(), "vega");
        QTest::keyClicks(auth->passwordField()->edit(), "lyra");
        QTest::keyClicks(auth->answerField()->edit(), QString::number(answer));
        auth->answerField()->edit()->setFocus();
        QTest::keyClick(auth->answerField()->edit(), Qt::Key_Return);
        QVERIFY(enterAgainKeepsTheUser());

        // Logging in, Enter in the password field.
        QVERIFY(logOut());
        QTest::mouseClick(auth->switchButton(), Qt::LeftButton);
        QTest::keyClicks(auth->usernameField()->edit(), "vega");
        QTest::keyClicks(auth->passwordField()->edit(), "lyra");
        auth->passwordField()->edit()->setFocus();
        QTest::keyClick(auth->passwordField()->edit(), Qt::Key_Return);
        QVERIFY(enterAgainKeepsTheUser());

        // Logging in, Enter on the submit button, which is disabled meanwhile.
        QVERIFY(logOut());
        QTest::keyClicks(auth->usernameField()->edit(), "vega");
        QTest::keyClicks(auth->passwordField()->edit(), "lyra");
        auth->submitButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(auth->submitButton(), Qt::Key_Return);
        QVERIFY(enterAgainKeepsTheUser());
        QVERIFY(backend.terminate() == 0);
    }
};

QTEST_MAIN(TestUserEndToEnd)
#include "test_user_end_to_end.moc"
