// The account page as a user meets it, headless: the real widgets on a
// scripted backend, typed into and clicked with QtTest, checked by what they
// show (and the notices they raise).
#include "user_fixture.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "pages/common/labelled_field.h"
#include "pages/common/page_scroll_area.h"
#include "pages/user/auth_card.h"
#include "pages/user/color_swatch.h"
#include "pages/user/custom_color_dialog.h"
#include "pages/user/fortune_card.h"
#include "pages/user/pick_card.h"
#include "pages/user/theme_card.h"
#include "pages/user/user_header_card.h"
#include "pages/user/user_page.h"
#include "support/task_runner.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_dialog.h"
#include "widgets/controls/orvy_spinner.h"
#include "widgets/controls/orvy_toast.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace orvy;
using namespace std::chrono_literals;
using OrvyTest::ScriptedReply;
using UserTest::failing;
using UserTest::userJson;

namespace {

// Held as a QColor so that it can be compared directly with what OrvyPalette::accent() returns.
const QColor kDefaultAccent = QColor::fromRgba(OrvyPalette::kDefaultAccent);

// The page on a scripted backend, on screen; `me` is what the opening reads.
struct Page
{
    // Without `me` the user endpoint answers 401, which the page takes as nobody signed in; with
    // it the page opens signed in as that user. The reply has to be scripted before the page is
    // built and shown, because opening it already reads the user.
    explicit Page(const std::optional<QJsonObject> &me = std::nullopt)
    {
        // The accent is shared by the whole process, and tests such as themeSwatches leave another
        // colour behind, so each page starts from the default.
        OrvyPalette::setAccent(kDefaultAccent);
        backend.server.on("GET", "/api/user/me",
                          me ? ScriptedReply::json(*me) : failing(401, "not signed in"));
        view = std::make_unique<UserPage>(backend.controller.get());
        view->resize(1000, 1400);
        view->show();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // customColourDialog compares it with the hex field.
        QApplication::setActiveWindow(view.get());
        // Kept in a field because a failing QVERIFY merely returns from the function it stands in:
        // here it would leave the constructor and let the test run on.
        exposed = QTest::qWaitForWindowExposed(view.get());
    }

    // True once the opening read has ended, whether it found a user or got the 401; it does not
    // tell whether anyone is signed in.
    bool settled() const { return !view->state()->account().loading(); }
    // Gives an empty string when no notice is up, so a comparison with the expected text fails
    // instead of following a null pointer.
    QString toast() const
    {
        OrvyToast *current = OrvyToast::current(view.get());
        return current ? current->text() : QString();
    }
    AuthCard *auth() const { return view->authCard(); }
    UserHeaderCard *header() const { return view->header(); }
    ThemeCard *theme() const { return view->themeCard(); }
    // Searches from the window down and skips dialogs that are hidden or already done. One that
    // has been answered but not yet deleted therefore counts as closed. Null when none is open.
    OrvyDialog *dialog() const
    {
        for (OrvyDialog *open : view->window()->findChildren<OrvyDialog *>()) {
            if (open->isVisible() && !open->isDone())
                return open;
        }
        return nullptr;
    }

    // Declared before the view so that it is destroyed after it: the page was given a plain
    // pointer to the controller that the backend owns.
    UserTest::Backend backend;
    std::unique_ptr<UserPage> view;
    bool exposed = false;
};

// The id is not shown on the card; it comes back as captchaId in the registration request, while
// the question is displayed as it stands.
QJsonObject captchaReply(const QString &id, const QString &question)
{
    return { { "id", id }, { "question", question } };
}

} // namespace

// QtTest runs each private slot as a test of its own, with init() before it. A test builds its own
// Page, and with it a fresh scripted backend, so replies and recorded requests never carry over;
// language, dark mode and accent are process-wide and have to be set again.
class TestUserPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Many expected texts are written out in English, such as "Log in" or "Day 3 / 30", so the
    // language must be fixed before a page is built.
    void init()
    {
        I18n::setLanguage(QStringLiteral("en"));
        OrvyColors::setDark(true);
    }

    void signedOut()
    {
        Page page;
        QVERIFY(page.exposed);
        // Only the spinner while the user loads.
        QVERIFY(page.view->loadingSpinner()->isVisible());
        QVERIFY(!page.view->scrollArea()->isVisible());
        QTRY_VERIFY(page.settled());
        QVERIFY(!page.view->loadingSpinner()->isVisible());
        QVERIFY(page.view->scrollArea()->isVisible());

        QCOMPARE(page.header()->nameText()->text(), T("user.notLoggedIn"));
        QCOMPARE(page.header()->detailText()->text(), T("user.loginHint"));
        QVERIFY(!page.header()->logoutButton()->isVisible());
        QVERIFY(!page.header()->cycleRow()->isVisible());

        QVERIFY(page.auth()->isVisible());
        QCOMPARE(page.auth()->titleText()->text(), QString("Log in"));
        QCOMPARE(page.auth()->switchButton()->text(), T("user.switchToRegister"));
        QVERIFY(!page.auth()->captchaRow()->isVisible());
        QVERIFY(!page.auth()->usernameField()->helpText()->isVisible());
        QCOMPARE(page.auth()->passwordField()->edit()->echoMode(), QLineEdit::Password);
        QCOMPARE(page.auth()->submitButton()->text(), QString("Log in"));
        QCOMPARE(page.auth()->submitButton()->height(), AuthCard::kSubmitHeight);

        QCOMPARE(page.view->fortuneCard()->valueText()->text(), QString("?"));
        QCOMPARE(page.view->fortuneCard()->verdictText()->text(), T("user.fortuneIdle"));
        QCOMPARE(page.view->fortuneCard()->rollButton()->text(), T("user.fortuneRoll"));
        QVERIFY(!page.view->pickCard()->resultBox()->isVisible());

        // Without a user only the free blue is within reach.
        const auto &presets = page.theme()->presetSwatches();
        // Checked before the loop below, which indexes up to 7: a shorter list ends the test here
        // instead of reading past its end.
        QCOMPARE(presets.size(), 8);
        QVERIFY(presets[0]->isAffordable());
        QCOMPARE(presets[0]->price(), T("user.free"));
        // The price's colour follows what the user can pay: faint when within reach, the danger
        // colour when not.
        QCOMPARE(presets[0]->priceColour(), OrvyColors::faint());
        for (int i = 1; i < 8; ++i) {
            QVERIFY(!presets[i]->isAffordable());
            QVERIFY(!presets[i]->isChecked());
            QCOMPARE(presets[i]->price(), QString("50"));
            QCOMPARE(presets[i]->priceColour(), OrvyColors::danger());
        }
        QCOMPARE(page.theme()->customSwatch()->price(), QString("150"));
        QCOMPARE(page.theme()->customSwatch()->priceColour(), OrvyColors::danger());
        QVERIFY(!page.theme()->refundText()->isVisible());
        QVERIFY(!page.view->loadErrorText()->isVisible());

        // A swatch answers a signed-out user with a notice and sends nothing.
        page.backend.server.clearRequests();
        // The requests were cleared just before, which drops the opening read of the user; the
        // empty list at the end then proves that neither click sent anything.
        QTest::mouseClick(presets[1], Qt::LeftButton);
        QCOMPARE(page.toast(), T("user.loginFirst"));
        QTest::mouseClick(page.theme()->customSwatch(), Qt::LeftButton);
        QVERIFY(!page.dialog());
        QVERIFY(page.backend.calls().isEmpty());
    }

    // Signs in with Return in the password field and follows the card through its busy state to
    // the signed-in header.
    void loginWithTheKeyboard()
    {
        Page page;
        QTRY_VERIFY(page.settled());
        ScriptedReply slow = ScriptedReply::json(QJsonObject { { "session_token", "tok" } });
        // The delay keeps the login unanswered while the busy state is checked; with an instant
        // reply the button could be back to normal by then.
        slow.delay = 150ms;
        page.backend.server.on("POST", "/api/user/login", slow);

        QLineEdit *name = page.auth()->usernameField()->edit();
        QLineEdit *password = page.auth()->passwordField()->edit();
        name->setFocus();
        QTest::keyClicks(name, " ann ");
        QTest::keyClicks(password, "pw");
        // Until here this endpoint answered 401. It must change before Return is pressed, because
        // a successful login is followed by reading the user again.
        page.backend.server.on("GET", "/api/user/me",
                               ScriptedReply::json(userJson("ann", 40, { { "cycle_day", 3 } })));
        QTest::keyClick(password, Qt::Key_Return);
        // Busy: the button is disabled and shows the spinner instead of words.
        QVERIFY(!page.auth()->submitButton()->isEnabled());
        // Checked without waiting: the busy look has to be there as soon as the key press has been
        // handled.
        QVERIFY(page.auth()->submitSpinner()->isVisible());
        QVERIFY(page.auth()->submitButton()->text().isEmpty());
        // The visible text is gone while busy, so the accessible name has to keep the words for
        // screen readers.
        QCOMPARE(page.auth()->submitButton()->accessibleName(), QString("Log in"));

        QTRY_VERIFY(page.view->state()->account().signedIn());
        QCOMPARE(page.backend.requestsTo("POST", "/api/user/login"), 1);
        QVERIFY(!page.auth()->isVisible());
        QCOMPARE(page.toast(), T("user.loginSuccess"));
        // The fields are emptied: nothing typed stays behind.
        QVERIFY(password->text().isEmpty());
        QVERIFY(name->text().isEmpty());

        // The name comes from the scripted user, not from the padded " ann " typed above, so it
        // shows that the user was read again after the login.
        QCOMPARE(page.header()->nameText()->text(), QString("ann"));
        // The streak of 3 is the fixture's own value and not the cycle_day given above:
        // dailySignin passes a cycle_day of 30 and still reads "Streak 3".
        QCOMPARE(page.header()->detailText()->text(), QString("Points 40 · Streak 3"));
        QVERIFY(page.header()->logoutButton()->isVisible());
        QCOMPARE(page.header()->cycleText()->text(), QString("Day 3 / 30"));
        // The bar does not count in days: day 3 of 30 gives 100, not 3. The cycle length of 30 and
        // the 12 points below are the fixture's defaults.
        QCOMPARE(page.header()->cycleBar()->value(), 100);
        QCOMPARE(page.header()->rewardText()->text(), QString("Sign in now for 12 points"));
        QCOMPARE(page.header()->signinButton()->text(), T("user.signin"));
        QVERIFY(page.header()->signinButton()->isEnabled());
    }

    // Goes from the login card to registration, swaps the captcha once, and registers with the
    // second question.
    void registrationCard()
    {
        Page page;
        QTRY_VERIFY(page.settled());
        ScriptedReply question = ScriptedReply::json(captchaReply("c1", "3 + 4 = ?"));
        // Holds the question back long enough to see the loading text and the disabled refresh
        // button; the rest of the card has to switch at once.
        question.delay = 100ms;
        page.backend.server.on("GET", "/api/user/captcha", question);
        QTest::mouseClick(page.auth()->switchButton(), Qt::LeftButton);
        QCOMPARE(page.auth()->titleText()->text(), QString("Register"));
        QCOMPARE(page.auth()->switchButton()->text(), T("user.switchToLogin"));
        QVERIFY(page.auth()->captchaRow()->isVisible());
        QCOMPARE(page.auth()->usernameField()->helpText()->text(), T("user.usernameRule"));
        QVERIFY(page.auth()->usernameField()->helpText()->isVisible());
        QCOMPARE(page.auth()->captchaText()->text(), T("common.loading"));
        QVERIFY(!page.auth()->refreshButton()->isEnabled());
        QTRY_COMPARE(page.auth()->captchaText()->text(), QString("3 + 4 = ?"));
        QVERIFY(page.auth()->refreshButton()->isEnabled());
        QCOMPARE(page.auth()->refreshButton()->toolTip(), T("user.refreshCaptcha"));
        // The question is also the answer field's accessible description, so a screen reader can
        // give it when the field gets the focus.
        QCOMPARE(page.auth()->answerField()->edit()->accessibleDescription(), QString("3 + 4 = ?"));

        // The refresh button fetches another question and empties the answer.
        QTest::keyClicks(page.auth()->answerField()->edit(), "8");
        // The new id matters as much as the new question: c2 instead of c1 lets the request body
        // show later which captcha was sent.
        page.backend.server.on("GET", "/api/user/captcha",
                               ScriptedReply::json(captchaReply("c2", "5 - 1 = ?")));
        QTest::mouseClick(page.auth()->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(page.auth()->captchaText()->text(), QString("5 - 1 = ?"));
        QVERIFY(page.auth()->answerField()->edit()->text().isEmpty());

        // Enter in the answer field registers, then logs in.
        page.backend.server.on("POST", "/api/user/register",
                               ScriptedReply::json(QJsonObject { { "message", "ok" } }));
        // Registering alone returns no session token; the page logs in by itself afterwards, so
        // this reply must be ready before Enter is pressed.
        page.backend.server.on("POST", "/api/user/login",
                               ScriptedReply::json(QJsonObject { { "session_token", "t" } }));
        QTest::keyClicks(page.auth()->usernameField()->edit(), "bo");
        QTest::keyClicks(page.auth()->passwordField()->edit(), "pw");
        QTest::keyClicks(page.auth()->answerField()->edit(), "4");
        page.backend.server.on("GET", "/api/user/me", ScriptedReply::json(userJson("bo", 0)));
        // Drops the opening read and both captcha requests, so that the list below can be compared
        // whole and in order.
        page.backend.server.clearRequests();
        // Key_Enter is the key on the number pad; the login test uses Key_Return, so both are
        // covered.
        QTest::keyClick(page.auth()->answerField()->edit(), Qt::Key_Enter);
        QTRY_VERIFY(page.view->state()->account().signedIn());
        QCOMPARE(page.backend.calls(),
                 (QStringList { "POST /api/user/register", "POST /api/user/login",
                                "GET /api/user/me" }));
        // The answer belongs to the question on screen, so the id has to be that of the refreshed
        // captcha; c1 would pair it with the wrong question.
        QCOMPARE(QJsonDocument::fromJson(page.backend.lastBody("/api/user/register"))
                     .object()
                     .value("captchaId")
                     .toString(),
                 QString("c2"));
        // One notice for the whole chain: a login ran too, yet the text is the one for
        // registering.
        QCOMPARE(page.toast(), T("user.registerSuccess"));
    }

    // The sign-in reply carries the updated user: 20 points plus a reward of 12 make 32. The user
    // endpoint still answers 20, so the 32 in the header can only come from that reply.
    void dailySignin()
    {
        Page page(userJson("ann", 20));
        QTRY_VERIFY(page.settled());
        page.backend.server.on(
            "POST", "/api/user/signin",
            ScriptedReply::json(QJsonObject { { "message", "签到成功" },
                                              { "reward", 12 },
                                              { "user",
                                                userJson("ann", 32,
                                                         { { "today_signed", true },
                                                           { "cycle_day", 30 },
                                                           { "cycle_days", 30 } }) } }));
        QTest::mouseClick(page.header()->signinButton(), Qt::LeftButton);
        // The notice is built from the reward number in the page's language; the message the
        // server sends along is not what is shown.
        QTRY_COMPARE(page.toast(), QString("Signed in +12 Points"));
        QCOMPARE(page.header()->detailText()->text(), QString("Points 32 · Streak 3"));
        QCOMPARE(page.header()->rewardText()->text(), T("user.signedToday"));
        QCOMPARE(page.header()->signinButton()->text(), T("user.signedTodayShort"));
        QVERIFY(!page.header()->signinButton()->isEnabled());
        QCOMPARE(page.header()->cycleBar()->value(), page.header()->cycleBar()->maximum());
        QCOMPARE(page.header()->cycleBar()->accessibleName(), QString("Day 30 / 30"));
    }

    // Day 45 of 30 is more than a full cycle. QProgressBar ignores a value outside its range, so
    // without clamping the bar would stay where it was instead of filling up. The text keeps the
    // real numbers.
    void cycleBeyondItsLengthDrawsAFullBar()
    {
        Page page(userJson("ann", 20, { { "cycle_day", 45 }, { "cycle_days", 30 } }));
        QTRY_VERIFY(page.settled());
        QCOMPARE(page.header()->cycleBar()->value(), page.header()->cycleBar()->maximum());
        QCOMPARE(page.header()->cycleText()->text(), QString("Day 45 / 30"));
    }

    void themeSwatches()
    {
        // The colour is given in lower case on purpose of the match: it must still select the
        // purple preset. With 60 points the presets at 50 are within reach and the custom colour
        // at 150 is not.
        Page page(userJson("ann", 60, { { "theme_color", "9b59b6" }, { "refund_seconds", 59 } }));
        QTRY_VERIFY(page.settled());
        QCOMPARE(OrvyPalette::accent(), QColor(0x9B59B6));
        const auto &presets = page.theme()->presetSwatches();
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(presets[i]->isChecked(), i == 3); // purple
            QVERIFY(presets[i]->isAffordable());
        }
        QVERIFY(!page.theme()->customSwatch()->isChecked());
        QVERIFY(!page.theme()->customSwatch()->isAffordable());
        QVERIFY(page.theme()->refundText()->isVisible());
        // Under a minute the time left is shown in seconds. Further down 3599 seconds become 59
        // minutes, rounded down from 59.98.
        QCOMPARE(page.theme()->refundText()->text(),
                 QString("Change within 1 hour for a 80% refund (left 59 s)"));

        // The numbers fit together: 80% of the old colour's 50 is a refund of 40, and 60 + 40 - 50
        // leaves 50 points.
        page.backend.server.on(
            "POST", "/api/user/theme",
            ScriptedReply::json(QJsonObject {
                { "refunded", 40 },
                { "user",
                  userJson("ann", 50,
                           { { "theme_color", "E74C3C" }, { "refund_seconds", 3599 } }) } }));
        QTest::mouseClick(presets[1], Qt::LeftButton);
        // The comma before the refund is a full-width one and part of the expected text.
        QTRY_COMPARE(page.toast(), QString("Theme color updated，refunded +40"));
        QCOMPARE(QJsonDocument::fromJson(page.backend.lastBody("/api/user/theme")).object(),
                 (QJsonObject { { "color", "E74C3C" } }));
        QCOMPARE(OrvyPalette::accent(), QColor(0xE74C3C));
        QVERIFY(presets[1]->isChecked());
        QVERIFY(!presets[3]->isChecked());
        QCOMPARE(page.theme()->refundText()->text(),
                 QString("Change within 1 hour for a 80% refund (left 59 min)"));

        // The selected one sends again; a refusal is shown, nothing changes.
        page.backend.server.on("POST", "/api/user/theme", failing(400, "no"));
        presets[1]->setFocus();
        QTest::keyClick(presets[1], Qt::Key_Space);
        QTRY_COMPARE(page.toast(), QString("no"));
        // The count of 2 shows that choosing the current colour again does reach the backend. The
        // refusal then leaves the check mark and the accent on the last accepted colour.
        QCOMPARE(page.backend.requestsTo("POST", "/api/user/theme"), 2);
        QVERIFY(presets[1]->isChecked());
        QCOMPARE(OrvyPalette::accent(), QColor(0xE74C3C));
    }

    void customColourDialog()
    {
        Page page(userJson("ann", 200));
        QTRY_VERIFY(page.settled());
        QCOMPARE(page.theme()->customSwatch()->priceColour(), OrvyColors::faint());
        QTest::mouseClick(page.theme()->customSwatch(), Qt::LeftButton);
        QTRY_VERIFY(page.dialog());
        OrvyDialog *dialog = page.dialog();
        auto *form = dialog->findChild<CustomColorForm *>();
        QVERIFY(form);
        QLineEdit *field = form->field()->edit();
        QCOMPARE(field->text(), QString("#7C6CFF"));
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(form->previewText()->text(), QString("#7C6CFF"));
        QPushButton *confirm = nullptr;
        // The button is found by its label among those on the card. If the label is not there the
        // pointer stays null and the check below ends the test.
        for (QPushButton *button : dialog->card()->findChildren<QPushButton *>()) {
            if (button->text() == T("user.confirmBuy"))
                confirm = button;
        }
        QVERIFY(confirm);
        QVERIFY(confirm->isEnabled());
        QVERIFY(!form->field()->errorText()->isVisible());

        // Each row is the typed text, whether it can be confirmed, whether the error shows, and
        // the preview. A lone "#" is a beginning and not yet an error. "+12345" has six characters
        // and would pass a plain hex number conversion, which accepts a sign, so it must be
        // refused explicitly. In the last row the hashes and the space are dropped and the letters
        // raised.
        const QList<std::tuple<QString, bool, bool, QString>> edits {
            { "#", false, false, "—" },
            { "12345", false, true, "—" },
            { "GGGGGG", false, true, "—" },
            { "+12345", false, true, "—" },
            { "##7c6cff ", true, false, "#7C6CFF" },
        };
        for (const auto &[text, valid, error, preview] : edits) {
            // With everything selected the first key replaces the old text, so a row does not
            // build on the one before.
            field->selectAll();
            QTest::keyClicks(field, text);
            // The field keeps exactly what was typed, even the nine characters of the last row;
            // the cleaned form appears only in the preview and in the request.
            QCOMPARE(field->text(), text);
            QCOMPARE(confirm->isEnabled(), valid);
            QCOMPARE(form->field()->errorText()->isVisible(), error);
            if (error)
                QCOMPARE(form->field()->errorText()->text(), T("user.hexInvalid"));
            QCOMPARE(form->previewText()->text(), preview);
        }

        // 200 points less 150 leave 50. There is no refund in this reply, so the notice is the
        // plain one.
        page.backend.server.on(
            "POST", "/api/user/theme",
            ScriptedReply::json(
                QJsonObject { { "user", userJson("ann", 50, { { "theme_color", "7C6CFF" } }) } }));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(page.toast(), T("user.themeUpdated"));
        QCOMPARE(QJsonDocument::fromJson(page.backend.lastBody("/api/user/theme")).object(),
                 (QJsonObject { { "color", "7C6CFF" } }));
        QVERIFY(page.theme()->customSwatch()->isChecked());
        QCOMPARE(OrvyPalette::accent(), QColor(0x7C6CFF));

        // Escape gives no colour and sends nothing.
        QTest::mouseClick(page.theme()->customSwatch(), Qt::LeftButton);
        QTRY_VERIFY(page.dialog());
        QTest::keyClick(page.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page.dialog());
        // Still the one request from the purchase above.
        QCOMPARE(page.backend.requestsTo("POST", "/api/user/theme"), 1);
    }

    void customColourDialogGrowsForItsErrorLine()
    {
        Page page(userJson("ann", 200));
        QTRY_VERIFY(page.settled());
        QTest::mouseClick(page.theme()->customSwatch(), Qt::LeftButton);
        QTRY_VERIFY(page.dialog());
        QWidget *card = page.dialog()->card();
        auto *form = card->findChild<CustomColorForm *>();
        QVERIFY(form);
        QLineEdit *field = form->field()->edit();
        // Measured while the text is valid and the error line hidden, as the height to grow from.
        const int cardHeight = card->height();
        QVERIFY(field->height() >= field->sizeHint().height());

        field->selectAll();
        QTest::keyClicks(field, "12345");
        QVERIFY(form->field()->errorText()->isVisible());
        // The card grows to hold the error line; the field keeps its height.
        QTRY_VERIFY(card->height() > cardHeight);
        // If the card did not grow, the layout could make room for the error by squeezing the
        // field below the height it needs.
        QVERIFY2(field->height() >= field->sizeHint().height(),
                 qPrintable(QString::number(field->height())));
        OrvyText *error = form->field()->errorText();
        // Takes the lowest pixel row of the error, height - 1 since rows count from 0, into the
        // card's coordinates: if that is inside, the line is not cut off at the bottom.
        QVERIFY(card->rect().contains(error->mapTo(card, QPoint(0, error->height() - 1))));
    }

    // Both pastimes are used here without a user, so neither needs a login.
    void fortuneAndPick()
    {
        Page page;
        QTRY_VERIFY(page.settled());
        FortuneCard *fortune = page.view->fortuneCard();
        QTest::mouseClick(fortune->rollButton(), Qt::LeftButton);
        QCOMPARE(fortune->valueText()->text(), QString("…"));
        QVERIFY(!fortune->rollButton()->isEnabled());
        QTRY_VERIFY(fortune->rollButton()->isEnabled());
        bool number = false;
        // The flag tells a rolled 0 from text that is no number, for which toInt() also returns 0.
        const int value = fortune->valueText()->text().toInt(&number);
        QVERIFY(number && value >= 0 && value <= 100);
        // The roll is random, so the expected verdict is worked out from the number on screen.
        QCOMPARE(fortune->verdictText()->text(), FortuneResult::verdictFor(value));
        QCOMPARE(fortune->rollButton()->text(), T("user.fortuneAgain"));

        PickCard *pick = page.view->pickCard();
        QTest::mouseClick(pick->pickButton(), Qt::LeftButton);
        QCOMPARE(page.toast(), T("user.fillOptions"));
        // Once trimmed both options are "tea", which makes the result certain whichever one is
        // picked.
        QTest::keyClicks(pick->optionAField()->edit(), "  tea ");
        QTest::keyClicks(pick->optionBField()->edit(), "tea");
        QTest::keyClick(pick->optionBField()->edit(), Qt::Key_Return);
        QVERIFY(pick->resultBox()->isVisible());
        QCOMPARE(pick->resultText()->text(), QString("Picked: tea"));
        // The box has only just appeared, so its text may get its full width in a later layout
        // pass.
        QTRY_VERIFY(pick->resultText()->width() >= pick->resultText()->sizeHint().width());
    }

    void logoutBringsTheAuthCardBack()
    {
        Page page(userJson("ann", 20, { { "theme_color", "4A90D9" } }));
        QTRY_VERIFY(page.settled());
        QCOMPARE(OrvyPalette::accent(), QColor(0x4A90D9));
        // A fortune is rolled first so that the "?" after logging out shows it was cleared, not
        // that there never was one.
        page.view->state()->pastimes().rollFortune();
        QTRY_VERIFY(page.view->state()->pastimes().fortune());
        page.backend.server.on("POST", "/api/user/logout", ScriptedReply::json(QJsonObject {}));
        QTest::mouseClick(page.header()->logoutButton(), Qt::LeftButton);
        QTRY_VERIFY(!page.view->state()->account().signedIn());
        QCOMPARE(page.toast(), T("user.logoutDone"));
        QVERIFY(page.auth()->isVisible());
        QCOMPARE(page.view->fortuneCard()->valueText()->text(), QString("?"));
        QCOMPARE(OrvyPalette::accent(), kDefaultAccent);
        QCOMPARE(page.header()->nameText()->text(), T("user.notLoggedIn"));
    }

    // A 401 means signed out and shows no error, as signedOut checks; a 500 is a real failure, and
    // the server's own message is shown.
    void loadFailureAtTheBottom()
    {
        Page page;
        page.backend.server.on("GET", "/api/user/me", failing(500, "database gone"));
        // The load runs to its end inside this call, so the checks below need no waiting.
        OrvyTest::runTask(page.view->state()->account().loadUser());
        QVERIFY(page.view->loadErrorText()->isVisible());
        QCOMPARE(page.view->loadErrorText()->text(), QString("database gone"));
        QCOMPARE(page.view->loadErrorText()->look().colour.resolve(), OrvyColors::danger());
        // The error stands under every card, the auth card still offered.
        QVERIFY(page.auth()->isVisible());
        QVERIFY(page.view->loadErrorText()->y() > page.theme()->y());
    }

    void aNewNoticeReplacesTheOneOnScreen()
    {
        Page page;
        QTRY_VERIFY(page.settled());
        // Both fields are empty, so this raises the first notice; the empty pick card raises the
        // second straight after it.
        QTest::mouseClick(page.auth()->submitButton(), Qt::LeftButton);
        QCOMPARE(page.toast(), T("user.fillAll"));
        QTest::mouseClick(page.view->pickCard()->pickButton(), Qt::LeftButton);
        QCOMPARE(page.toast(), T("user.fillOptions"));
        int visible = 0;
        // Counts only visible notices, since a replaced one may still exist as a hidden child.
        for (OrvyToast *toast : page.view->findChildren<OrvyToast *>())
            visible += toast->isVisible() ? 1 : 0;
        QCOMPARE(visible, 1);
    }

    void closingWhileADialogIsOpenSendsNothing()
    {
        Page page(userJson("ann", 200));
        QTRY_VERIFY(page.settled());
        QTest::mouseClick(page.theme()->customSwatch(), Qt::LeftButton);
        QTRY_VERIFY(page.dialog());
        // The pointer turns null by itself when the dialog is deleted. page.dialog() cannot be
        // asked after the reset, because it goes through the view.
        QPointer<OrvyDialog> dialog(page.dialog());
        page.view.reset(); // the page closes with its question open
        QTRY_VERIFY(!dialog);
        // The backend outlives the view inside Page, so its record of requests can still be read.
        QCOMPARE(page.backend.requestsTo("POST", "/api/user/theme"), 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it has to be
// included after it, below.
QTEST_MAIN(TestUserPage)
#include "test_user_page.moc"
