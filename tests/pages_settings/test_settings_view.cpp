// The settings page as a user meets it, headless: the real widgets on a
// scripted backend, moved with the mouse and the keyboard, checked by what they
// show and by what reaches the backend.
#include "settings_fixture.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"
#include "core/palette.h"
#include "keyboard/reading_order.h"
#include "pages/common/labelled_field.h"
#include "pages/common/page_scroll_area.h"
#include "pages/common/status_switcher.h"
#include "pages/settings/appearance_card.h"
#include "pages/settings/backend_card.h"
#include "pages/settings/display_block.h"
#include "pages/settings/downloads_card.h"
#include "pages/settings/general_card.h"
#include "pages/settings/language_list.h"
#include "pages/settings/memory_card.h"
#include "pages/settings/setting_row.h"
#include "pages/settings/settings_card.h"
#include "pages/settings/settings_columns.h"
#include "pages/settings/settings_header.h"
#include "pages/settings/settings_view.h"
#include "pages/settings/sources_card.h"
#include "pages/settings/stepped_slider.h"
#include "pages/settings/storage_card.h"
#include "pages/settings/teacher_card.h"
#include "pages/settings/update_card.h"
#include "theme/apply_theme.h"
#include "widgets/components/orvy_field_row.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_page_header.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_segmented_buttons.h"
#include "widgets/controls/orvy_spinner.h"
#include "widgets/controls/orvy_switch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

using namespace orvy;
using OrvyTest::ScriptedReply;
using SettingsTest::settingsJson;

namespace {

// The page on a scripted backend, on screen, once its opening reload ended.
struct Page
{
    // Builds the backend with `changes` applied to its settings record, shows the view at `size`,
    // and returns only when the page is drawn and the request log is empty. Tests can then act at
    // once and count requests from zero.
    explicit Page(const QJsonObject &changes = {}, QSize size = QSize(1200, 900))
        : backend(changes)
    {
        // Read before the view exists, so the opening reload shows up as a higher revision. Read
        // later, it might already include that reload and the wait below would never end.
        const int startUpRevision = backend.controller->settingsRevision();
        view = std::make_unique<SettingsView>(backend.controller.get());
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // One read comes from the controller's start-up and the second from the view's opening
        // reload.
        QTRY_COMPARE(backend.requestsTo("GET", "/api/settings"), 2);
        // The opening reload has ended once its record is taken and drawn;
        // the request reaching the server says nothing of its reply.
        QTRY_VERIFY(backend.controller->settingsRevision() > startUpRevision
                    && view->state()->syncedRevision() == backend.controller->settingsRevision());
        // Drops the start-up traffic, so that later checks of saves and request counts see only
        // what the test itself causes.
        backend.server.clearRequests();
    }

    // Sizes the window until the cards' area is `width` wide (the scroll bar
    // may come and go as the layout changes).
    void setCardsWidth(int width)
    {
        // Adds the missing width to the window and measures again: with the window at 1100, the
        // columns at 1040 and a target of 960, it resizes to 1020. A scroll bar that comes or goes
        // then shifts the result, hence up to four rounds. The caller checks that the width was
        // reached.
        for (int attempt = 0; attempt < 4 && view->columns()->width() != width; ++attempt) {
            view->resize(view->width() + width - view->columns()->width(), view->height());
            QCoreApplication::processEvents();
        }
    }

    // Declared before `view`, so it is destroyed after it: the view works on a raw pointer to this
    // backend's controller.
    SettingsTest::Backend backend;
    std::unique_ptr<SettingsView> view;
};

// Where the thumb of `slider` stands at `value`, in the slider's coordinates.
QPoint thumbAt(QSlider *slider, int value)
{
    // The thumb's left edge travels over the slider's width less one thumb, and half a thumb is
    // added to hit its centre. With a width of 220, a thumb of 20 and a range of 0 to 100, value
    // 25 gives 50 + 10 = 60.
    const int thumb = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
    const int span = slider->width() - thumb;
    const int x = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span)
        + thumb / 2;
    return { x, slider->height() / 2 };
}

// Reads the card titles in the order given. The cast is unchecked, so each widget passed in must
// be a SettingsCard.
QStringList titles(const QList<QWidget *> &cards)
{
    QStringList out;
    for (QWidget *card : cards)
        out << static_cast<SettingsCard *>(card)->sectionTitle()->titleText()->text();
    return out;
}

} // namespace

// Qt Test runs the private slots one after another in one process, so the language, the palette
// mode and the contrast outlive a test. The tests build their own backend and view, and `init`
// puts the language and mode back.
class TestSettingsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        OrvyColors::setDark(true);
        applyOrvyTheme(*qApp, OrvyBrightness::Dark);
    }

    // Runs before each test and again before each data row. `languageList` leaves the language at
    // English and `theThemeChangesAtOnce` leaves the light mode, while other tests compare against
    // Chinese literals and dark colours.
    void init()
    {
        I18n::setLanguage(QStringLiteral("zh-CN"));
        OrvyPalette::setMode(OrvyThemeMode::Dark);
    }

    // The `false` keeps the fixture from starting the controller, so the view is built with no
    // record to show. The same view must then switch to its content by itself once bootstrap has
    // run.
    void aSpinnerUntilThereIsARecord()
    {
        SettingsTest::Backend backend({}, false);
        SettingsView view(backend.controller.get());
        view.resize(1000, 700);
        view.show();
        QCOMPARE(view.body()->showing(), PageBody::Loading);
        QVERIFY(view.body()->spinner()->isVisible());
        // The header stays hidden along with the content while loading, so the spinner stands
        // alone.
        QVERIFY(!view.header()->isVisible());

        // The controller comes up; the page follows it.
        OrvyTest::runTask(backend.controller->bootstrap());
        QTRY_COMPARE(view.body()->showing(), PageBody::Content);
        QVERIFY(view.header()->isVisible());
        QCOMPARE(view.header()->header()->titleText()->text(), T("set.title"));
        // A first load is not an action of the user and leaves no notice.
        QVERIFY(!view.header()->noticePill());
        QCOMPARE(view.storageCard()->modelRow()->valueText()->text(),
                 QString("/home/teacher/.ORVY/model"));
    }

    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");

        // The full list is the single-column order. Two columns deal it out in turn, even
        // positions to the left and odd ones to the right: position 1 (外观) opens the right column
        // and position 2 (内存) is second in the left.
        const QStringList all { "常规", "外观", "内存",     "模型源", "存储",
                                "更新", "下载", "本地后端", "共享",   "老师 PIN" };
        // The two rows sit on either side of the threshold: 959 still gives one column, 960 is the
        // first width with two.
        QTest::newRow("959: one column") << 959 << all << QStringList();
        QTest::newRow("960: two columns")
            << 960 << QStringList { "常规", "内存", "存储", "下载", "共享" }
            << QStringList { "外观", "模型源", "更新", "本地后端", "老师 PIN" };
    }
    // An empty `right` list stands for the one-column layout, and the expected column count is
    // derived from it.
    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);

        Page page({}, QSize(1100, 900));
        page.setCardsWidth(width);
        // Confirms that the helper reached the exact width. One pixel off would test the wrong
        // side of the threshold.
        QCOMPARE(page.view->columns()->width(), width);
        QCOMPARE(page.view->columns()->columnCount(), right.isEmpty() ? 1 : 2);
        QCOMPARE(titles(page.view->columns()->column(0)), left);
        if (right.isEmpty())
            return;
        QCOMPARE(titles(page.view->columns()->column(1)), right);
        // Equal columns, 16 apart, each from the top down.
        QTRY_VERIFY(page.view->generalCard()->width() > 0);
        // The geometries are in parent coordinates, so comparing them directly relies on the cards
        // sharing a parent.
        const QRect general = page.view->generalCard()->geometry();
        QCOMPARE(page.view->appearanceCard()->width(), general.width());
        // At 960 with a gap of 16 each column is (960 - 16) / 2 = 472 wide.
        QCOMPARE(general.width(), (width - SettingsColumns::kGap) / 2);
        QCOMPARE(page.view->appearanceCard()->y(), general.y());
        // Memory is the second card of the left column, so it must start below the end of the
        // general card.
        QVERIFY(page.view->memoryCard()->y() > general.bottom());
    }

    void thePageScrolls()
    {
        Page page({}, QSize(700, 500));
        QScrollBar *bar = page.view->scrollArea()->verticalScrollBar();
        // A maximum above zero means the content is taller than the viewport. It is polled because
        // the range is set only when the layout has settled.
        QTRY_VERIFY(bar->maximum() > 0);
    }

    // A drag has two stages: moves change only what the page shows, and the release sends the last
    // value. Saving on each move would send a request for each position passed on the way.
    void theFrameRateSavesOnceOnRelease()
    {
        Page page;
        SteppedSlider *slider = page.view->generalCard()->fpsSlider();
        QCOMPARE(slider->value(), 120);
        QCOMPARE(page.view->generalCard()->fpsRow()->valueText()->text(), QString("120"));

        // Pressed where the thumb stands, so the press takes hold of it without changing the
        // value.
        QTest::mousePress(slider, Qt::LeftButton, {}, thumbAt(slider, 120));
        // Four moves with no release. Only 72, the last one, may ever reach the backend.
        for (int value : { 110, 96, 80, 72 })
            QTest::mouseMove(slider, thumbAt(slider, value));
        // While the thumb is held: the label follows, nothing is sent.
        QCOMPARE(slider->value(), 72);
        // The state already reports the dragged value although the stored record still holds 120,
        // so the label and the slider agree during the drag.
        QCOMPARE(page.view->state()->shownRenderFps(), 72);
        QCOMPARE(page.view->generalCard()->fpsRow()->valueText()->text(), QString("72"));
        QVERIFY(slider->isValueLabelShown());
        QCOMPARE(slider->valueLabel(), QString("72"));
        // Gives a save that was queued by the moves the chance to go out before the list is
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(page.backend.saves().isEmpty());

        QTest::mouseRelease(slider, Qt::LeftButton, {}, thumbAt(slider, 72));
        QVERIFY(!slider->isValueLabelShown());
        // The whole list is compared, so a save sent for 110, 96 or 80 would fail here even if it
        // arrived late.
        QTRY_COMPARE(page.backend.saves(),
                     (QList<QJsonObject> { QJsonObject { { "renderFps", 72 } } }));
        // The notice follows the backend's answer, so it has to be waited for.
        QTRY_VERIFY(page.view->header()->noticePill());
        QCOMPARE(page.view->header()->noticePill()->label(), T("common.applied"));
        QCOMPARE(page.view->header()->noticePill()->currentColours().foreground, OrvyColors::ok());
        QCOMPARE(slider->value(), 72);
    }

    // A key press has no release to wait for, so each one is a finished change and saves by
    // itself.
    void slidersMovedFromTheKeyboardSaveAtOnce_data()
    {
        QTest::addColumn<bool>("memory");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("sent");

        // The slider starts at its upper end, 120. Left and Page Down both lead to 96, and Home
        // goes to the lower end, 24.
        QTest::newRow("fps, left") << false << int(Qt::Key_Left) << 96;
        QTest::newRow("fps, home") << false << int(Qt::Key_Home) << 24;
        QTest::newRow("fps, page down") << false << int(Qt::Key_PageDown) << 96;
        // From 2048, Right adds 256 and gives 2304, while Page Up adds 1024 and gives 3072. End
        // goes straight to the maximum, 16384.
        QTest::newRow("memory, right") << true << int(Qt::Key_Right) << 2304;
        QTest::newRow("memory, page up") << true << int(Qt::Key_PageUp) << 3072;
        QTest::newRow("memory, end") << true << int(Qt::Key_End) << 16384;
    }
    void slidersMovedFromTheKeyboardSaveAtOnce()
    {
        QFETCH(bool, memory);
        QFETCH(int, key);
        QFETCH(int, sent);

        // Automatic memory is turned off because a disabled slider takes neither focus nor keys.
        // The frame rate rows are not affected by it.
        Page page({ { "memoryAuto", false } });
        SteppedSlider *slider
            = memory ? page.view->memoryCard()->slider() : page.view->generalCard()->fpsSlider();
        slider->setFocus(Qt::TabFocusReason);
        QVERIFY(slider->hasFocus());
        QTest::keyClick(slider, Qt::Key(key));
        const QString name = memory ? "memoryMb" : "renderFps";
        QTRY_COMPARE(page.backend.saves(), (QList<QJsonObject> { QJsonObject { { name, sent } } }));
        QTRY_VERIFY(page.view->header()->noticePill());
        // The memory row carries its unit ("2304 MB"), the frame rate is a bare number.
        const QString shown = memory ? QString::number(sent) + " MB" : QString::number(sent);
        SettingRow *row
            = memory ? page.view->memoryCard()->sliderRow() : page.view->generalCard()->fpsRow();
        QCOMPARE(row->valueText()->text(), shown);
    }

    // Without focus the slider must let the wheel pass, or scrolling the page with the pointer
    // over it would change a setting and save it.
    void aWheelOverAnUnfocusedControlScrollsInstead()
    {
        Page page({}, QSize(900, 500));
        SteppedSlider *slider = page.view->generalCard()->fpsSlider();
        QVERIFY(!slider->hasFocus());
        // One notch downwards: -120 is the angle delta of a single wheel step. It is sent straight
        // to the slider, so the test does not depend on where the real pointer is.
        QWheelEvent wheel(QPointF(slider->rect().center()),
                          QPointF(slider->mapToGlobal(slider->rect().center())), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
        QCOMPARE(slider->value(), 120);
        QCoreApplication::processEvents();
        QVERIFY(page.backend.saves().isEmpty());
    }

    void theMemorySliderWaitsForTheSwitch()
    {
        Page page; // automatic
        MemoryCard *card = page.view->memoryCard();
        QVERIFY(card->autoSwitch()->isChecked());
        QVERIFY(!card->slider()->isEnabled());
        QCOMPARE(card->sliderRow()->valueText()->text(), QString("2048 MB"));
        QCOMPARE(card->usageHint()->text(), QString("当前占用: 2048 MB / 15872 MB"));
        // A disabled slider does not move.
        QTest::mousePress(card->slider(), Qt::LeftButton, {}, thumbAt(card->slider(), 2048));
        QTest::mouseMove(card->slider(), thumbAt(card->slider(), 8192));
        QTest::mouseRelease(card->slider(), Qt::LeftButton, {}, thumbAt(card->slider(), 8192));
        // Press, move and release were all aimed at a new value, yet the slider keeps 2048.
        QCOMPARE(card->slider()->value(), 2048);

        // Off: sent at once, no notice, and the slider is free.
        QTest::mouseClick(card->autoSwitch(), Qt::LeftButton);
        // Checked without waiting: the slider follows the switch itself, not the backend's answer
        // to the save.
        QVERIFY(card->slider()->isEnabled());
        QTRY_COMPARE(page.backend.saves(),
                     (QList<QJsonObject> { QJsonObject { { "memoryAuto", false } } }));
        // The switch changes visibly by itself, so its save leaves no notice, unlike the slider's
        // save further down.
        QCoreApplication::processEvents();
        QVERIFY(!page.view->header()->noticePill());

        // Dragged to the end: one save of the end value.
        SteppedSlider *slider = card->slider();
        QTest::mousePress(slider, Qt::LeftButton, {}, thumbAt(slider, 2048));
        QTest::mouseMove(slider, thumbAt(slider, 9000));
        // The pointer leaves the slider by 40 pixels with the button still held. The value stops
        // at the maximum, 16384, and the drag goes on until the release.
        QTest::mouseMove(slider, QPoint(slider->width() + 40, slider->height() / 2));
        QCOMPARE(card->sliderRow()->valueText()->text(), QString("16384 MB"));
        QTest::mouseRelease(slider, Qt::LeftButton, {},
                            QPoint(slider->width() + 40, slider->height() / 2));
        // The first save is the switch and the second the whole drag. The 9000 passed on the way
        // is not sent.
        QTRY_COMPARE(page.backend.saves().size(), 2);
        QCOMPARE(page.backend.saves().last(), (QJsonObject { { "memoryMb", 16384 } }));
        QTRY_VERIFY(page.view->header()->noticePill());
    }

    void languageList()
    {
        Page page;
        LanguageList *list = page.view->generalCard()->languageList();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), T("set.language.auto"));
        QCOMPARE(list->itemData(0).toString(), QString("auto"));
        QCOMPARE(list->itemText(2), QString("English"));
        // The stored language is the middle entry, so a single Down in the opened list lands on
        // English.
        QCOMPARE(list->currentIndex(), 1);
        QCOMPARE(list->accessibleName(), T("set.language"));

        // Picked from the keyboard: the list opens, Down, Enter.
        list->setFocus(Qt::TabFocusReason);
        list->showPopup();
        QTRY_VERIFY(list->view()->isVisible());
        // The keys go to the popup's view, which handles them while the list is open, and not to
        // the list itself.
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_COMPARE(page.backend.saves(),
                     (QList<QJsonObject> { QJsonObject { { "language", "en" } } }));
        // A saved language also switches the language of the whole application. `init` restores it
        // for the next test.
        QTRY_COMPARE(I18n::language(), QString("en"));
    }

    // The list falls back to its first entry for a code it does not know, but the state keeps
    // "fr-CA". Merely showing the record must not write "auto" over it, hence the check that
    // nothing was saved.
    void anUnknownLanguageShowsAsAuto()
    {
        Page page({ { "language", "fr-CA" } });
        QCOMPARE(page.view->generalCard()->languageList()->currentIndex(), 0);
        QCOMPARE(page.view->state()->shownLanguage(), QString("fr-CA"));
        QCoreApplication::processEvents();
        QVERIFY(page.backend.saves().isEmpty());
    }

    void theThemeChangesAtOnce()
    {
        Page page;
        OrvySegmentedButtons *choice = page.view->appearanceCard()->themeChoice();
        QCOMPARE(choice->count(), 3);
        QCOMPARE(choice->segmentText(2), T("set.theme.system"));
        QCOMPARE(choice->selected(), 0);
        // Holds the answers back for 200 ms, so the checks right after the click can pass only if
        // the theme changes without waiting for the backend.
        page.backend.replyDelay = std::chrono::milliseconds(200);
        // The segments are parts of one widget, so the click has to be aimed at the rectangle of
        // the wanted one.
        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->segmentRect(1).center());
        QCOMPARE(OrvyPalette::mode(), OrvyThemeMode::Light);
        QCOMPARE(choice->selected(), 1);
        QTRY_COMPARE(page.backend.saves(),
                     (QList<QJsonObject> { QJsonObject { { "theme", "light" } } }));
        QTRY_VERIFY(page.view->header()->noticePill());
    }

    // Contrast changes the look at once; a display size other than the one
    // the window was made with is stored and waits for the next start, and
    // the card says so.
    void contrastAndDisplaySize()
    {
        Page page;
        DisplayBlock *display = page.view->appearanceCard()->display();
        OrvySegmentedButtons *contrast = display->contrastChoice();
        OrvySegmentedButtons *size = display->sizeChoice();
        QCOMPARE(contrast->accessibleName(), T("set.contrast"));
        QCOMPARE(size->accessibleName(), T("set.uiScale"));
        QCOMPARE(size->count(), 5);
        QCOMPARE(size->segmentText(4), QStringLiteral("200 %"));
        QCOMPARE(size->selected(), 0);
        QVERIFY(!display->restartNote()->isVisible());

        QTest::mouseClick(contrast, Qt::LeftButton, {}, contrast->segmentRect(1).center());
        // Checked without waiting, as contrast takes effect before its save is answered.
        QCOMPARE(OrvyPalette::contrast(), OrvyContrast::High);
        QTRY_COMPARE(page.backend.saves(),
                     (QList<QJsonObject> { QJsonObject { { "contrast", "high" } } }));

        QTest::mouseClick(size, Qt::LeftButton, {}, size->segmentRect(4).center());
        QTRY_COMPARE(page.backend.saves().size(), 2);
        // The size is stored as a plain percentage, so the segment "200 %" is sent as the number
        // 200.
        QCOMPARE(page.backend.saves().last(), (QJsonObject { { "uiScale", 200 } }));
        QCOMPARE(size->selected(), 4);
        // The note was hidden while the choice matched the running window and appears once the two
        // differ.
        QTRY_VERIFY(display->restartNote()->isVisible());
        QCOMPARE(display->restartNote()->text(), T("set.uiScale.nextStart"));
        // Contrast belongs to the whole process and `init` does not reset it, so it is put back
        // here for the tests that follow.
        OrvyPalette::setContrast(OrvyContrast::Standard);
    }

    void readOnlyCards()
    {
        Page page;
        const auto &lines = page.view->sourcesCard()->sourceLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].name->text(), QString("Sample models"));
        QCOMPARE(lines[0].pill->label(), T("set.sourceEnabled"));
        QCOMPARE(lines[0].pill->currentColours().foreground, OrvyColors::ok());
        QCOMPARE(lines[1].url->text(), QString("https://models.example.school/orvy/root"));
        QCOMPARE(lines[1].pill->label(), QString("—"));
        // The neutral look: the placeholder colours, whatever colour was named.
        QCOMPARE(lines[1].pill->currentColours().background, OrvyColors::surfaceAlt());
        QCOMPARE(lines[1].pill->currentColours().foreground, OrvyColors::faint());

        StorageCard *storage = page.view->storageCard();
        // Selectable text lets the user copy the path out of the page.
        QVERIFY(storage->modelRow()->valueText()->isSelectable());
        QCOMPARE(storage->dataRow()->valueText()->text(),
                 QString("/home/teacher/.ORVY/model-data"));
        UpdateCard *update = page.view->updateCard();
        QCOMPARE(update->sourceRow()->valueText()->text(), QString("file:///srv/orvy-updates"));
        QVERIFY(update->autoSwitch()->isChecked());
        BackendCard *backend = page.view->backendCard();
        QCOMPARE(backend->apiRow()->labelText()->text(), QString("API"));
        // Compared with the scripted server's own address, as the row shows where the controller
        // really connects.
        QCOMPARE(backend->apiRow()->valueText()->text(), page.backend.server.baseUrl());
        QCOMPARE(backend->versionRow()->valueText()->text(), QString("1.4.2"));
        QCOMPARE(backend->platformRow()->valueText()->text(), QString("linux-x64"));
    }

    void backendHostLine_data()
    {
        QTest::addColumn<QJsonValue>("health"); // undefined: no health record
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");

        // A default QJsonValue is null and so not an object, which makes the test script a 500 for
        // the health request. The card then shows a dash in the muted colour.
        QTest::newRow("absent") << QJsonValue() << "—"
                                << "muted";
        QTest::newRow("ok") << QJsonValue(QJsonObject { { "uiAvailable", true } }) << "可用"
                            << "ok";
        QTest::newRow("unavailable")
            << QJsonValue(QJsonObject { { "uiAvailable", false } }) << "不可用"
            << "danger";
        // The reason is appended to the state after a middle dot. Without a reason, as in the row
        // above, no separator is left behind.
        QTest::newRow("unavailable with a reason")
            << QJsonValue(QJsonObject { { "uiAvailable", false }, { "uiError", "no display" } })
            << "不可用 · no display"
            << "danger";
    }
    void backendHostLine()
    {
        QFETCH(QJsonValue, health);
        QFETCH(QString, text);
        QFETCH(QString, colour);

        // Left unstarted so that the health reply can be scripted before bootstrap asks for it.
        SettingsTest::Backend backend({}, false);
        backend.server.on("GET", "/api/health",
                          health.isObject() ? ScriptedReply::json(health)
                                            : SettingsTest::failing(500, "no health"));
        OrvyTest::runTask(backend.controller->bootstrap());
        SettingsView view(backend.controller.get());
        // Read straight after construction, without showing the view or waiting: the card is
        // filled in from the record the controller already has.
        OrvyText *value = view.backendCard()->hostRow()->valueText();
        QCOMPARE(value->text(), text);
        // The data rows name the colour and it is looked up only here, because Qt Test calls the
        // data function before `init` has set the palette mode.
        const QColor expected = colour == "ok" ? OrvyColors::ok()
            : colour == "danger"               ? OrvyColors::danger()
                                               : OrvyColors::muted();
        QCOMPARE(value->look().colour.resolve(), expected);
    }

    // The steps build on one another: the notice left by one action is what the next must replace
    // or leave alone, and the update requests are counted across two buttons.
    void theActionsLeaveTheirNotices()
    {
        Page page;
        StorageCard *storage = page.view->storageCard();
        page.backend.server.on("POST", "/api/shell/open-folder",
                               SettingsTest::failing(500, "no file manager"));
        QTest::mouseClick(storage->openFolderButton(), Qt::LeftButton);
        QTRY_VERIFY(page.view->header()->noticePill());
        // When the backend refuses, its own message becomes the notice.
        QCOMPARE(page.view->header()->noticePill()->label(), QString("no file manager"));

        page.backend.server.on("POST", "/api/update/check",
                               ScriptedReply::json(QJsonObject { { "message", "ok" } }));
        QTest::mouseClick(storage->clearCacheButton(), Qt::LeftButton);
        // A pill is already up from the failed action, so waiting for one to appear would prove
        // nothing. The label has to change.
        QTRY_COMPARE(page.view->header()->noticePill()->label(), T("set.cacheCleared"));
        // Clearing the cache posts to the same route as the update check, so the count is 1 here
        // and 2 after the check button below.
        QCOMPARE(page.backend.requestsTo("POST", "/api/update/check"), 1);

        QTest::mouseClick(page.view->updateCard()->checkNowButton(), Qt::LeftButton);
        QTRY_COMPARE(page.backend.requestsTo("POST", "/api/update/check"), 2);
        // Waits for the check to finish before looking at the notice, as a notice from it could
        // come only with its answer. The old text must still be there.
        QTRY_VERIFY(!page.backend.controller->updateBusy());
        QCOMPARE(page.view->header()->noticePill()->label(), T("set.cacheCleared"));

        QTest::mouseClick(page.view->updateCard()->autoSwitch(), Qt::LeftButton);
        // Only the settings change counts as a save; the posts above do not appear in this list.
        QTRY_COMPARE(page.backend.saves(),
                     (QList<QJsonObject> { QJsonObject { { "autoUpdateOnStartup", false } } }));
    }

    void theDownloadLimitIsASwitchAndAFieldInKBps()
    {
        Page page;
        DownloadsCard *card = page.view->downloadsCard();
        QCOMPARE(card->sectionTitle()->titleText()->text(), T("set.downloads"));
        QCOMPARE(card->limitSwitch()->accessibleName(), T("set.downloadLimit"));
        QCOMPARE(card->speedField()->accessibleName(), T("set.downloadLimit.speed"));
        QVERIFY(!card->limitSwitch()->isChecked());
        // Off, the field holds the limit the switch will save, and cannot change.
        QVERIFY(!card->speedField()->isEnabled());
        // The field shows the default in advance, and the save after the switch is turned on sends
        // that same number, 2048.
        QCOMPARE(card->speedField()->value(), SettingsState::kDefaultDownloadLimitKBps);
        QVERIFY(card->speedField()->text().endsWith(QStringLiteral("KB/s")));

        QTest::mouseClick(card->limitSwitch(), Qt::LeftButton);
        QTRY_COMPARE(page.backend.saves(),
                     (QList<QJsonObject> { QJsonObject { { "downloadLimitKBps", 2048 } } }));
        QTRY_VERIFY(card->speedField()->isEnabled());
        QVERIFY(card->limitSwitch()->isChecked());

        // A typed limit is saved once it is confirmed, not digit by digit.
        card->speedField()->setFocus();
        // In a spin box this selects the number without its suffix, so the typed digits replace
        // the value and "KB/s" stays.
        card->speedField()->selectAll();
        QTest::keyClicks(card->speedField(), QStringLiteral("512"));
        // Still just the save from the switch. Saving digit by digit would have sent limits of 5
        // and 51 on the way to 512.
        QCOMPARE(page.backend.saves().size(), 1);
        QTest::keyClick(card->speedField(), Qt::Key_Return);
        QTRY_COMPARE(page.backend.saves().size(), 2);
        QCOMPARE(page.backend.saves().last(), (QJsonObject { { "downloadLimitKBps", 512 } }));

        QTest::mouseClick(card->limitSwitch(), Qt::LeftButton);
        QTRY_COMPARE(page.backend.saves().size(), 3);
        // Off is stored as a limit of 0; there is no separate flag for the switch.
        QCOMPARE(page.backend.saves().last(), (QJsonObject { { "downloadLimitKBps", 0 } }));
        QTRY_VERIFY(!card->speedField()->isEnabled());
        // The field does not follow the stored 0. It keeps 512, the limit last in use, although it
        // is disabled.
        QCOMPARE(card->speedField()->value(), 512);
    }

    void tabReachesEveryControlInReadingOrder()
    {
        // The changes enable the memory slider and the speed field, which the default record
        // leaves disabled. The width gives two columns; in a single one the appearance card would
        // come second.
        Page page({ { "memoryAuto", false }, { "downloadLimitKBps", 1024 } }, QSize(1200, 900));
        const QList<QWidget *> controls {
            page.view->generalCard()->languageList(),
            page.view->generalCard()->fpsSlider(),
            page.view->memoryCard()->autoSwitch(),
            page.view->memoryCard()->slider(),
            page.view->storageCard()->openFolderButton(),
            page.view->storageCard()->clearCacheButton(),
            page.view->downloadsCard()->limitSwitch(),
            page.view->downloadsCard()->speedField(),
            page.view->appearanceCard()->themeChoice(),
            page.view->updateCard()->autoSwitch(),
            page.view->updateCard()->checkNowButton(),
        };
        // Left column first, then the right one, as a reader goes; the shell
        // moves Tab along this order.
        QList<QWidget *> visited;
        // The order also holds widgets that are not listed above, and these are passed over. A
        // listed control that is missing, out of place or met twice makes the two lists differ.
        for (QWidget *widget : orvy::readingOrder(page.view.get())) {
            if (controls.contains(widget))
                visited << widget;
        }
        QCOMPARE(visited, controls);
    }

    void aNewRecordRedrawsThePage()
    {
        Page page;
        // Replaces the record the server holds, as if it had been changed elsewhere. The page
        // learns of it only through the reload below.
        page.backend.stored = settingsJson({ { "renderFps", 48 },
                                             { "memoryAuto", false },
                                             { "memoryMb", 4096 },
                                             { "sources", QJsonArray {} } });
        OrvyTest::runTask(page.backend.controller->reloadSettings());
        // Compared without waiting, so the cards must be redrawn by the time the reload task has
        // ended.
        QCOMPARE(page.view->generalCard()->fpsSlider()->value(), 48);
        QVERIFY(page.view->memoryCard()->slider()->isEnabled());
        QCOMPARE(page.view->memoryCard()->sliderRow()->valueText()->text(), QString("4096 MB"));
        QVERIFY(page.view->sourcesCard()->sourceLines().isEmpty());
    }

    // The teacher card goes (the page closing) while the lock's status is read
    // again after a new PIN was taken: the answer that the PIN is in force
    // finds no fields left to clear.
    void closingWhileANewPinIsTakenDropsTheAnswer()
    {
        SettingsTest::Backend backend;
        // No PIN is set and the lock is open, so the card offers to set one as soon as this status
        // is read.
        backend.server.on(
            "GET", "/api/teacher",
            ScriptedReply::json(QJsonObject { { "pinSet", false }, { "unlocked", true } }));
        backend.server.on("PUT", "/api/teacher/pin",
                          ScriptedReply::json(QJsonObject { { "message", "The PIN is set" } }));
        // Counts the answers that reached the client, not the requests the server saw. The card
        // goes between the two, so only the arrived answer shows that the case took place.
        int statusReads = 0;
        // The network clients are found through the application object, so the backend has to
        // exist first. They are connected before the card is made, which lets its first read count
        // too.
        for (auto *client : qApp->findChildren<QNetworkAccessManager *>()) {
            connect(client, &QNetworkAccessManager::finished, this,
                    [&statusReads](QNetworkReply *reply) {
                        if (reply->url().path() == u"/api/teacher")
                            ++statusReads;
                    });
        }
        // The card is tested without the view around it. It is declared after the state it points
        // to, so it is destroyed first even if the test ends early.
        SettingsState settings(backend.controller.get());
        auto card = std::make_unique<TeacherCard>(&settings, backend.controller.get());
        card->show();
        QVERIFY(QTest::qWaitForWindowExposed(card.get()));
        QTRY_VERIFY(card->setButton()->isEnabled());
        // The card's first read has been answered. The second can then only be the one that
        // follows the new PIN.
        QCOMPARE(statusReads, 1);
        // The card is destroyed at the moment the second status request arrives. The check for the
        // earlier PUT tells that request from the first one, and the reset runs from the server's
        // signal, outside the card's own click handling.
        connect(&backend.server, &OrvyTest::ScriptedHttpServer::requestReceived, this,
                [&card, &backend](const OrvyTest::ScriptedRequest &request) {
                    if (request.path == "/api/teacher"
                        && backend.requestsTo("PUT", "/api/teacher/pin"))
                        card.reset();
                });

        card->newPinField()->edit()->setText(QStringLiteral("2468"));
        QTest::mouseClick(card->setButton(), Qt::LeftButton);
        QTRY_VERIFY(!card);
        // The answer arrives with the card gone. Getting this far without touching the destroyed
        // fields is the point of the test.
        QTRY_COMPARE(statusReads, 2);
        // Losing the card must not cause the PIN to be sent again.
        QCOMPARE(backend.requestsTo("PUT", "/api/teacher/pin"), 1);
    }
};

// Creates the QApplication that `qApp` refers to in the tests and runs the slots. The class is
// declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestSettingsView)
#include "test_settings_view.moc"
