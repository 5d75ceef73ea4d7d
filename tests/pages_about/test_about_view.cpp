// The about page as a user meets it, headless: the real widgets on a scripted
// backend, clicked with QtTest and the keyboard, checked by what they show and
// by what a screen reader finds in the accessibility tree.
#include "about_fixture.h"

#include "accessibility/install_accessibility.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "pages/about/about_view.h"
#include "pages/about/identity_block.h"
#include "pages/about/people_card.h"
#include "pages/about/person_tile.h"
#include "pages/about/redownload_button.h"
#include "pages/about/redownload_outcome.h"
#include "pages/about/split_or_stack.h"
#include "pages/about/version_card.h"
#include "pages/common/page_scroll_area.h"
#include "pages/common/status_switcher.h"
#include "support/accessible_tree.h"
#include "support/png_bytes.h"
#include "support/scripted_backend.h"
#include "support/task_runner.h"
#include "theme/apply_theme.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_divider.h"
#include "widgets/components/orvy_field_row.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_message.h"
#include "widgets/components/orvy_page_header.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_network_image.h"
#include "widgets/controls/orvy_spinner.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QtTest>

using namespace orvy;
using namespace std::chrono_literals;
using AboutTest::aboutJson;
using AboutTest::contributorJson;
using AboutTest::redownloadReply;
using OrvyTest::ScriptedReply;

namespace {

// The one-colour 48 by 48 picture served as an avatar; avatarsLoadOrStayPlain waits for it to
// reach Ready, so the bytes must decode as a real image.
QByteArray pngBytes()
{
    return OrvyTest::pngBytes(QSize(48, 48), QColor(0x33, 0x66, 0x99));
}

// The geography credit carries a text per language, so the same credits read differently under
// zh-CN and en, while the two Git credits are plain strings that stay as they are. The handle
// appears in the version card's Git service row, not on a thanks tile.
AboutCredits testCredits()
{
    AboutCredits credits;
    credits.geographyCredit = ConfiguredText(
        QHash<QString, QString> { { "zh-CN", "地理顾问" }, { "en", "Geography adviser" } });
    credits.gitCredit = ConfiguredText(QStringLiteral("Bo Chen"));
    credits.gitServiceHandle = ConfiguredText(QStringLiteral("bchen"));
    return credits;
}

// The page on a scripted backend, on screen at a given size.
struct Page
{
    explicit Page(const QJsonObject &record, QSize size = QSize(1100, 800),
                  AboutCredits credits = testCredits())
    {
        // The reply has to be in place before the view exists, because the page asks for its
        // record by itself: the tests just wait for loaded() and do not start the first load.
        backend.server.on("GET", "/api/about", ScriptedReply::json(record));
        view = std::make_unique<AboutView>(backend.controller.get(), std::move(credits));
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    // False while the page is loading and also while it shows an error, so a test waits on it with
    // QTRY_VERIFY, and a failed load ends in a timeout.
    bool loaded() const { return view->body()->showing() == PageBody::Content; }
    IdentityBlock *identity() const { return view->versionCard()->identity(); }

    // Resizes the window until the version card's blocks are `width` wide (the
    // scroll bar may come and go with the height, so it may take a few tries).
    bool blocksAt(int width)
    {
        // Each try moves the window by the amount the blocks are off. With a window 1100 wide,
        // blocks 1000 wide and 720 wanted, the window becomes 1100 + 720 - 1000 = 820. Events are
        // processed before measuring again so the layout has caught up, and the comparison after
        // the loop also covers the fourth try.
        SplitOrStack *blocks = view->versionCard()->blocks();
        for (int attempt = 0; attempt < 4 && blocks->width() != width; ++attempt) {
            view->resize(view->width() + width - blocks->width(), view->height());
            QCoreApplication::processEvents();
        }
        return blocks->width() == width;
    }

    // Declared before the view so that it is destroyed after it: members go in reverse order, and
    // the view was given a bare pointer to this backend's controller.
    OrvyTest::ScriptedBackend backend;
    std::unique_ptr<AboutView> view;
};

// One "name / caption" string per tile, in the card's own order, so a single list comparison
// checks the texts, their order and the number of tiles.
QStringList tileTexts(PeopleCard *card)
{
    QStringList texts;
    for (PersonTile *tile : card->tiles())
        texts << tile->nameText()->text() + " / " + tile->captionText()->text();
    return texts;
}

} // namespace

// QtTest runs the private slots: initTestCase once, init before each test function and again
// before each row of a data-driven one. A slot ending in _data fills the table for the slot of the
// same name, which reads its columns with QFETCH.
class TestAboutView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The accessibility setup and the theme belong to the whole application, so they are installed
    // once, ahead of the first page.
    void initTestCase()
    {
        installAccessibility();
        applyOrvyTheme(*qApp, OrvyBrightness::Dark);
    }

    // Language and palette are shared by the whole process. Resetting them here keeps
    // englishCreditsAndMissingConfiguration, which switches to English, from changing what the
    // tests after it see.
    void init()
    {
        I18n::setLanguage(QStringLiteral("zh-CN"));
        OrvyColors::setDark(true);
    }

    void showsTheRecord()
    {
        Page page(aboutJson({ contributorJson("Ada", 12), contributorJson("Lin", 0) }));
        QCOMPARE(page.view->header()->titleText()->text(), QString("关于"));
        QCOMPARE(page.view->header()->subtitleText()->text(), T("app.tagline"));
        // Compared at once and without a retry, so it holds only while the record is still on its
        // way; the QTRY_VERIFY below is what waits for it to arrive.
        QCOMPARE(page.view->body()->showing(), PageBody::Loading);
        QVERIFY(page.view->body()->spinner()->isVisible());
        QTRY_VERIFY(page.loaded());
        QVERIFY(!page.view->body()->spinner()->isVisible());

        IdentityBlock *identity = page.identity();
        QCOMPARE(identity->nameText()->text(), QString("Brisvel ORVY"));
        QCOMPARE(identity->taglineText()->text(), T("app.tagline"));
        QCOMPARE(identity->versionPill()->label(), QString("v1.4.2"));
        QCOMPARE(identity->versionPill()->currentColours().foreground, OrvyColors::accent());
        QCOMPARE(identity->openRepositoryButton()->text(), T("about.openRepository"));
        QCOMPARE(identity->redownloadButton()->text(), T("about.redownload"));
        QVERIFY(identity->redownloadButton()->isEnabled());
        // outcome() is null until a download attempt has finished, so tests use the pointer itself
        // to tell whether an outcome is there.
        QVERIFY(!identity->outcome());

        QStringList rows;
        for (OrvyFieldRow *row : page.view->versionCard()->detailRows()) {
            rows << row->labelText()->text() + " = " + row->valueText()->text();
            QVERIFY(!row->valueText()->isSelectable());
        }
        // Comparing the whole list fixes the order and number of the rows too. The Git service
        // value comes from the handle in testCredits(), so it is not part of the scripted record.
        QCOMPARE(
            rows,
            (QStringList { T("set.platform") + " = Linux x86_64",
                           T("about.architecture") + " = " + T("about.architectureValue"),
                           T("about.sourceLanguage") + " = C++", T("about.frontend") + " = Qt 6",
                           T("about.gitService") + " = bchen", T("set.license") + " = MIT" }));

        PeopleCard *contributors = page.view->contributorsCard();
        QCOMPARE(contributors->sectionTitle()->titleText()->text(), T("about.developers"));
        QCOMPARE(contributors->sectionTitle()->subtitleText()->text(), T("about.contributorsHint"));
        // A contributor with no commits still gets a tile, with a count of 0, and is not dropped
        // from the card.
        QCOMPARE(tileTexts(contributors), (QStringList { "Ada / 12 次提交", "Lin / 0 次提交" }));
        QVERIFY(!contributors->emptyHint());
        for (PersonTile *tile : contributors->tiles()) {
            QCOMPARE(tile->width(), PersonTile::kWidth);
            // These contributors have no picture address, so no picture object is made and the
            // disc falls back to its glyph.
            QVERIFY(tile->avatar()->showsGlyph());
            QVERIFY(!tile->avatar()->picture());
        }
        // 20 apart side by side.
        QCOMPARE(contributors->tiles()[1]->x() - contributors->tiles()[0]->geometry().right() - 1,
                 20);

        // The names on this card come from the credits handed to the view, the geography one
        // first, and the captions from the translations.
        PeopleCard *thanks = page.view->thanksCard();
        QCOMPARE(thanks->sectionTitle()->titleText()->text(), T("about.thanks"));
        QCOMPARE(tileTexts(thanks),
                 (QStringList { "地理顾问 / " + T("about.thanksGeo"),
                                "Bo Chen / " + T("about.thanksGit") }));
        QVERIFY(thanks->tiles()[0]->avatar()->showsGlyph());
    }

    void englishCreditsAndMissingConfiguration()
    {
        // Set before the page is built, overriding the zh-CN that init() has just chosen.
        I18n::setLanguage(QStringLiteral("en"));
        // Both Git credits stay unset, so the thanks tile and the detail row each have to show a
        // dash in place of the missing value, and neither may disappear.
        AboutCredits partial;
        partial.geographyCredit = testCredits().geographyCredit;
        Page page(aboutJson(), QSize(1100, 800), partial);
        QTRY_VERIFY(page.loaded());
        // Spelled out instead of going through T(), so the English wording itself is checked; a
        // T() on both sides would agree in whatever language is set.
        QCOMPARE(tileTexts(page.view->thanksCard()),
                 (QStringList { "Geography adviser / Geography content guidance",
                                QString::fromUtf8("— / Git hosting and deployment") }));
        // Index 4 is the Git service row, the fifth in the list that showsTheRecord compares.
        QCOMPARE(page.view->versionCard()->detailRows()[4]->valueText()->text(),
                 QString::fromUtf8("—"));
        QCOMPARE(page.view->contributorsCard()->emptyHint()->text(), "No contributor information");
    }

    // 719 and 720 sit on either side of the switch, so moving the limit by one pixel fails a row;
    // 900 checks that the proportions hold further up.
    void blocksSplitFrom720_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("719 stacks") << 719 << false;
        QTest::newRow("720 side by side") << 720 << true;
        QTest::newRow("900 side by side") << 900 << true;
    }
    void blocksSplitFrom720()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);

        Page page(aboutJson({ contributorJson("Ada", 1) }));
        QTRY_VERIFY(page.loaded());
        QVERIFY(page.blocksAt(width));
        // The width inside the card's padding and border.
        QCOMPARE(page.view->versionCard()->width() - 2 * (VersionCard::kPadding + 1), width);
        SplitOrStack *blocks = page.view->versionCard()->blocks();
        QCOMPARE(blocks->isSideBySide(), sideBySide);
        const QRect identity = blocks->first()->geometry();
        const QRect details = blocks->second()->geometry();
        if (sideBySide) {
            // 4 : 5 of what the 32 gap leaves.
            QVERIFY(!blocks->divider()->isVisible());
            QCOMPARE(identity.x(), 0);
            // Integer division rounds down and the second block takes the rest. At 720 the first
            // is (720 - 32) * 4 / 9 = 305 wide, so the second starts at 337 and is 383 wide,
            // ending at 719. At 900 the first is 385 and the second starts at 417.
            QCOMPARE(identity.width(), (width - 32) * 4 / 9);
            QCOMPARE(details.x(), identity.width() + 32);
            QCOMPARE(details.right(), width - 1);
            QCOMPARE(identity.y(), details.y());
        } else {
            QVERIFY(blocks->divider()->isVisible());
            QCOMPARE(identity.width(), width);
            QCOMPARE(details.width(), width);
            // QRect::bottom() is y + height - 1, so adding 1 gives the first free row. Stacked,
            // the divider touches both blocks, with no gap of its own around it.
            QCOMPARE(blocks->divider()->y(), identity.bottom() + 1);
            QCOMPARE(details.y(), blocks->divider()->geometry().bottom() + 1);
        }
        // Everything of the card is inside it, whichever way it stands.
        QVERIFY(blocks->height() >= qMax(identity.bottom(), details.bottom()));
    }

    void emptyContributorsShowTheHint()
    {
        Page page(aboutJson({}));
        QTRY_VERIFY(page.loaded());
        PeopleCard *card = page.view->contributorsCard();
        QVERIFY(card->tiles().isEmpty());
        QVERIFY(card->emptyHint() && card->emptyHint()->isVisible());
        QCOMPARE(card->emptyHint()->text(), T("about.noContributors"));
    }

    void avatarsLoadOrStayPlain()
    {
        // Declared before the page so that it outlives it, and scripted before the page can ask
        // for a picture.
        OrvyTest::ScriptedBackend avatars; // only its server: a second host for pictures
        avatars.server.on("GET", "/ada.png", ScriptedReply::raw(pngBytes()));
        avatars.server.on("GET", "/gone.png", ScriptedReply::raw("nothing", 404));
        Page page(aboutJson({ contributorJson("Ada", 3, avatars.server.baseUrl() + "/ada.png"),
                              contributorJson("Gone", 2, avatars.server.baseUrl() + "/gone.png"),
                              contributorJson("Plain", 1) }));
        QTRY_VERIFY(page.loaded());
        const auto tiles = page.view->contributorsCard()->tiles();
        QCOMPARE(tiles.size(), 3);
        // picture() exists for a contributor with an address and is null for one without, so the
        // state is read on the first two tiles and the third is checked by its glyph alone.
        QTRY_COMPARE(tiles[0]->avatar()->picture()->state(), OrvyNetworkImage::State::Ready);
        QVERIFY(!tiles[0]->avatar()->showsGlyph());
        QTRY_COMPARE(tiles[1]->avatar()->picture()->state(), OrvyNetworkImage::State::Failed);
        // A picture that cannot be fetched leaves the disc without one, not "◎".
        QVERIFY(!tiles[1]->avatar()->showsGlyph());
        QVERIFY(tiles[2]->avatar()->showsGlyph());
        // A second fetch of the same picture would make this 2.
        QCOMPARE(avatars.requestsTo("GET", "/ada.png"), 1);
    }

    // The pill's text is "v" followed by the version: "1.4.2" gives "v1.4.2", and the null string
    // sent here leaves the bare "v" without failing the load.
    void anEmptyVersionShowsVAlone()
    {
        Page page(aboutJson({}, QString()));
        QTRY_VERIFY(page.loaded());
        QCOMPARE(page.identity()->versionPill()->label(), QString("v"));
    }

    void failedLoadOffersRetry()
    {
        Page page(aboutJson());
        // Scripting a route again replaces its earlier reply. The failure is put in place first
        // and load() is then run to its end, so the error state can be checked without waiting.
        page.backend.server.on("GET", "/api/about", AboutTest::failing(503, "backend asleep"));
        OrvyTest::runTask(page.view->state()->load());
        QCOMPARE(page.view->body()->showing(), PageBody::Error);
        OrvyMessage *error = page.view->body()->errorCard();
        QVERIFY(error && error->isVisible());
        QVERIFY(error->isError());
        QCOMPARE(error->titleText()->text(), T("common.error"));
        QCOMPARE(error->detailText()->text(), QString("backend asleep"));
        QCOMPARE(error->symbol()->name(), QString("error_outline"));
        QCOMPARE(error->action()->text(), T("common.retry"));
        // The cards are not shown with a failure.
        QVERIFY(!page.view->body()->content()->isVisible());

        // This version differs from the 1.4.2 the fixture sends by default, so the label checked
        // at the end shows that the record came from the retry.
        page.backend.server.on("GET", "/api/about", ScriptedReply::json(aboutJson({}, "2.0.0")));
        QTest::mouseClick(error->action(), Qt::LeftButton);
        QTRY_VERIFY(page.loaded());
        // The pointer taken before the retry is used again here, so a successful load has to hide
        // the error card and not destroy it.
        QVERIFY(!error->isVisible());
        QCOMPARE(page.identity()->versionPill()->label(), QString("v2.0.0"));
    }

    void redownloadShowsBusyThenTheOutcome_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");

        // A Ready reply has an empty message, so the text shown is built from the version that
        // came with it.
        QTest::newRow("verified") << "Ready"
                                  << "" << true << T("about.redownloadOk", { "1.5.0" });
        // A failure shows the backend's message word for word, and the version in the reply plays
        // no part.
        QTest::newRow("checksum mismatch") << "Failed"
                                           << "sha256 mismatch" << false << "sha256 mismatch";
    }
    void redownloadShowsBusyThenTheOutcome()
    {
        QFETCH(QString, state);
        QFETCH(QString, message);
        QFETCH(bool, ok);
        QFETCH(QString, shown);

        Page page(aboutJson());
        QTRY_VERIFY(page.loaded());
        ScriptedReply slow = redownloadReply(state, "1.5.0", message);
        // Keeps the reply away long enough for the busy checks below to run, yet well inside the 5
        // seconds that QTRY_VERIFY waits by default.
        slow.delay = 300ms;
        page.backend.server.on("POST", "/api/launcher/redownload", slow);
        RedownloadButton *button = page.identity()->redownloadButton();
        QTest::mouseClick(button, Qt::LeftButton);

        // No waiting between the click and these checks: the button has to turn busy within the
        // click itself, before any reply.
        QVERIFY(button->isBusy());
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), T("about.redownloading"));
        QVERIFY(button->isAnimating());
        QVERIFY(!page.identity()->outcome());
        // Clicking a busy button sends nothing more.
        QTest::mouseClick(button, Qt::LeftButton);

        QTRY_VERIFY(page.identity()->outcome());
        RedownloadOutcome *outcome = page.identity()->outcome();
        QVERIFY(outcome->isVisible());
        QCOMPARE(outcome->messageText()->text(), shown);
        QCOMPARE(outcome->symbol()->name(), ok ? QString("verified") : QString("error"));
        // On success the symbol alone takes the ok colour and the text stays muted; on failure
        // both turn to the danger colour.
        QCOMPARE(outcome->symbol()->colour(), ok ? OrvyColors::ok() : OrvyColors::danger());
        QCOMPARE(outcome->messageText()->look().colour.resolve(),
                 ok ? OrvyColors::muted() : OrvyColors::danger());
        QVERIFY(!button->isBusy());
        QVERIFY(button->isEnabled());
        QVERIFY(!button->isAnimating());
        QCOMPARE(button->text(), T("about.redownload"));
        // Two clicks were made by now, the second while the button was busy, and one request went
        // out.
        QCOMPARE(page.backend.requestsTo("POST", "/api/launcher/redownload"), 1);

        // The next attempt takes the old outcome away as it starts.
        QTest::mouseClick(button, Qt::LeftButton);
        // Checked straight after the click, so the old outcome has to go when the attempt starts
        // and not when its reply comes. The new one is then read from the page again, not through
        // the earlier pointer.
        QVERIFY(!page.identity()->outcome());
        QTRY_VERIFY(page.identity()->outcome());
    }

    // The page does not open the address itself; it posts it to the backend. A successful opening
    // leaves no outcome behind, even though the reply carries a message.
    void openRepositoryGoesThroughTheBackend()
    {
        Page page(aboutJson());
        QTRY_VERIFY(page.loaded());
        page.backend.server.on("POST", "/api/shell/open-url",
                               ScriptedReply::json(QJsonObject { { "message", "opened" } }));
        QTest::mouseClick(page.identity()->openRepositoryButton(), Qt::LeftButton);
        QTRY_COMPARE(page.backend.requestsTo("POST", "/api/shell/open-url"), 1);
        // Comparing whole objects means the body has to hold the address and nothing else.
        QCOMPARE(QJsonDocument::fromJson(page.backend.server.requests().last().body).object(),
                 (QJsonObject { { "url", "https://git.example.org/school/orvy" } }));
        QVERIFY(!page.identity()->outcome());
    }

    void theKeyboardReachesAndPressesBothActions()
    {
        Page page(aboutJson());
        QTRY_VERIFY(page.loaded());
        // Keyboard focus needs an active window; without one QApplication::focusWidget() is null
        // and the key clicks below have no target.
        QApplication::setActiveWindow(page.view.get());
        QVERIFY(QTest::qWaitForWindowActive(page.view.get()));
        page.backend.server.on("POST", "/api/shell/open-url",
                               ScriptedReply::json(QJsonObject { { "message", "" } }));
        // UpToDate has to count as a success, which isOk() confirms at the end.
        page.backend.server.on("POST", "/api/launcher/redownload",
                               redownloadReply("UpToDate", "1.4.2", ""));

        QList<QWidget *> reached;
        page.view->scrollArea()->setFocus();
        for (int i = 0; i < 12; ++i) {
            // The key goes to whichever widget has focus at that moment, so each Tab carries on
            // from where the last one landed. Twelve steps leave room for other stops, and the
            // order is not checked.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QVERIFY(reached.contains(page.identity()->openRepositoryButton()));
        QVERIFY(reached.contains(page.identity()->redownloadButton()));

        // Focus is set directly here, since the loop above may have stopped anywhere. One button
        // is pressed with Space and the other with Return, so both keys are exercised.
        page.identity()->openRepositoryButton()->setFocus();
        QTest::keyClick(page.identity()->openRepositoryButton(), Qt::Key_Space);
        QTRY_COMPARE(page.backend.requestsTo("POST", "/api/shell/open-url"), 1);
        page.identity()->redownloadButton()->setFocus();
        QTest::keyClick(page.identity()->redownloadButton(), Qt::Key_Return);
        QTRY_VERIFY(page.identity()->outcome());
        QVERIFY(page.identity()->outcome()->isOk());
    }

    void everythingShownIsInTheAccessibilityTree()
    {
        Page page(aboutJson({ contributorJson("Ada", 12) }));
        QTRY_VERIFY(page.loaded());
        // The download is made to fail on purpose, so that the tree read below contains an alert
        // as well as the cards.
        page.backend.server.on("POST", "/api/launcher/redownload",
                               redownloadReply("Failed", "", "sha256 mismatch"));
        QTest::mouseClick(page.identity()->redownloadButton(), Qt::LeftButton);
        QTRY_VERIFY(page.identity()->outcome());

        // Read after the outcome has appeared, as the tree is examined as it stands at this
        // moment. faults() is a text, empty when nothing is wrong and printed when the check
        // fails.
        const OrvyTest::TreeReading tree = OrvyTest::readTree(page.view.get());
        QVERIFY2(tree.faults().isEmpty(), qPrintable(tree.faults()));

        // The headings a reader jumps between, and the failure as an alert.
        QStringList headings;
        bool alert = false;
        for (QAccessibleInterface *node : tree.nodes) {
            if (node->role() == QAccessible::Heading)
                headings << node->text(QAccessible::Name);
            // Role and name have to match on the same node, so an alert with another text, or the
            // message under another role, does not count.
            if (node->role() == QAccessible::AlertMessage
                && node->text(QAccessible::Name) == "sha256 mismatch")
                alert = true;
        }
        // The list follows the order of the tree's nodes, so an extra, missing or misplaced
        // heading fails here.
        QCOMPARE(
            headings,
            (QStringList { "关于", "Brisvel ORVY", T("about.developers"), T("about.thanks") }));
        QVERIFY(alert);
    }
};

// Provides main() and the QApplication that qApp stands for in initTestCase. The class is declared
// in a .cpp, so its moc file is included below it.
QTEST_MAIN(TestAboutView)
#include "test_about_view.moc"
