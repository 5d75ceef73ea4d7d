// The home page as a user meets it, headless: the real widgets on a scripted
// backend, clicked with QtTest, checked by what they show.
#include "home_fixture.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "pages/common/clamped_text.h"
#include "pages/common/image_load_queue.h"
#include "pages/common/notice_slot.h"
#include "pages/common/page_scroll_area.h"
#include "pages/common/status_switcher.h"
#include "pages/home/empty_state.h"
#include "pages/home/hero_card.h"
#include "pages/home/home_view.h"
#include "pages/home/model_card.h"
#include "pages/home/model_cover.h"
#include "pages/home/model_grid.h"
#include "pages/home/preview_fallback.h"
#include "pages/home/section_header.h"
#include "support/png_bytes.h"
#include "support/task_runner.h"
#include "widgets/components/orvy_message.h"
#include "widgets/components/orvy_metric.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_dialog.h"
#include "widgets/controls/orvy_network_image.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace orvy;
using HomeTest::modelJson;
using HomeTest::modelList;
using OrvyTest::ScriptedReply;

namespace {

// A real image and not just some bytes, because a cover counts as Ready only once its picture can
// be decoded.
QByteArray pngBytes()
{
    return OrvyTest::pngBytes(QSize(64, 32), QColor(0x33, 0x66, 0x99));
}

// The page on a scripted backend, on screen at a given size.
struct Page
{
    explicit Page(const QJsonArray &models, QSize size = QSize(1100, 800))
    {
        // Scripted before the view exists, so that its first load already finds this list.
        backend.server.on("GET", "/api/models", ScriptedReply::json(models));
        view = std::make_unique<HomeView>(backend.controller.get());
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    // False from the start, as the state begins in loading. It says only that the load has ended,
    // not that it went well or that the cards are built.
    bool settled() const { return !view->state()->loading(); }
    // May be null: the grid builds cards only near the visible part and after a layout. That is
    // why the tests wait for a card before they use it.
    ModelCard *card(int index) const { return view->grid()->card(index); }

    // Declared before the view, so it is destroyed after it: the view works with this backend's
    // controller until its own end.
    HomeTest::Backend backend;
    std::unique_ptr<HomeView> view;
};

// The confirmation open over the page's window, if any.
OrvyDialog *openDialog(QWidget *page)
{
    // Searches from the window, because the dialog lies over the whole window and need not be a
    // child of the page.
    for (OrvyDialog *dialog : page->window()->findChildren<OrvyDialog *>()) {
        // A dialog that has been answered may exist a little longer. Leaving out those that are
        // done makes the answer count at once.
        if (dialog->isVisible() && !dialog->isDone())
            return dialog;
    }
    return nullptr;
}

// Finds a button by its visible text, so callers pass the translated label. Gives null when no
// button carries that text.
QPushButton *dialogButton(OrvyDialog *dialog, const QString &text)
{
    for (QPushButton *button : dialog->card()->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QJsonArray manyModels(int count)
{
    QJsonArray list;
    // Ids are padded to three digits, so i = 7 gives "m007"; a test that scripts the preview
    // routes has to build them the same way. The last argument says that the model has a preview.
    for (int i = 0; i < count; ++i)
        list.append(modelJson(QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0')),
                              QStringLiteral("Model %1").arg(i), { QStringLiteral("tag") }, true));
    return list;
}

} // namespace

class TestHomeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Several tests compare with literal Chinese texts such as the model count, so the
        // language has to be fixed and not taken from the system.
        I18n::setLanguage(QStringLiteral("zh-CN"));
        // Colours are compared with the current palette, so the theme must not depend on the
        // machine or on the test before.
        OrvyColors::setDark(true);
    }

    void emptyLibrary()
    {
        Page page({});
        // The window is already on screen but the list has not been taken in yet: the user sees
        // the spinner first, not a flash of the empty state.
        QCOMPARE(page.view->body()->showing(), PageBody::Loading);
        QTRY_VERIFY(page.settled());
        QCOMPARE(page.view->body()->showing(), PageBody::Empty);
        QVERIFY(page.view->emptyState()->isVisible());
        QVERIFY(!page.view->grid()->isVisible());
        // The hero card stays visible over an empty library, but without a first model there is
        // nothing its button could start.
        QVERIFY(!page.view->hero()->launchButton()->isEnabled());
        QCOMPARE(page.view->sectionHeader()->countPill()->label(), QString("0 个模型"));
        const auto metrics = page.view->hero()->metrics();
        QCOMPARE(metrics.size(), 3);
        // Settings not known yet: sources and memory show 0 as well.
        for (OrvyMetric *metric : metrics)
            QCOMPARE(metric->valueText()->text(), QString("0"));
        QCOMPARE(metrics[0]->labelText()->text(), T("home.stats.models"));

        // The empty state's button leads to the downloads.
        QTest::mouseClick(page.view->emptyState()->actionButton(), Qt::LeftButton);
        // The same page index the hero's download button leads to. No other page is built here;
        // the controller's index is all there is to check.
        QCOMPARE(page.backend.controller->pageIndex(), 2);
    }

    void heroButtonsAndFigures()
    {
        Page page(modelList({ "a", "b" }));
        QTRY_VERIFY(page.settled());
        // The counterpart of the empty library: with a first model present, the button can be
        // used.
        QVERIFY(page.view->hero()->launchButton()->isEnabled());
        QCOMPARE(page.view->hero()->metrics()[0]->valueText()->text(), QString("2"));
        QCOMPARE(page.view->sectionHeader()->countPill()->label(), QString("2 个模型"));

        QTest::mouseClick(page.view->hero()->settingsButton(), Qt::LeftButton);
        QCOMPARE(page.backend.controller->pageIndex(), 3);
        QTest::mouseClick(page.view->hero()->downloadButton(), Qt::LeftButton);
        QCOMPARE(page.backend.controller->pageIndex(), 2);

        page.backend.server.on("POST", "/api/models/a/launch",
                               ScriptedReply::json(QJsonObject { { "message", "已启动模型：A" } }));
        // The button goes through launchFirst(), so the request has to reach the first model, "a",
        // the one route scripted here.
        QTest::mouseClick(page.view->hero()->launchButton(), Qt::LeftButton);
        // The slot stays hidden until the backend has answered, hence the wait. The message of the
        // reply then becomes the title as it is.
        QTRY_VERIFY(page.view->noticeSlot()->isVisible());
        QCOMPARE(page.view->noticeSlot()->message()->titleText()->text(), QString("已启动模型：A"));
    }

    void gridColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");

        // The rows stand on both sides of each limit: 639 and 640, 959 and 960, 1279 and 1280. A
        // comparison with > in place of >= would fail at the second of a pair.
        QTest::newRow("639") << 639 << 1;
        QTest::newRow("640") << 640 << 2;
        QTest::newRow("959") << 959 << 2;
        QTest::newRow("960") << 960 << 3;
        QTest::newRow("1279") << 1279 << 3;
        QTest::newRow("1280") << 1280 << 4;
    }
    void gridColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);

        // The window is very tall so that the second row is close enough to the visible part to be
        // built, even with a single column.
        Page page(modelList({ "a", "b", "c", "d", "e" }), QSize(1000, 2400));
        QTRY_VERIFY(page.settled());
        // The grid is the list's width inside its side padding; the scroll bar
        // may come and go, so the window is sized until the grid has the width.
        for (int attempt = 0; attempt < 3 && page.view->grid()->width() != width; ++attempt) {
            // Moves the window by what the grid is off. If a window of 1000 held a grid of 940 and
            // 640 is wanted, the new width is 1000 + 640 - 940 = 700. A scroll bar that comes or
            // goes shifts the result, which the next round corrects.
            page.view->resize(page.view->width() + width - page.view->grid()->width(),
                              page.view->height());
            QTRY_VERIFY(page.view->grid()->width() > 0);
            QCoreApplication::processEvents();
        }
        // Three rounds may not be enough, so the width is confirmed first; otherwise a wrong
        // column count below would point to the wrong cause.
        QCOMPARE(page.view->grid()->width(), width);
        QCOMPARE(page.view->grid()->metrics().columns, columns);

        // Cards fill a row left to right, then wrap; 16 between cards and rows.
        const int cardWidth = (width - 16 * (columns - 1)) / columns;
        QTRY_VERIFY(page.card(columns));
        // Goes through the first row and one card beyond it. With 4 columns that is index 4, the
        // last of the five models.
        for (int i = 0; i <= columns && i < 5; ++i) {
            const QRect rect = page.card(i)->geometry();
            QCOMPARE(rect.width(), cardWidth);
            // At 640 the cards stand at 0, 328 and, wrapped to the next row, 0 again.
            QCOMPARE(rect.x(), (i % columns) * (cardWidth + 16));
        }
        QCOMPARE(page.card(columns)->y(), page.card(0)->height() + 16);
    }

    void cardShowsItsModel()
    {
        QJsonObject tagged = modelJson("a", "Earth", { "one", "two", "three", "four", "five" });
        // A model with nothing to show: no name, tags, version, author or description. Each part
        // of the card needs its own answer to that.
        QJsonObject bare = modelJson("b", "", {});
        bare["version"] = "";
        bare["author"] = "";
        bare["description"] = "";
        // Two names whose first letter takes more than one QChar: an emoji, and an "e" followed by
        // a separate accent.
        Page page(QJsonArray { tagged, bare, modelJson("c", QString::fromUtf8("🌍 Globe")),
                               modelJson("d", QString::fromUtf8("e\u0301toile")) });
        QTRY_VERIFY(page.settled());
        QTRY_VERIFY(page.card(3));

        ModelCard *first = page.card(0);
        QCOMPARE(first->nameText()->text(), QString("Earth"));
        QCOMPARE(first->sizeText()->text(), QString("120 KB"));
        QCOMPARE(first->descriptionText()->fullText(), QString("Earth description"));
        QStringList tags;
        for (OrvyPill *pill : first->tagPills())
            tags << pill->label();
        // Five tags were given and the card shows the first three, in their order.
        QCOMPARE(tags, (QStringList { "one", "two", "three" }));
        QCOMPARE(first->cover()->versionPill()->label(), QString("v1.0.0"));
        QCOMPARE(first->cover()->authorText()->text(), QString("Brisvel"));
        QCOMPARE(first->cover()->fallback()->letter(), QString("E"));
        // There are just two card heights, with and without tags. The grid can thus place cards it
        // has not built.
        QCOMPARE(first->height(), ModelCard::heightFor(true));
        QCOMPARE(first->cover()->height(), 156);
        // The box keeps the room of two lines for this short text too, so a card's height does not
        // depend on its description.
        QCOMPARE(first->descriptionText()->height(), 36);
        QCOMPARE(first->openButton()->toolTip(), T("home.open"));
        QCOMPARE(first->deleteButton()->toolTip(), T("home.delete"));
        // To a reader, the icon buttons and the preview say which model they belong to.
        for (const auto &[widget, name] :
             { std::pair<QWidget *, QString> { first->deleteButton(),
                                               T("home.delete") + " · Earth" },
               { first->openButton(), T("home.open") + " · Earth" },
               { first->cover()->picture(), QString("Earth") } })
            QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), name);

        ModelCard *second = page.card(1);
        // With no version and no author these parts are not there at all: the getters give null,
        // not an empty pill or text.
        QVERIFY(!second->cover()->versionPill());
        QVERIFY(!second->cover()->authorText());
        QVERIFY(second->tagPills().isEmpty());
        QCOMPARE(second->height(), ModelCard::heightFor(false));
        // Without a name there is no first letter, and a fixed sign takes its place.
        QCOMPARE(second->cover()->fallback()->letter(), QString("◎"));
        QCOMPARE(second->descriptionText()->fullText(), T("home.noDescription"));

        // This emoji is two UTF-16 units in a QString. Taking only the first would leave half a
        // character, which cannot be drawn.
        QCOMPARE(page.card(2)->cover()->fallback()->letter(), QString::fromUtf8("🌍"));
        // The accent is a code point of its own, yet it belongs to the letter, so both have to be
        // taken together.
        QCOMPARE(page.card(3)->cover()->fallback()->letter(), QString::fromUtf8("e\u0301"));
    }

    void longDescriptionsStopAtTwoLines()
    {
        QJsonObject wordy = modelJson("a", "Wordy");
        // Six times the sentence is far more than two lines of a card can hold, so the text has to
        // be cut.
        wordy["description"]
            = QString("The Sun's path across the sky changes through the year. ").repeated(6);
        Page page(QJsonArray { wordy });
        QTRY_VERIFY(page.card(0));
        ClampedText *text = page.card(0)->descriptionText();
        // The cut depends on the width, which is known only after the layout, so the shortened
        // text may come a moment later than the card.
        QTRY_VERIFY(text->text() != text->fullText());
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY(text->text().endsWith(QChar(0x2026)));
        // Measured at the label's own width: the text fills both lines and, with the ellipsis
        // included, does not spill into a third.
        QCOMPARE(text->lineCount(text->width()), 2);
    }

    void coversLoadOrKeepTheFallback()
    {
        // The last argument is the preview flag: "ok" and "missing" claim to have one, though the
        // backend will have none for "missing"; "none" says so from the start.
        QJsonArray models { modelJson("ok", "Ok", {}, true),
                            modelJson("missing", "Missing", {}, true),
                            modelJson("none", "None", {}, false) };
        QByteArray png = pngBytes();
        Page page(models);
        page.backend.server.on("GET", "/api/models/ok/preview", ScriptedReply::raw(png));
        page.backend.server.on("GET", "/api/models/missing/preview",
                               ScriptedReply::raw("no preview", 404));
        QTRY_VERIFY(page.card(2));

        OrvyNetworkImage *ok = page.card(0)->cover()->picture();
        OrvyNetworkImage *missing = page.card(1)->cover()->picture();
        QTRY_COMPARE(ok->state(), OrvyNetworkImage::State::Ready);
        // The picture has replaced the fallback; both showing at once would put the letter over
        // the image.
        QVERIFY(!page.card(0)->cover()->fallback()->isVisible());
        // A 404 is a final answer here: the cover ends as Failed and the letter stays, so the user
        // sees no broken image.
        QTRY_COMPARE(missing->state(), OrvyNetworkImage::State::Failed);
        QVERIFY(page.card(1)->cover()->fallback()->isVisible());
        QVERIFY(missing->isFallbackShown());

        // The token travels in the address; no preview, no request.
        QCOMPARE(page.backend.requestsTo("GET", "/api/models/none/preview"), 0);
        for (const auto &request : page.backend.server.requests()) {
            if (request.path == "/api/models/ok/preview")
                QVERIFY(request.query.contains("X-ORVY-UI-Token=test-token"));
        }
        // Empty is not Failed: nothing was asked for, so nothing went wrong.
        QCOMPARE(page.card(2)->cover()->picture()->state(), OrvyNetworkImage::State::Empty);
    }

    void aLongLibraryBuildsOnlyWhatIsNearTheScreen()
    {
        Page page(manyModels(300), QSize(1100, 800));
        QByteArray png = pngBytes();
        // Each of the 300 models gets a working preview, so the number of covers loaded is limited
        // by the grid and not by missing replies.
        for (int i = 0; i < 300; ++i)
            page.backend.server.on(
                "GET",
                QStringLiteral("/api/models/m%1/preview").arg(i, 3, 10, QLatin1Char('0')).toUtf8(),
                ScriptedReply::raw(png));
        QTRY_VERIFY(page.settled());
        ModelGrid *grid = page.view->grid();
        // The grid takes its full height when the layout next runs.
        QTRY_VERIFY(grid->height() > 300 / 3 * ModelCard::heightFor(true));
        QTRY_VERIFY(!grid->builtIndexes().isEmpty());
        const int built = grid->builtIndexes().size();
        // The exact number depends on the window and the margin around it. 40 leaves room for that
        // and is still far from 300.
        QVERIFY2(built < 40, qPrintable(QString::number(built)));

        // A few covers at a time, and only for built cards.
        ImageLoadQueue *covers = grid->coverQueue();
        // Nothing running and nothing waiting: the queue has worked through all it was given, so
        // the figures below are final.
        QTRY_COMPARE(covers->running() + covers->waiting(), 0);
        // The peak is kept by the queue itself, so a short moment with too many loads at once
        // would show here even though it is over.
        QVERIFY(covers->peakRunning() <= ImageLoadQueue::kDefaultMaxRunning);
        QVERIFY(covers->started() <= built);

        // Scrolled to the end: the last cards are there, the first are gone.
        QScrollBar *bar = page.view->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(grid->cardAt(299));
        // Cards that scroll out of reach have to be given up again, or a walk through the whole
        // library would end with all 300 built.
        QTRY_VERIFY(!grid->cardAt(0));
        QVERIFY(grid->builtIndexes().size() < 40);
    }

    void hoverChangesTheBorderAndFadesTheBadge()
    {
        Page page(modelList({ "a" }));
        QTRY_VERIFY(page.card(0));
        ModelCard *card = page.card(0);
        QCOMPARE(card->borderColour(), OrvyColors::line());
        // A headless run has no real pointer, so the events are made by hand and sent straight to
        // the card.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(card, &enter);
        QVERIFY(card->isHovered());
        // The border changes within the event itself, while the badge fades in over time and has
        // to be waited for.
        QCOMPARE(card->borderColour(), OrvyColors::lineStrong());
        QTRY_COMPARE(card->cover()->badgeOpacity(), 1.0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(card, &leave);
        QCOMPARE(card->borderColour(), OrvyColors::line());
        QTRY_COMPARE(card->cover()->badgeOpacity(), 0.0);
    }

    void deleteGoesThroughTheDialog()
    {
        Page page(modelList({ "a", "b" }));
        QTRY_VERIFY(page.card(1));
        page.backend.server.on("DELETE", "/api/models/a",
                               ScriptedReply::json(QJsonObject { { "message", "ok" } }));

        // Cancelled: nothing is sent.
        QWidget *window = page.view->window();
        // One pixel near the corner, away from the dialog's card, taken before the question opens
        // as the measure for the dimming.
        const QColor corner = window->grab().toImage().pixelColor(2, 2);
        QTest::mouseClick(page.card(0)->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog(page.view.get()));
        OrvyDialog *dialog = openDialog(page.view.get());
        // What is behind the dialog is dimmed, and the destructive answer
        // wears the danger colour.
        const QColor dimmed = window->grab().toImage().pixelColor(2, 2);
        // At least a fifth darker than before. The margin keeps a rounding difference in the
        // grabbed image from passing as dimming.
        QVERIFY2(dimmed.lightnessF() < corner.lightnessF() * 0.8,
                 qPrintable(QStringLiteral("%1 then %2").arg(corner.name(), dimmed.name())));
        QCOMPARE(dialogButton(dialog, T("common.delete"))->property(kOrvyRoleProperty).toString(),
                 QStringLiteral("danger"));
        QPushButton *cancel = dialogButton(dialog, T("common.cancel"));
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // No waiting: from the click on, the question counts as answered, even if the dialog takes
        // a moment to go away.
        QVERIFY(!openDialog(page.view.get()));
        // Gives a request sent by mistake the chance to go out before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(page.backend.requestsTo("DELETE", "/api/models/a"), 0);

        // Confirmed: deleted, then the list reloads without it.
        page.backend.server.on("GET", "/api/models", ScriptedReply::json(modelList({ "b" })));
        QTest::mouseClick(page.card(0)->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog(page.view.get()));
        // Looked up again: the second click opens a question of its own, and the pointer from the
        // first one is no longer to be used.
        QPushButton *confirm = dialogButton(openDialog(page.view.get()), T("common.delete"));
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        // Three waits in the order things happen: the request arrives, the grid takes the shorter
        // list, and the card at index 0 is then that of "b".
        QTRY_COMPARE(page.backend.requestsTo("DELETE", "/api/models/a"), 1);
        QTRY_COMPARE(page.view->grid()->count(), 1);
        QTRY_COMPARE(page.card(0)->modelId(), QString("b"));
    }

    void closingThePageWhileItAsksDeletesNothing()
    {
        Page page(modelList({ "a" }));
        QTRY_VERIFY(page.card(0));
        page.backend.server.on("DELETE", "/api/models/a",
                               ScriptedReply::json(QJsonObject { { "message", "ok" } }));
        QWidget window;
        window.resize(1000, 700);
        // Puts the page into a window that goes on living when the page closes, as in the real
        // program. The question then lies over that window and would not vanish with it by itself.
        page.view->setParent(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(page.card(0)->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog(&window));
        // A QPointer turns null when the dialog is deleted, so the test can watch for its end
        // without touching freed memory.
        QPointer<OrvyDialog> dialog = openDialog(&window);

        page.view.reset(); // the page closes under its question
        // The dialog must not stay behind: nobody is left to take its answer, and it would cover
        // the window. It may be deleted with a delay, hence the wait.
        QTRY_VERIFY(!dialog);
        QCoreApplication::processEvents();
        QCOMPARE(page.backend.requestsTo("DELETE", "/api/models/a"), 0);
    }

    void failedLoadOffersRetry()
    {
        Page page({});
        page.backend.server.on("GET", "/api/models", HomeTest::failing(503, "backend asleep"));
        QTRY_VERIFY(page.settled());
        // The first answer may have been the empty list; load once more to fail.
        page.view->state()->load();
        QTRY_COMPARE(page.view->body()->showing(), PageBody::Error);
        OrvyMessage *error = page.view->body()->errorCard();
        QVERIFY(error && error->isVisible());
        // The title is the general one, and what the backend said goes into the detail line
        // beneath it.
        QCOMPARE(error->titleText()->text(), T("common.error"));
        QCOMPARE(error->detailText()->text(), QString("backend asleep"));

        page.backend.server.on("GET", "/api/models", ScriptedReply::json(modelList({ "a" })));
        // The error card's button starts the load again. The route has been scripted with a list
        // by now, so the body changes from Error to Content.
        QTest::mouseClick(error->action(), Qt::LeftButton);
        QTRY_COMPARE(page.view->body()->showing(), PageBody::Content);
        QTRY_VERIFY(page.card(0));
    }

    void refreshButtonReloads()
    {
        Page page(modelList({ "a" }));
        QTRY_VERIFY(page.settled());
        page.backend.server.on("GET", "/api/models",
                               ScriptedReply::json(modelList({ "a", "b", "c" })));
        QTest::mouseClick(page.view->sectionHeader()->refreshButton(), Qt::LeftButton);
        // The old list stays until the reply is in, so the new count has to be waited for; the
        // label in the header then follows it.
        QTRY_COMPARE(page.view->grid()->count(), 3);
        QCOMPARE(page.view->sectionHeader()->countPill()->label(), QString("3 个模型"));
    }

    void anUnchangedModelKeepsItsCardAcrossReloads()
    {
        Page page(modelList({ "a", "b" }));
        QTRY_VERIFY(page.card(1));
        // Only the address is kept, to be compared after the reload: the same address means the
        // card was not built anew and keeps its cover and hover state.
        ModelCard *before = page.card(0);
        QJsonArray changed = modelList({ "a", "b" });
        QJsonObject b = changed[1].toObject();
        b["version"] = "2.0.0";
        // toObject() gives a copy, so the changed object has to be put back into the array.
        changed[1] = b;
        page.backend.server.on("GET", "/api/models", ScriptedReply::json(changed));
        OrvyTest::runTask(page.view->state()->load());
        QTRY_VERIFY(page.card(1));
        QCOMPARE(page.card(0), before);
        // The other half of the rule: a model that did change must not go on showing its old
        // version.
        QCOMPARE(page.card(1)->cover()->versionPill()->label(), QString("v2.0.0"));
    }

    void pullToRefreshReloads()
    {
        Page page(modelList({ "a" }));
        QTRY_VERIFY(page.settled());
        // Taken as the base, so the check at the end does not depend on how many loads came
        // before.
        const int before = page.backend.requestsTo("GET", "/api/models");
        // Stands in for the pull itself; the test is about what follows it.
        page.view->scrollArea()->pullToRefresh()->trigger();
        QVERIFY(page.view->scrollArea()->pullToRefresh()->isRefreshing());
        // The sign has to go away by itself when the reload ends; if it waited for anything else,
        // it would spin on.
        QTRY_VERIFY(!page.view->scrollArea()->pullToRefresh()->isRefreshing());
        QCOMPARE(page.backend.requestsTo("GET", "/api/models"), before + 1);
    }
};

// These tests use real widgets, which need a QApplication; QTEST_MAIN creates one and runs the
// slots above one after another.
QTEST_MAIN(TestHomeView)
#include "test_home_view.moc"
