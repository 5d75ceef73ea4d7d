// The download page as a user meets it, headless: the real widgets on a
// scripted backend, pressed with QtTest, checked by what they show and by
// what a screen reader and the keyboard reach.
#include "download_fixture.h"

#include "accessibility/install_accessibility.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "keyboard/reading_order.h"
#include "pages/common/page_scroll_area.h"
#include "pages/common/status_switcher.h"
#include "pages/download/download_action.h"
#include "pages/download/download_view.h"
#include "pages/download/job_row.h"
#include "pages/download/jobs_panel.h"
#include "pages/download/model_column_header.h"
#include "pages/download/remote_model_list.h"
#include "pages/download/remote_model_row.h"
#include "pages/download/source_panel.h"
#include "pages/download/source_tile.h"
#include "support/accessible_tree.h"
#include "support/fake_one_shot_timer.h"
#include "theme/apply_theme.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_message.h"
#include "widgets/components/orvy_page_header.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

using namespace orvy;
using DownloadTest::indexJson;
using DownloadTest::jobJson;
using DownloadTest::remoteJson;
using DownloadTest::sourceJson;
using HomeTest::failing;
using OrvyTest::ScriptedReply;
using OrvyTest::ScriptedRequest;

namespace {

// The page on a scripted backend, on screen, with a poll the test fires.
struct Page
{
    // The routes are scripted first and the view is built and shown after them, so the first load
    // already meets the test's answers. A test changes an answer later by scripting the same route
    // again, as many do before a click or a poll.
    explicit Page(const std::function<void(OrvyTest::ScriptedHttpServer &)> &script = {})
    {
        // The catalogue supplies the default answers, and the test's own script runs on top of it.
        // A test therefore scripts only the routes it cares about; for example, one that changes
        // only the jobs still gets source a and models m1 and m2.
        DownloadTest::scriptCatalogue(backend.server);
        if (script)
            script(backend.server);
        // The view owns the fake timer, while the record it writes to stays with the page. No poll
        // runs by the clock, so a request seen after loading comes from something the test did.
        view = std::make_unique<DownloadView>(backend.controller.get(), nullptr,
                                              std::make_unique<FakeOneShotTimer>(&timer));
        view->resize(1100, 800);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    // Waiting for this right after a click works only because the click raises the loading flag
    // before it returns. If the flag went up later, the wait would pass at once and the checks
    // would read the old page.
    bool settled() const { return !view->state()->loading(); }
    // An index past the end gives a null pointer instead of an assertion, so the script must
    // provide the row a test asks for. The lookup is made anew on each call, because a reload can
    // replace the widgets.
    RemoteModelRow *row(int index) const { return view->modelList()->rows().value(index); }
    JobRow *jobRow(int index) const { return view->jobsPanel()->rows().value(index); }
    SourceTile *tile(int index) const { return view->sourcePanel()->tiles().value(index); }

    // Fires the pending poll and waits for its pass to end.
    bool poll()
    {
        if (!FakeOneShotTimer::fire(timer))
            return false;
        // The end of a pass is recognised by the next shot being armed, so the view has to arm its
        // timer again only when the answers are in. The wait runs the event loop and returns false
        // on a timeout, which is why callers wrap the call in QVERIFY.
        return QTest::qWaitFor([this] { return bool(timer.pending); });
    }

    // Counts over the whole request log, the first load included, unless the test has called
    // clearRequests on the server.
    int requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        return backend.requestsTo(method, path);
    }

    // The order of these members matters for teardown. Members are destroyed in reverse, so the
    // view goes first, while the controller and the timer record it was given pointers to still
    // exist.
    HomeTest::Backend backend;
    FakeOneShotTimer::Record timer;
    std::unique_ptr<DownloadView> view;
};

// Replaces the jobs answer for later requests. Called in the middle of a test it changes nothing
// on screen by itself; a poll or an action has to read the list again.
void scriptJobs(OrvyTest::ScriptedHttpServer &server, const QJsonArray &jobs)
{
    server.on("GET", "/api/download/jobs", ScriptedReply::json(jobs));
}

// The job is taken by value, so the caller's object keeps its own texts.
QJsonObject withDetail(QJsonObject job, const QString &detail, const QString &status)
{
    job["detailText"] = detail;
    job["statusText"] = status;
    return job;
}

} // namespace

// Every test builds its own Page, so the server, its log and the widgets start fresh each time;
// only the language, the palette and the theme are shared. QtTest calls a slot ending in _data
// first and then runs the slot of the same name once per row.
class TestDownloadView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any page exists. The tree checks need the accessibility support in place
    // before a widget is asked for its interface, and the colour checks compare widgets with
    // OrvyColors, so palette and theme are both set to dark.
    void initTestCase()
    {
        installAccessibility();
        OrvyColors::setDark(true);
        applyOrvyTheme(*qApp, OrvyBrightness::Dark);
    }

    // Runs before each test and each data row. Many expected texts are written out in Chinese, so
    // the language cannot be left to the system or to an earlier test.
    void init() { I18n::setLanguage(QStringLiteral("zh-CN")); }

    void sourcesAndSelection()
    {
        // The disabled source comes first on purpose: the initial selection then has to skip tile
        // 0 and land on tile 1, which a plain "select the first" would fail.
        Page page([](OrvyTest::ScriptedHttpServer &server) {
            server.on(
                "GET", "/api/sources",
                ScriptedReply::json(QJsonArray { sourceJson("a", false), sourceJson("b", true) }));
        });
        QTRY_VERIFY(page.settled());
        QCOMPARE(page.view->sourcePanel()->tiles().size(), 2);
        QCOMPARE(page.tile(0)->source().name, QString("A source"));
        // Disabled sources are listed, marked "off" in either language, and
        // can be picked; the first enabled one is selected.
        QVERIFY(page.tile(0)->offPill());
        QCOMPARE(page.tile(0)->offPill()->label(), QString("off"));
        QVERIFY(!page.tile(1)->offPill());
        QVERIFY(!page.tile(0)->isSelected());
        QVERIFY(page.tile(1)->isSelected());

        // Scripted before the click, because the click sends the request. The new index holds one
        // model, so a count of one row below proves that the list was loaded again for the picked
        // source.
        page.backend.server.on("GET", "/api/remote/models",
                               ScriptedReply::json(indexJson({ "x" }, true)));
        QTest::mouseClick(page.tile(0), Qt::LeftButton);
        // No wait here: the selection moves within the click itself, before the model list has
        // been answered.
        QVERIFY(page.tile(0)->isSelected());
        QVERIFY(!page.tile(1)->isSelected());
        QTRY_VERIFY(page.settled());
        QCOMPARE(page.view->modelList()->rows().size(), 1);
        QCOMPARE(page.view->header()->header()->subtitleText()->text(),
                 QString("共 1 个模型 · 来自本地缓存"));
        // With the poll under the test's control, the last request logged is the model request the
        // click set off. Its query must name a, the tile just picked, and not b, which was
        // selected at the start.
        const ScriptedRequest asked = page.backend.server.requests().last();
        QCOMPARE(QUrlQuery(QString::fromUtf8(asked.query)).queryItemValue("sourceId"),
                 QString("a"));

        // A selection whose source has gone highlights no tile.
        page.backend.server.on("GET", "/api/sources",
                               ScriptedReply::json(QJsonArray { sourceJson("b", true) }));
        // Source a is still the selected one when the refresh drops it from the list. The
        // remaining source b is enabled, yet the selection does not jump to it.
        QTest::mouseClick(page.view->sourcePanel()->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(page.settled());
        QCOMPARE(page.view->sourcePanel()->tiles().size(), 1);
        QVERIFY(!page.tile(0)->isSelected());
    }

    // With no source there is nothing to select, and loading still has to end, or the wait below
    // would time out.
    void noSourcesLeaveOnlyTheTitleHintAndButton()
    {
        Page page([](OrvyTest::ScriptedHttpServer &server) {
            server.on("GET", "/api/sources", ScriptedReply::json(QJsonArray {}));
        });
        QTRY_VERIFY(page.settled());
        QVERIFY(page.view->sourcePanel()->tiles().isEmpty());
        QVERIFY(page.view->sourcePanel()->refreshButton()->isVisible());
    }

    void modelRows()
    {
        Page page([](OrvyTest::ScriptedHttpServer &server) {
            // toArray returns a copy, so the array with the added model must be written back into
            // the index. The result is one model that is not installed and one that is, which lets
            // a single load show both kinds of row.
            QJsonObject index = indexJson({ "m1" });
            QJsonArray models = index["models"].toArray();
            models.append(remoteJson("m2", true));
            index["models"] = models;
            server.on("GET", "/api/remote/models", ScriptedReply::json(index));
        });
        QTRY_VERIFY(page.settled());
        QCOMPARE(page.view->body()->showing(), PageBody::Content);
        QCOMPARE(page.view->header()->header()->subtitleText()->text(), QString("共 2 个模型"));
        RemoteModelRow *fresh = page.row(0);
        RemoteModelRow *installed = page.row(1);
        QCOMPARE(fresh->nameText()->text(), QString("M1"));
        QCOMPARE(fresh->metaText()->text(), QString("v1.2.0 · 120 KB"));
        QVERIFY(!fresh->installedPill());
        QCOMPARE(installed->installedPill()->label(), T("dl.installed"));
        QCOMPARE(installed->installedPill()->currentColours().foreground, OrvyColors::ok());

        QPushButton *download = fresh->action()->downloadButton();
        QCOMPARE(download->text(), T("dl.download"));
        // The role property tells the two looks apart: a first download is filled, and a
        // reinstall, the lesser action, is outlined.
        QCOMPARE(download->property(kOrvyRoleProperty).toString(), QString("filled"));
        QPushButton *reinstall = installed->action()->downloadButton();
        QCOMPARE(reinstall->text(), T("dl.reinstall"));
        QCOMPARE(reinstall->property(kOrvyRoleProperty).toString(), QString("outlined"));
        // Button and progress block take turns in the same place. This is the state without a job;
        // after the click the block is visible and the button hidden.
        QVERIFY(!fresh->action()->progressBlock()->isVisible());

        // Both buttons ask the backend for the selected source's model.
        page.backend.server.on("POST", "/api/download",
                               ScriptedReply::json(jobJson("j1", "m2", "Queued", true)));
        // The jobs list is scripted to agree with the reply to the POST, so reading the jobs again
        // does not take the new job away.
        scriptJobs(page.backend.server, QJsonArray { jobJson("j1", "m2", "Queued", true) });
        QTest::mouseClick(reinstall, Qt::LeftButton);
        QTRY_VERIFY(installed->action()->progressBlock()->isVisible());
        QJsonObject body;
        // The log also holds the requests of the first load, so the POST is picked out by method
        // and path. If none was sent, body stays empty and the comparison below fails; the
        // comparison is exact, so an extra field fails it too.
        for (const ScriptedRequest &request : page.backend.server.requests()) {
            if (request.method == "POST" && request.path == "/api/download")
                body = QJsonDocument::fromJson(request.body).object();
        }
        QCOMPARE(body, (QJsonObject { { "sourceId", "a" }, { "modelId", "m2" } }));
        QVERIFY(!reinstall->isVisible());
        QCOMPARE(page.view->jobsPanel()->rows().size(), 1);
    }

    void progressBlock_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("shownDetail");
        QTest::addColumn<int>("barValue"); // -1: indeterminate

        // 0.456 is 45.6 percent, shown rounded as 46%, while the bar counts in thousandths and
        // keeps 456. The detail text is shown in preference to the status.
        QTest::newRow("0.456") << 0.456 << "3.2 MB / 12 MB · 4.1 MB/s"
                               << "下载中"
                               << "46%"
                               << "3.2 MB / 12 MB · 4.1 MB/s" << 456;
        // Progress above one is held at one, so 1.7 gives 100% and 1000. With no detail text the
        // status takes its place on the line.
        QTest::newRow("1.7, full") << 1.7 << ""
                                   << "下载中"
                                   << "100%"
                                   << "下载中" << 1000;
        // Zero progress makes the bar indeterminate, but the percentage still reads 0%.
        QTest::newRow("nothing yet") << 0.0 << ""
                                     << "等待中"
                                     << "0%"
                                     << "等待中" << -1;
        // A negative progress is treated as zero, so -1.0 shows 0% and not -100%. With both texts
        // empty the detail line is hidden instead of leaving a blank line.
        QTest::newRow("below zero, no texts") << -1.0 << ""
                                              << ""
                                              << "0%"
                                              << "" << -1;
    }
    void progressBlock()
    {
        QFETCH(double, progress);
        QFETCH(QString, detail);
        QFETCH(QString, status);
        QFETCH(QString, percent);
        QFETCH(QString, shownDetail);
        QFETCH(int, barValue);
        // Capturing by reference is fine because the script runs inside the Page constructor,
        // while the fetched values are in scope.
        Page page([&](OrvyTest::ScriptedHttpServer &server) {
            scriptJobs(server,
                       QJsonArray { withDetail(jobJson("j1", "m1", "Downloading", true, progress),
                                               detail, status) });
        });
        QTRY_VERIFY(page.settled());
        DownloadAction *action = page.row(0)->action();
        QVERIFY(action->progressBlock()->isVisible());
        // The width is the same for every row of data, so changing texts do not make the block
        // jump as a download moves on.
        QCOMPARE(action->progressBlock()->width(), DownloadAction::kBlockWidth);
        QCOMPARE(action->percentText()->text(), percent);
        QCOMPARE(action->percentText()->look().colour.resolve(), OrvyColors::accent());
        QCOMPARE(action->detailText()->isVisible(), !shownDetail.isEmpty());
        if (!shownDetail.isEmpty())
            QCOMPARE(action->detailText()->text(), shownDetail);
        QVERIFY(action->cancelButton()->isVisible());
        QProgressBar *bar = action->bar();
        if (barValue < 0) {
            // A QProgressBar whose minimum and maximum are both zero shows a busy indicator, so a
            // maximum of 0 is what marks the indeterminate state.
            QCOMPARE(bar->maximum(), 0);
        } else {
            QCOMPARE(bar->maximum(), 1000);
            QCOMPARE(bar->value(), barValue);
        }
        // The other model has no job: its button stays.
        QVERIFY(page.row(1)->action()->downloadButton()->isVisible());
    }

    void cancelFromTheRowKeepsTheFocusWhereItCanBe()
    {
        Page page([](OrvyTest::ScriptedHttpServer &server) {
            scriptJobs(server, QJsonArray { jobJson("j1", "m1", "Downloading", true, 0.2) });
        });
        QTRY_VERIFY(page.settled());
        QPushButton *cancel = page.row(0)->action()->cancelButton();
        // The pointer is kept across the poll below. Were the row rebuilt instead of updated, the
        // focus would be lost and the pointer would no longer belong to the page.
        cancel->setFocus(Qt::TabFocusReason);

        // Polls move the block in place: the focus stays on its button.
        scriptJobs(page.backend.server,
                   QJsonArray { jobJson("j1", "m1", "Downloading", true, 0.6) });
        QVERIFY(page.poll());
        QCOMPARE(page.row(0)->action()->percentText()->text(), QString("60%"));
        QVERIFY(cancel->hasFocus());

        // Both the reply to the cancel and the jobs list that follows report the job as Canceled,
        // so neither can bring the progress block back.
        page.backend.server.on("POST", "/api/download/j1/cancel",
                               ScriptedReply::json(jobJson("j1", "m1", "Canceled", false)));
        scriptJobs(page.backend.server, QJsonArray { jobJson("j1", "m1", "Canceled", false) });
        // The key goes to the button that holds the focus, which is the case that matters: a
        // keyboard user presses a button that then disappears.
        QTest::keyClick(cancel, Qt::Key_Space);
        QTRY_VERIFY(page.row(0)->action()->downloadButton()->isVisible());
        QCOMPARE(page.requestsTo("POST", "/api/download/j1/cancel"), 1);
        // The block went away under the focus; the focus went to the button
        // that took its place.
        QVERIFY(page.row(0)->action()->downloadButton()->hasFocus());
        // The end of the job is counted once, although both the cancel reply and the jobs list can
        // report it.
        QCOMPARE(page.backend.controller->modelsRevision(), 1);
    }

    void jobsPanel_data()
    {
        QTest::addColumn<QJsonObject>("job");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("colour"); // accent, ok or danger
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("detail");

        // This job carries an error as well as a detail text. The expected detail is the error
        // alone, so a failure reason takes the place of the byte counts.
        QJsonObject failed = jobJson("j1", "m1", "Failed", false, 0.3);
        failed["error"] = "下载失败：连接被重置";
        failed["detailText"] = "1 MB / 3 MB";
        QJsonObject running = jobJson("j1", "m1", "Running", true, 0.5);
        running["detailText"] = "1.5 MB / 3 MB · 2 MB/s";
        // A state name the page has no words for. The pill shows the name as it came, in the
        // accent colour, and a job that is neither active nor retryable is left with the remove
        // button.
        QJsonObject odd = jobJson("j1", "m1", "Verifying", false, 1);
        odd["canRetry"] = false;
        // A copy of the running job with the limit added, so the two rows differ only in the note
        // appended to the detail: 2048 becomes "2,048 KB/s", grouped by thousands.
        QJsonObject held = running;
        held["throttled"] = true;
        held["limitKBps"] = 2048;

        QTest::newRow("running") << running << "下载中"
                                 << "accent"
                                 << "取消" << QByteArray("/api/download/j1/cancel")
                                 << "1.5 MB / 3 MB · 2 MB/s";
        QTest::newRow("held back by the download limit")
            << held << "下载中"
            << "accent"
            << "取消" << QByteArray("/api/download/j1/cancel")
            << "1.5 MB / 3 MB · 2 MB/s · 受下载限速限制，保持在 2,048 KB/s";
        QTest::newRow("failed, retryable")
            << failed << "失败"
            << "danger"
            << "重试" << QByteArray("/api/download/j1/retry") << "下载失败：连接被重置";
        QTest::newRow("completed") << jobJson("j1", "m1", "Completed", false, 1) << "已完成"
                                   << "ok"
                                   << "移除" << QByteArray("/api/download/j1/remove") << "";
        QTest::newRow("unknown state") << odd << "Verifying"
                                       << "accent"
                                       << "移除" << QByteArray("/api/download/j1/remove") << "";
    }
    // Each row checks how one job is shown and then presses its button, whose path tells whether
    // it cancels, retries or removes.
    void jobsPanel()
    {
        QFETCH(QJsonObject, job);
        QFETCH(QString, pill);
        QFETCH(QString, colour);
        QFETCH(QString, button);
        QFETCH(QByteArray, path);
        QFETCH(QString, detail);
        Page page([&](OrvyTest::ScriptedHttpServer &server) {
            scriptJobs(server, QJsonArray { job });
            // The reply is the same job, no longer active. The test looks at which requests were
            // sent, not at how the row changes afterwards.
            server.on("POST", path,
                      ScriptedReply::json(jobJson("j1", "m1", job["state"].toString(), false)));
        });
        QTRY_VERIFY(page.settled());
        QVERIFY(!page.view->jobsPanel()->emptyHint()->isVisible());
        JobRow *row = page.jobRow(0);
        QCOMPARE(row->titleText()->text(), QString("M1 v1.2.0"));
        QCOMPARE(row->statePill()->label(), pill);
        const QColor expected = colour == u"ok" ? OrvyColors::ok()
            : colour == u"danger"               ? OrvyColors::danger()
                                                : OrvyColors::accent();
        QCOMPARE(row->statePill()->currentColours().foreground, expected);
        QCOMPARE(row->actionButton()->text(), button);
        // Exactly one button on the row.
        QCOMPARE(row->findChildren<QPushButton *>().size(), 1);
        QCOMPARE(row->bar()->maximum(), 1000);
        // The expected value follows the page's own rule: progress is held between zero and one,
        // then scaled to thousandths. The failed job at 0.3 gives 300, so a stopped job keeps the
        // point it had reached.
        QCOMPARE(row->bar()->value(),
                 int(std::lround(qBound(0.0, job["progress"].toDouble(), 1.0) * 1000)));
        QCOMPARE(row->detailText()->text(), detail);

        QTest::mouseClick(row->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(page.requestsTo("POST", path), 1);
        // The first read belongs to the initial load and the second follows the action. Since the
        // fake timer fires only on request, a poll cannot supply the second one, so the action
        // itself has to refresh the list.
        QTRY_COMPARE(page.requestsTo("GET", "/api/download/jobs"), 2);
    }

    void clearFinishedAndTheEmptyHint()
    {
        Page page([](OrvyTest::ScriptedHttpServer &server) {
            scriptJobs(server, QJsonArray { jobJson("j1", "m1", "Completed", false, 1) });
        });
        QTRY_VERIFY(page.settled());
        QCOMPARE(page.view->jobsPanel()->rows().size(), 1);
        page.backend.server.on("POST", "/api/download/clear-finished",
                               ScriptedReply::json(QJsonObject { { "ok", true } }));
        // The clear reply says only ok and carries no jobs. The row can therefore go away only if
        // the page reads the list again, and that list has to be empty by the time of the click.
        scriptJobs(page.backend.server, QJsonArray {});
        QPushButton *clear = page.view->jobsPanel()->clearButton();
        QCOMPARE(clear->text(), T("dl.clearDone"));
        QTest::mouseClick(clear, Qt::LeftButton);
        QTRY_VERIFY(page.view->jobsPanel()->emptyHint()->isVisible());
        QCOMPARE(page.view->jobsPanel()->emptyHint()->text(), T("dl.bgEmpty"));
        QVERIFY(page.view->jobsPanel()->rows().isEmpty());
        QCOMPARE(page.requestsTo("POST", "/api/download/clear-finished"), 1);
    }

    void aFailedDownloadShowsTheErrorCardAndRetryBringsTheListBack()
    {
        Page page;
        QTRY_VERIFY(page.settled());
        // Only the download request fails; the lists keep answering. The message in the failed
        // reply is what the card must show as its detail, under the general error title.
        page.backend.server.on("POST", "/api/download", failing(404, "找不到模型源：a"));
        QTest::mouseClick(page.row(0)->action()->downloadButton(), Qt::LeftButton);
        QTRY_COMPARE(page.view->body()->showing(), PageBody::Error);
        OrvyMessage *card = page.view->body()->errorCard();
        QCOMPARE(card->titleText()->text(), T("common.error"));
        QCOMPARE(card->detailText()->text(), QString("找不到模型源：a"));
        QVERIFY(card->isError());
        // The sources and the jobs stay.
        QVERIFY(page.view->sourcePanel()->tiles().first()->isVisible());
        QVERIFY(page.view->jobsPanel()->isVisible());

        // The download route still answers 404, so the content can come back only because the
        // card's button loads the list again instead of repeating the failed download.
        QTest::mouseClick(card->action(), Qt::LeftButton);
        QTRY_COMPARE(page.view->body()->showing(), PageBody::Content);
        QCOMPARE(page.view->modelList()->rows().size(), 2);
    }

    void anEmptySourceShowsTheInboxCard()
    {
        Page page([](OrvyTest::ScriptedHttpServer &server) {
            // A successful answer without models is a different case from a failed one: the body
            // shows Empty, not Error, and the jobs panel stays.
            server.on("GET", "/api/remote/models", ScriptedReply::json(indexJson({})));
        });
        QTRY_VERIFY(page.settled());
        QCOMPARE(page.view->body()->showing(), PageBody::Empty);
        QCOMPARE(page.view->emptyCard()->titleText()->text(), T("dl.empty"));
        QCOMPARE(page.view->emptyCard()->detailText()->text(), T("dl.emptyHint"));
        QVERIFY(page.view->jobsPanel()->isVisible());
    }

    void hidingThePageIdlesThePoll()
    {
        Page page;
        QTRY_VERIFY(page.settled());
        QVERIFY(page.view->state()->isVisible());
        // What the shell does when another page takes its place.
        page.view->pageClosed();
        QVERIFY(!page.view->state()->isVisible());
        // The first load has filled the log; clearing it makes the zero below speak only for the
        // time the page is hidden.
        page.backend.server.clearRequests();
        // While hidden, a fired poll only arms the next one with the pause for hidden pages. That
        // happens within the call, so the checks can follow without a wait, and no request is
        // sent.
        QVERIFY(FakeOneShotTimer::fire(page.timer));
        QCOMPARE(page.timer.pauses.last(), DownloadState::kHiddenPoll);
        QCOMPARE(page.backend.server.requests().size(), 0);
        page.view->pageOpened();
        QVERIFY(page.view->state()->isVisible());
        // The log was empty until here, so the count of one covers reopening the page and this
        // poll together.
        QVERIFY(page.poll());
        QCOMPARE(page.requestsTo("GET", "/api/download/jobs"), 1);
    }

    void everythingShownIsInTheAccessibilityTree()
    {
        Page page([](OrvyTest::ScriptedHttpServer &server) {
            server.on(
                "GET", "/api/sources",
                ScriptedReply::json(QJsonArray { sourceJson("a", true), sourceJson("b", false) }));
            // Together with the running job this puts a progress block, a failure message and both
            // kinds of job row on the page, so the tree is read with all of them shown.
            QJsonObject done = jobJson("j2", "m2", "Failed", false, 0.4);
            done["error"] = "文件校验失败：sha256 不符";
            scriptJobs(server,
                       QJsonArray { withDetail(jobJson("j1", "m1", "Downloading", true, 0.5),
                                               "1 MB / 2 MB", "下载中"),
                                    done });
        });
        QTRY_VERIFY(page.settled());

        const OrvyTest::TreeReading tree = OrvyTest::readTree(page.view.get());
        // The faults found in the tree are also the failure message, so a failed run says which
        // elements are wrong.
        QVERIFY2(tree.faults().isEmpty(), qPrintable(tree.faults()));

        // Each source is a radio button named by the source and described by
        // its host, checked when selected, pressed through the tree.
        QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(page.tile(1));
        QCOMPARE(tile->role(), QAccessible::RadioButton);
        QCOMPARE(tile->text(QAccessible::Name), QString("B source"));
        QCOMPARE(tile->text(QAccessible::Description), QString("b.example"));
        QVERIFY(tile->state().checkable);
        QVERIFY(!tile->state().checked);
        QVERIFY(tree.spoken.contains("b.example"));
        // Pressed through the accessibility action alone, without mouse or keyboard. The state is
        // read straight afterwards, so the selection must change within the call, and the other
        // tile must be unchecked as in any radio group.
        tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(tile->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(page.tile(0))->state().checked);
        // Picking a source loads its models. The wait keeps the row lookups below from taking
        // widgets that the reload is about to replace.
        QTRY_VERIFY(page.settled());

        // The progress of a download is read as a value.
        QAccessibleInterface *bar
            = QAccessible::queryAccessibleInterface(page.row(0)->action()->bar());
        QCOMPARE(bar->role(), QAccessible::ProgressBar);
        QCOMPARE(bar->text(QAccessible::Name), QString("M1"));
        QCOMPARE(bar->valueInterface()->currentValue().toInt(), 500);
        // Which model a row's button is about is its description.
        QAccessibleInterface *cancel
            = QAccessible::queryAccessibleInterface(page.row(0)->action()->cancelButton());
        QCOMPARE(cancel->text(QAccessible::Name), QString("取消"));
        QCOMPARE(cancel->text(QAccessible::Description), QString("M1"));
    }

    // Only source a is signed; b is there for comparison, to show that an unsigned source gets
    // neither the extra line nor the extra words.
    void aSignedSourceShowsItsKeysFingerprintInWords()
    {
        Page page([](OrvyTest::ScriptedHttpServer &server) {
            QJsonObject signedSource = sourceJson("a", true);
            signedSource["signed"] = true;
            signedSource["keyFingerprint"] = "3f9a 07c2 b115 e8d4";
            server.on("GET", "/api/sources",
                      ScriptedReply::json(QJsonArray { signedSource, sourceJson("b", true) }));
        });
        QTRY_VERIFY(page.settled());
        QTRY_COMPARE(page.view->sourcePanel()->tiles().size(), 2);

        // A line of its own under the host, and the same in the tree.
        QVERIFY(page.tile(0)->toolTip().endsWith(QString("\n已签名 · 密钥 3f9a 07c2 b115 e8d4")));
        QVERIFY(page.tile(0)->height() > page.tile(1)->height());
        // The spoken text is worded apart from the tooltip: host and signature are joined by a
        // full stop so that they are read as two sentences, and the key is called a fingerprint
        // outright.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(page.tile(0))->text(QAccessible::Description),
            QString("a.example. 已签名，密钥指纹 3f9a 07c2 b115 e8d4"));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(page.tile(1))->text(QAccessible::Description),
            QString("b.example"));
        QVERIFY(!page.tile(1)->toolTip().contains(QString("已签名")));
    }

    void theKeyboardReachesEveryControlInReadingOrder()
    {
        Page page([](OrvyTest::ScriptedHttpServer &server) {
            server.on(
                "GET", "/api/sources",
                ScriptedReply::json(QJsonArray { sourceJson("a", true), sourceJson("b", true) }));
            // One running and one finished job give each row a different control: the first model
            // row offers cancel and the second its download button, while both jobs have a button
            // in the panel.
            scriptJobs(server,
                       QJsonArray { jobJson("j1", "m1", "Downloading", true, 0.5),
                                    jobJson("j2", "m2", "Completed", false, 1) });
        });
        QTRY_VERIFY(page.settled());
        // Rebuilt tiles keep their place before the refresh button.
        page.backend.server.on(
            "GET", "/api/sources",
            ScriptedReply::json(QJsonArray { sourceJson("c", true), sourceJson("a", true),
                                             sourceJson("b", true) }));
        // The refresh brings in source c ahead of the others, so tiles are made after the refresh
        // button already exists. Qt's default tab order follows creation, which would put such
        // tiles behind the button unless the page places them.
        QTest::mouseClick(page.view->header()->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(page.settled());
        QTRY_COMPARE(page.view->sourcePanel()->tiles().size(), 3);

        // The expected path through the page: source tiles with their refresh button, then the
        // header's refresh button, the model rows, and the jobs panel with its clear button before
        // the rows.
        const QList<QWidget *> expected {
            page.tile(0),
            page.tile(1),
            page.tile(2),
            page.view->sourcePanel()->refreshButton(),
            page.view->header()->refreshButton(),
            page.row(0)->action()->cancelButton(),
            page.row(1)->action()->downloadButton(),
            page.view->jobsPanel()->clearButton(),
            page.jobRow(0)->actionButton(),
            page.jobRow(1)->actionButton(),
        };
        QList<QWidget *> order;
        // The full reading order may hold other widgets, so it is reduced to the expected ones. A
        // control that is missing, repeated or out of place still makes the lists differ; a
        // further control not listed above does not.
        for (QWidget *widget : readingOrder(page.view.get())) {
            if (expected.contains(widget))
                order << widget;
        }
        QCOMPARE(order, expected);

        // Space and Enter press a tile.
        page.tile(2)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.tile(2), Qt::Key_Return);
        QTRY_VERIFY(page.tile(2)->isSelected());
        // The key is sent straight to tile 0, so no focus change is needed first. Selecting it
        // must also clear tile 2, which Return had just selected.
        QTest::keyClick(page.tile(0), Qt::Key_Space);
        QTRY_VERIFY(page.tile(0)->isSelected());
        QVERIFY(!page.tile(2)->isSelected());
    }
};

// Creates the QApplication that initTestCase themes and then runs the slots. The moc file is
// included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestDownloadView)
#include "test_download_view.moc"
