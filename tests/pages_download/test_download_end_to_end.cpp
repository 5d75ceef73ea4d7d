// The download page on the real backend: the sample models are listed,
// downloaded from the page and watched to the end, after which the rows say
// they are installed and the model library shows them without a refresh. A
// download from a classroom server held mid-file is cancelled, survives the
// page being closed and opened again, and is retried to the end; finished
// jobs are removed and cleared.
#include "core/api/api_client.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "pages/common/status_switcher.h"
#include "pages/download/download_action.h"
#include "pages/download/download_view.h"
#include "pages/download/job_row.h"
#include "pages/download/jobs_panel.h"
#include "pages/download/remote_model_list.h"
#include "pages/download/remote_model_row.h"
#include "pages/download/source_panel.h"
#include "pages/download/source_tile.h"
#include "pages/home/home_view.h"
#include "pages/home/model_grid.h"
#include "support/backend_process.h"
#include "support/file_http_server.h"
#include "support/scoped_env.h"
#include "support/task_runner.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <limits>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

constexpr int kDownloadWait = 60000;

RemoteModelRow *rowFor(DownloadView *page, const QString &modelId)
{
    for (RemoteModelRow *row : page->modelList()->rows()) {
        if (row->modelId() == modelId && row->isVisible())
            return row;
    }
    return nullptr;
}

JobRow *jobRowFor(DownloadView *page, const QString &modelId)
{
    for (JobRow *row : page->jobsPanel()->rows()) {
        if (row->job().modelId == modelId)
            return row;
    }
    return nullptr;
}

bool settled(DownloadView *page)
{
    return !page->state()->loading() && page->body()->showing() == PageBody::Content;
}

bool rowSaysInstalled(DownloadView *page, const QString &modelId)
{
    RemoteModelRow *row = rowFor(page, modelId);
    return row && row->installedPill() && row->action()->downloadButton()->isVisible();
}

// The bar of a model's progress block, 0 while it shows none.
int barValue(DownloadView *page, const QString &modelId)
{
    RemoteModelRow *row = rowFor(page, modelId);
    if (!row || !row->action()->progressBlock()->isVisible())
        return 0;
    return row->action()->bar()->value();
}

QString jobState(DownloadView *page, const QString &modelId)
{
    JobRow *row = jobRowFor(page, modelId);
    return row ? row->statePill()->label() : QString();
}

} // namespace

class TestDownloadEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void downloadCancelRetryClear()
    {
        I18n::setLanguage(QStringLiteral("zh-CN"));
        OrvyColors::setDark(true);
        // The sample source as the build assembles it beside the programs,
        // once as a folder and once behind a classroom web server.
        const QString samples = QCoreApplication::applicationDirPath() + QStringLiteral("/samples");
        FileHttpServer web(samples);
        QVERIFY(web.start());
        const QString heldFile = QStringLiteral("/model/earth-rotation/cover.png");
        web.stallAfter(heldFile, 20000);

        BackendProcess backend;
        backend.writeSettings(QJsonObject {
            { "sources",
              QJsonArray { QJsonObject { { "id", "samples" },
                                         { "url", QUrl::fromLocalFile(samples).toString() } },
                           QJsonObject { { "id", "web" },
                                         { "name", "教室服务器" },
                                         { "url", web.baseUrl() },
                                         { "enabled", true } } } },
            { "language", "zh-CN" } });
        QVERIFY2(backend.start(), backend.output().constData());
        ScopedEnv baseUrl("ORVY_UI_BASE_URL", backend.baseUrl().toUtf8());
        ScopedEnv token("ORVY_UI_TOKEN", backend.token());
        ScopedEnv port("ORVY_UI_PORT", std::nullopt);
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        OrvyApi::resetProcessState();
        ShellController controller;
        QVERIFY(OrvyTest::runTask(controller.bootstrap()).succeeded());
        QVERIFY(controller.settings());

        // Both pages on the one controller, as the shell keeps them.
        HomeView library(&controller);
        library.resize(1100, 800);
        library.show();
        auto page = std::make_unique<DownloadView>(&controller);
        page->resize(1100, 800);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QTRY_COMPARE(library.body()->showing(), PageBody::Empty);

        // The sample source is selected and lists its three models.
        QTRY_VERIFY(settled(page.get()));
        const auto &tiles = page->sourcePanel()->tiles();
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0]->sourceId(), QString("samples"));
        QVERIFY(tiles[0]->isSelected());
        QCOMPARE(page->modelList()->rows().size(), 3);
        QVERIFY(rowFor(page.get(), "seasons"));
        QCOMPARE(rowFor(page.get(), "seasons")->nameText()->text(), QString("四季变化"));

        // Download one from the page and watch it to the end.
        QTest::mouseClick(rowFor(page.get(), "seasons")->action()->downloadButton(),
                          Qt::LeftButton);
        QTRY_VERIFY(jobRowFor(page.get(), "seasons"));
        QTRY_VERIFY_WITH_TIMEOUT(jobState(page.get(), "seasons") == T("dl.status.done"),
                                 kDownloadWait);
        QTRY_VERIFY(rowSaysInstalled(page.get(), "seasons"));
        QCOMPARE(rowFor(page.get(), "seasons")->action()->downloadButton()->text(),
                 T("dl.reinstall"));
        // The library follows without being asked.
        QTRY_COMPARE(library.body()->showing(), PageBody::Content);
        QCOMPARE(library.grid()->count(), 1);
        QVERIFY(QDir(backend.dataRoot() + "/model/seasons").exists());

        // From the classroom server, one file is held mid-way: the row shows
        // honest progress, short of the end.
        QTest::mouseClick(tiles[1], Qt::LeftButton);
        QTRY_VERIFY(settled(page.get()));
        QVERIFY(page->sourcePanel()->tiles()[1]->isSelected());
        QCOMPARE(page->modelList()->rows().size(), 3);
        QTest::mouseClick(rowFor(page.get(), "earth-rotation")->action()->downloadButton(),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(barValue(page.get(), "earth-rotation") > 0, kDownloadWait);
        DownloadAction *held = rowFor(page.get(), "earth-rotation")->action();
        QVERIFY(held->progressBlock()->isVisible());
        QVERIFY(held->percentText()->text() != u"0%");
        QVERIFY(held->percentText()->text() != u"100%");
        QVERIFY(!held->detailText()->text().isEmpty());

        // The job outlives the page: a page opened afresh finds it running.
        page.reset();
        page = std::make_unique<DownloadView>(&controller);
        page->resize(1100, 800);
        page->show();
        QTRY_VERIFY(settled(page.get()));
        QTRY_VERIFY(
            rowFor(page.get(), "earth-rotation")
            && rowFor(page.get(), "earth-rotation")->action()->progressBlock()->isVisible());
        QCOMPARE(jobState(page.get(), "earth-rotation"), T("dl.status.downloading"));

        // Cancel it from the row: nothing half-installed, retry offered.
        QTest::mouseClick(rowFor(page.get(), "earth-rotation")->action()->cancelButton(),
                          Qt::LeftButton);
        QTRY_COMPARE(jobState(page.get(), "earth-rotation"), T("dl.status.canceled"));
        QVERIFY(rowFor(page.get(), "earth-rotation")->action()->downloadButton()->isVisible());
        JobRow *canceled = jobRowFor(page.get(), "earth-rotation");
        QCOMPARE(canceled->actionButton()->text(), T("dl.retry"));
        QVERIFY(!QDir(backend.dataRoot() + "/model/earth-rotation").exists());

        // The server lets go; retry runs it to the end.
        web.stallAfter(heldFile, std::numeric_limits<qint64>::max());
        QTest::mouseClick(canceled->actionButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(jobState(page.get(), "earth-rotation") == T("dl.status.done"),
                                 kDownloadWait);
        QTRY_VERIFY(rowSaysInstalled(page.get(), "earth-rotation"));
        QTRY_COMPARE(library.grid()->count(), 2);
        QVERIFY(QDir(backend.dataRoot() + "/model/earth-rotation").exists());

        // A finished job is removed, then the rest are cleared.
        JobRow *finished = jobRowFor(page.get(), "seasons");
        QCOMPARE(finished->actionButton()->text(), T("dl.removeTask"));
        const int jobsBefore = int(page->jobsPanel()->rows().size());
        QTest::mouseClick(finished->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(int(page->jobsPanel()->rows().size()), jobsBefore - 1);
        QVERIFY(!jobRowFor(page.get(), "seasons"));
        QTest::mouseClick(page->jobsPanel()->clearButton(), Qt::LeftButton);
        QTRY_VERIFY(page->jobsPanel()->rows().isEmpty());
        QVERIFY(page->jobsPanel()->emptyHint()->isVisible());
        // The models stay installed.
        QCOMPARE(library.grid()->count(), 2);
        QVERIFY(!page->state()->error());

        page.reset();
        QCOMPARE(backend.terminate(), 0);
    }
};

QTEST_MAIN(TestDownloadEndToEnd)
#include "test_download_end_to_end.moc"
