// The account page as a screen reader and a keyboard meet it: in each of its
// states every text a sighted user reads is in the accessibility tree, every
// control has a role, a name and its real states, and Tab reaches every
// control.
#include "support/accessible_tree.h"
#include "user_fixture.h"

#include "accessibility/install_accessibility.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "keyboard/reading_order.h"
#include "pages/common/labelled_field.h"
#include "pages/user/auth_card.h"
#include "pages/user/color_swatch.h"
#include "pages/user/pick_card.h"
#include "pages/user/theme_card.h"
#include "pages/user/user_header_card.h"
#include "pages/user/user_page.h"
#include "theme/apply_theme.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_dialog.h"
#include "widgets/controls/orvy_toast.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace orvy;
using OrvyTest::ScriptedReply;
using UserTest::failing;
using UserTest::userJson;

namespace {

enum class Scene { SignedOut, Registering, SignedIn, CustomDialog, LoadFailed };

// A shown account page on its own scripted backend; the reply to /api/user/me decides which state
// it settles in. The view is declared after the backend, so it is destroyed while the backend
// still exists.
struct Page
{
    explicit Page(const ScriptedReply &me)
    {
        // The replies are scripted before the page is built, so a request made during its
        // construction already finds an answer.
        backend.server.on("GET", "/api/user/me", me);
        backend.server.on(
            "GET", "/api/user/captcha",
            ScriptedReply::json(QJsonObject { { "id", "c" }, { "question", "6 × 7 = ?" } }));
        view = std::make_unique<UserPage>(backend.controller.get());
        view->resize(1000, 1600);
        view->show();
        // Keyboard focus is only reported for the active window, and the Tab tests depend on it.
        QApplication::setActiveWindow(view.get());
    }

    UserTest::Backend backend;
    std::unique_ptr<UserPage> view;
};

// Brings a page into the wanted scene and waits until it has settled; false means that a wait ran
// out after 20 seconds. An earlier page held by the caller is destroyed when the new one is
// assigned, so widget pointers taken from it must be fetched again.
bool build(Scene scene, std::unique_ptr<Page> &page)
{
    // The theme colour given here is the one the second preset swatch stands for;
    // everythingShownIsInTheTree expects that swatch to be checked.
    const ScriptedReply signedIn = ScriptedReply::json(
        userJson("ann", 200, { { "theme_color", "E74C3C" }, { "refund_seconds", 1200 } }));
    switch (scene) {
    case Scene::SignedOut:
    case Scene::Registering:
        // A 401 means nobody is signed in and leads to the sign-in card, whereas the 500 below is
        // a failed load. Registering starts from the same signed-out page.
        page = std::make_unique<Page>(failing(401, "no"));
        break;
    case Scene::SignedIn:
    case Scene::CustomDialog:
        page = std::make_unique<Page>(signedIn);
        break;
    case Scene::LoadFailed:
        page = std::make_unique<Page>(failing(500, "database gone"));
        break;
    }
    UserState *state = page->view->state();
    // The later steps click controls that depend on the account, so they wait until it has been
    // read.
    if (!QTest::qWaitFor([&] { return !state->account().loading(); }, 20000))
        return false;
    if (scene == Scene::Registering) {
        page->view->authCard()->switchButton()->click();
        // Switching to registration needs a captcha; without this wait the page could be read
        // before its question is there.
        if (!QTest::qWaitFor([&] { return state->account().captcha().has_value(); }, 20000))
            return false;
    }
    if (scene == Scene::SignedIn || scene == Scene::CustomDialog) {
        // Both pastimes with something to show.
        state->pastimes().rollFortune();
        page->view->pickCard()->optionAField()->edit()->setText("tea");
        page->view->pickCard()->optionBField()->edit()->setText("coffee");
        page->view->pickCard()->pickButton()->click();
        if (!QTest::qWaitFor([&] { return state->pastimes().fortune().has_value(); }, 20000))
            return false;
    }
    if (scene == Scene::CustomDialog) {
        page->view->themeCard()->customSwatch()->click();
        // The dialog is looked for among the page's descendants, so it belongs to the page whose
        // tree the test then reads.
        return QTest::qWaitFor([&] { return page->view->findChild<OrvyDialog *>() != nullptr; },
                               20000);
    }
    return true;
}

} // namespace

// Makes Scene known to Qt's meta-type system for the "scene" columns. The macro has to stand
// outside any namespace, hence its place after the anonymous one closes.
Q_DECLARE_METATYPE(Scene)

class TestUserAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first page is built, so the pages are created with the accessibility
    // support and the dark theme already in place.
    void initTestCase()
    {
        orvy::installAccessibility();
        OrvyColors::setDark(true);
        applyOrvyTheme(*qApp, OrvyBrightness::Dark);
    }

    // Runs before each test row, so a language set by one test does not leak into the next. Tests
    // that expect English must set it in their own body, after this has run.
    void init() { I18n::setLanguage(QStringLiteral("zh-CN")); }

    void everythingShownIsInTheTree_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::newRow("signed out") << Scene::SignedOut;
        QTest::newRow("registering") << Scene::Registering;
        QTest::newRow("signed in") << Scene::SignedIn;
        QTest::newRow("custom colour dialog") << Scene::CustomDialog;
        QTest::newRow("load failed") << Scene::LoadFailed;
    }
    void everythingShownIsInTheTree()
    {
        QFETCH(Scene, scene);
        std::unique_ptr<Page> page;
        QVERIFY2(build(scene, page), "the page did not settle");

        // Swatches paint their price line; it is their description (with the
        // lock a preset out of reach shows, see swatchesReadInTheInterfaceLanguage).
        QStringList prices;
        for (ColorSwatch *swatch : page->view->findChildren<ColorSwatch *>())
            prices << swatch->accessibleDescription();
        const OrvyTest::TreeReading tree = OrvyTest::readTree(page->view.get(), prices);
        // A reading that found next to nothing would also have no faults; the minimum keeps such
        // an empty result from passing.
        QVERIFY(tree.shown.size() > 20);
        QVERIFY2(tree.faults().isEmpty(), qPrintable(tree.faults()));

        if (scene == Scene::Registering) {
            // The question is read with the answer field too.
            QAccessibleInterface *answer = QAccessible::queryAccessibleInterface(
                page->view->authCard()->answerField()->edit());
            // The field keeps its own label as its name, and the question goes into the
            // description, so a reader hears both. The question is the one scripted in Page.
            QCOMPARE(answer->text(QAccessible::Name), T("user.captchaAnswer"));
            QCOMPARE(answer->text(QAccessible::Description), QString("6 × 7 = ?"));
            QVERIFY(tree.spoken.contains(QString("6 × 7 = ?")));
        }
        if (scene == Scene::SignedIn) {
            // The colour in force reads as checked, the others do not.
            const auto &presets = page->view->themeCard()->presetSwatches();
            // presets[1] is red, the colour of the account that build() signs in. Its description
            // is just "50" here, while the same swatch signed out reads "50 · 未解锁" because it is
            // still locked.
            QAccessibleInterface *red = QAccessible::queryAccessibleInterface(presets[1]);
            QCOMPARE(red->role(), QAccessible::RadioButton);
            QCOMPARE(red->text(QAccessible::Name), QString("红色"));
            QCOMPARE(red->text(QAccessible::Description), QString("50"));
            // Being checkable matters as much as being checked: without it a radio button's state
            // has no meaning to a screen reader.
            QVERIFY(red->state().checkable && red->state().checked);
            QVERIFY(!QAccessible::queryAccessibleInterface(presets[0])->state().checked);
        }
    }

    void swatchesReadInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("blue"); // name, description
        QTest::addColumn<QStringList>("red");
        QTest::newRow("Chinese") << "zh-CN" << QStringList { "蓝色", "免费" }
                                 << QStringList { "红色", "50 · 未解锁" };
        // The painted word stays Chinese in both languages; an English reader
        // hears the colour in English.
        QTest::newRow("English") << "en" << QStringList { "Blue", "Free" }
                                 << QStringList { "Red", "50 · Locked" };
    }
    void swatchesReadInTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, blue);
        QFETCH(QStringList, red);
        // Replaces the language from init() and comes before the page is built, so the page is
        // created in the language under test.
        I18n::setLanguage(language);
        std::unique_ptr<Page> page;
        QVERIFY(build(Scene::SignedOut, page));
        const auto &presets = page->view->themeCard()->presetSwatches();
        // Checked in both rows: the painted word is the same even when the accessible name is
        // "Red".
        QCOMPARE(presets[1]->text(), QString("红色"));
        for (const auto &[swatch, expected] :
             { std::pair { presets[0], blue }, std::pair { presets[1], red } }) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(swatch);
            QCOMPARE(node->text(QAccessible::Name), expected[0]);
            QCOMPARE(node->text(QAccessible::Description), expected[1]);
        }
    }

    void tabReachesEveryControl_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::newRow("signed out") << Scene::SignedOut;
        QTest::newRow("registering") << Scene::Registering;
        QTest::newRow("signed in") << Scene::SignedIn;
    }
    void tabReachesEveryControl()
    {
        QFETCH(Scene, scene);
        std::unique_ptr<Page> page;
        QVERIFY(build(scene, page));
        // Without an active window QApplication::focusWidget() is null and the key presses below
        // would have no target.
        QVERIFY(QTest::qWaitForWindowActive(page->view.get()));

        QList<QWidget *> controls;
        // The controls are gathered from the widget tree and not from readingOrder(), so one that
        // the order forgets is still expected and gets reported. Hidden and disabled widgets are
        // left out because Tab does not stop on them.
        for (QWidget *widget : page->view->findChildren<QWidget *>()) {
            if (!widget->isVisible() || !widget->isEnabled())
                continue;
            if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget))
                controls << widget;
        }
        // Keeps the test from passing with hardly any controls to check.
        QVERIFY(controls.size() >= 12);

        // Tab from the first control round to it again, visiting each once.
        const QList<QWidget *> order = readingOrder(page->view.get());
        QVERIFY(!order.isEmpty());
        order.first()->setFocus(Qt::TabFocusReason);
        QSet<QWidget *> visited;
        // The focused widget is recorded before each Tab, so the starting one counts too. With 12
        // stops the loop records 14 positions: the whole round and two more, which the set absorbs
        // as repeats.
        for (int i = 0; i < order.size() + 2; ++i) {
            visited.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Gathers the missed controls by class and accessible name, so a failure lists them
        // together and not just the first.
        QStringList unreached;
        for (QWidget *control : std::as_const(controls)) {
            if (!visited.contains(control))
                unreached << QString::fromLatin1(control->metaObject()->className()) + " "
                        + control->accessibleName();
        }
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join('\n')));
    }

    // The heading names the page; it is no control. Signed out, Tab goes
    // from the top of the page straight to the sign-in fields and a click
    // leaves the heading unfocused; signed in, the heading is handed the
    // focus when the sign-in card goes, and Tab goes on from its place.
    void theHeadingIsNoTabStop()
    {
        std::unique_ptr<Page> page;
        QVERIFY(build(Scene::SignedOut, page));
        QVERIFY(QTest::qWaitForWindowActive(page->view.get()));
        QWidget *heading = page->view->header()->nameText();
        QCOMPARE(page->view->header()->nameText()->text(), T("user.notLoggedIn"));
        // This is what assistive technology is told; the reading order and the click below check
        // the same rule for keyboard and mouse.
        QVERIFY(!QAccessible::queryAccessibleInterface(heading)->state().focusable);
        // After the page's pane (there for Page Up and Down), the first stop.
        QList<QWidget *> order = readingOrder(page->view.get());
        // Works on a copy of the order, so dropping the scroll areas changes nothing in the page
        // itself.
        order.removeIf([](QWidget *widget) { return qobject_cast<QScrollArea *>(widget); });
        QVERIFY(!order.isEmpty());
        QVERIFY2(page->view->authCard()->isAncestorOf(order.first()),
                 order.first()->metaObject()->className());
        QTest::mouseClick(heading, Qt::LeftButton);
        QVERIFY(QApplication::focusWidget() != heading);

        // Replaces the signed-out page, which destroys the heading looked at so far; the pointer
        // is fetched anew below before it is used.
        QVERIFY(build(Scene::SignedIn, page));
        QVERIFY(QTest::qWaitForWindowActive(page->view.get()));
        heading = page->view->header()->nameText();
        // The heading still takes focus when code hands it over, even though neither Tab nor a
        // click gives it any.
        heading->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), heading);
        // The step starts from the heading, which is no stop itself, and must land on the log-out
        // button instead of starting again at the top of the page.
        QVERIFY(focusNextInReadingOrder(page->view.get(), true));
        QCOMPARE(QApplication::focusWidget(), page->view->header()->logoutButton());
    }

    // Each notice reads as what it reports, in the kit's one look for
    // outcomes: a success as a status in the success colour, a failure or a
    // refusal as an alert in the danger colour, plain information as neither.
    void noticesReadAsWhatTheyReport_data()
    {
        // Qt Test calls the data function before init() runs for its rows, and T() is resolved
        // right here, so the language has to be set for the expected texts as well.
        I18n::setLanguage(QStringLiteral("en"));
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        // Outcome and role travel as plain integers, so neither enum has to be registered for the
        // table; the test casts the actual values the same way.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("role");

        QTest::newRow("signed in")
            << "signin"
            << "Signed in +12 Points" << int(OrvyOutcome::Success) << int(QAccessible::StatusBar);
        QTest::newRow("sign-in failed")
            << "signin fails"
            << "points book closed" << int(OrvyOutcome::Failure) << int(QAccessible::AlertMessage);
        // The reply for this row holds only a message, with no reward and no user. It counts as
        // plain information, and the text shown is the interface's English one, not the backend's
        // Chinese message.
        QTest::newRow("already signed") << "signin again"
                                        << "Already signed in today" << int(OrvyOutcome::None)
                                        << int(QAccessible::Notification);
        QTest::newRow("signed out") << "logout" << T("user.logoutDone") << int(OrvyOutcome::Success)
                                    << int(QAccessible::StatusBar);
        QTest::newRow("nothing to pick from")
            << "pick" << T("user.fillOptions") << int(OrvyOutcome::Failure)
            << int(QAccessible::AlertMessage);
    }
    void noticesReadAsWhatTheyReport()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(int, outcome);
        QFETCH(int, role);
        // init() has just set Chinese again for this row, so English is needed a second time,
        // before the page is built.
        I18n::setLanguage(QStringLiteral("en"));
        // Built directly and not through build(), which would also fill in the two options; the
        // "pick" row needs them empty to be refused.
        Page page(ScriptedReply::json(userJson("ann", 20)));
        UserState *state = page.view->state();
        QTRY_VERIFY(!state->account().loading() && state->account().signedIn());
        // Gives an empty string while no toast is up, so the comparison below can keep polling
        // until one appears.
        auto toastText = [&page] {
            OrvyToast *current = OrvyToast::current(page.view.get());
            return current ? current->text() : QString();
        };
        if (action == "signin") {
            // The numbers agree with each other: 20 points before, a reward of 12, and 32 in the
            // returned user. The notice takes its "+12" from the reward.
            page.backend.server.on(
                "POST", "/api/user/signin",
                ScriptedReply::json(QJsonObject { { "message", "签到成功" },
                                                  { "reward", 12 },
                                                  { "user", userJson("ann", 32) } }));
        } else if (action == "signin fails") {
            page.backend.server.on("POST", "/api/user/signin", failing(500, "points book closed"));
        } else if (action == "signin again") {
            page.backend.server.on(
                "POST", "/api/user/signin",
                ScriptedReply::json(QJsonObject { { "message", "今日已签到" } }));
        } else if (action == "logout") {
            page.backend.server.on("POST", "/api/user/logout", ScriptedReply::json(QJsonObject {}));
        }
        // Covers the three sign-in rows at once, since they press the same button and differ only
        // in the scripted reply. The "pick" row has no reply scripted and falls through to the
        // last branch.
        if (action.startsWith("signin"))
            QTest::mouseClick(page.view->header()->signinButton(), Qt::LeftButton);
        else if (action == "logout")
            QTest::mouseClick(page.view->header()->logoutButton(), Qt::LeftButton);
        else
            QTest::mouseClick(page.view->pickCard()->pickButton(), Qt::LeftButton);
        // Polls because the notice comes only after the backend has answered. The toast itself is
        // fetched afterwards, once the right one is known to be up.
        QTRY_COMPARE(toastText(), text);

        OrvyToast *toast = OrvyToast::current(page.view.get());
        QCOMPARE(int(toast->outcome()), outcome);
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(toast);
        QVERIFY(spoken);
        QCOMPARE(int(spoken->role()), role);
        // The spoken name is the shown text itself, so a screen reader user gets the same words as
        // everyone else.
        QCOMPARE(spoken->text(QAccessible::Name), text);
    }
};

// Real widgets are shown here, so this needs a full QApplication.
QTEST_MAIN(TestUserAccessibility)
#include "test_user_accessibility.moc"
