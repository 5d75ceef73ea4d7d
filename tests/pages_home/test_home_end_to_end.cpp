// The home page on the real backend: a sample model installed through the
// backend appears as a card with its cover, launches, opens its folder and,
// after the confirmation, is deleted from disk; a download that ends where the
// launcher did not see it shows in the library while the library is on show
// and when it comes on show.
#include "core/api/api_client.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "pages/common/notice_slot.h"
#include "pages/common/status_switcher.h"
#include "pages/home/hero_card.h"
#include "pages/home/home_view.h"
#include "pages/home/model_card.h"
#include "pages/home/model_cover.h"
#include "pages/home/model_grid.h"
#include "shell/shell_page.h"
#include "support/backend_process.h"
#include "support/scoped_env.h"
#include "support/task_runner.h"
#include "support/timer_census.h"
#include "widgets/components/orvy_message.h"
#include "widgets/components/orvy_metric.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_dialog.h"
#include "widgets/controls/orvy_network_image.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QtTest>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

OrvyDialog *openDialog(QWidget *page)
{
    for (OrvyDialog *dialog : page->window()->findChildren<OrvyDialog *>()) {
        if (dialog->isVisible() && !dialog->isDone())
            return dialog;
    }
    return nullptr;
}

// Starts a download of a sample model and waits for the backend to finish it.
bool installSample(BackendProcess &backend, const QString &modelId)
{
    const HttpResult started
        = backend.post(QStringLiteral("/api/download"),
                       QJsonObject { { "sourceId", "samples" }, { "modelId", modelId } });
    const QString job = started.json[QStringLiteral("id")].toString();
    if (job.isEmpty())
        return false;
    QString state;
    const bool ended = QTest::qWaitFor(
        [&] {
            for (const QJsonValue &entry :
                 backend.get(QStringLiteral("/api/download/jobs")).json.toArray()) {
                if (entry[QStringLiteral("id")].toString() == job)
                    state = entry[QStringLiteral("state")].toString();
            }
            return state == u"Completed" || state == u"Failed";
        },
        60000);
    return ended && state == u"Completed";
}

// Every object of the main thread that received a timer event since it was
// installed: timers of objects outside any widget tree (a member QTimer, the
// animation clock) are found this way.
class TimerEventWitness : public QObject
{
public:
    TimerEventWitness() { qApp->installEventFilter(this); }
    ~TimerEventWitness() override { qApp->removeEventFilter(this); }

    QList<QObject *> seen() const
    {
        QList<QObject *> out;
        for (const QPointer<QObject> &object : m_seen) {
            if (object)
                out << object.data();
        }
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && !m_known.contains(watched)) {
            m_known.insert(watched);
            m_seen << QPointer<QObject>(watched);
        }
        return false;
    }

private:
    QSet<QObject *> m_known;
    QList<QPointer<QObject>> m_seen;
};

int libraryRevision(BackendProcess &backend)
{
    return backend.get(QStringLiteral("/api/models/revision"))
        .json[QStringLiteral("revision")]
        .toInt(-1);
}

QJsonObject samplesSettings()
{
    // The sample source as the build assembles it beside the programs: each
    // model folder complete with the code the models share.
    const QString samples = QCoreApplication::applicationDirPath() + QStringLiteral("/samples");
    return QJsonObject {
        { "sources",
          QJsonArray { QJsonObject { { "id", "samples" },
                                     { "url", QUrl::fromLocalFile(samples).toString() } } } },
        { "language", "zh-CN" }
    };
}

} // namespace

class TestHomeEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installLaunchOpenDelete()
    {
        I18n::setLanguage(QStringLiteral("zh-CN"));
        OrvyColors::setDark(true);
        BackendProcess backend;
        backend.writeSettings(samplesSettings());
        QVERIFY2(backend.start(), backend.output().constData());

        ScopedEnv baseUrl("ORVY_UI_BASE_URL", backend.baseUrl().toUtf8());
        ScopedEnv token("ORVY_UI_TOKEN", backend.token());
        ScopedEnv port("ORVY_UI_PORT", std::nullopt);
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        OrvyApi::resetProcessState();
        ShellController controller;
        QVERIFY(OrvyTest::runTask(controller.bootstrap()).succeeded());
        QVERIFY(controller.settings());

        HomeView view(&controller);
        view.resize(1100, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A fresh home: the empty state.
        QTRY_COMPARE(view.body()->showing(), PageBody::Empty);
        QCOMPARE(view.hero()->metrics()[1]->valueText()->text(),
                 QString::number(controller.settings()->sources.size()));

        // Installed through the backend; the download page would then move the
        // revision, and the library follows it.
        QVERIFY(installSample(backend, QStringLiteral("seasons")));
        controller.modelsChanged();
        QTRY_COMPARE(view.body()->showing(), PageBody::Content);
        QTRY_VERIFY(view.grid()->card(0));
        ModelCard *card = view.grid()->card(0);
        QCOMPARE(card->modelId(), QString("seasons"));
        QCOMPARE(card->nameText()->text(), QString("四季变化"));
        QTRY_COMPARE(card->cover()->picture()->state(), OrvyNetworkImage::State::Ready);
        QVERIFY(!card->cover()->picture()->image().isNull());

        // Launch: the backend starts the model host on the entry page and says so.
        QTest::mouseClick(card->launchButton(), Qt::LeftButton);
        QTRY_VERIFY(view.noticeSlot()->message());
        QVERIFY(view.noticeSlot()->message()->titleText()->text().contains(QString("四季变化")));
        const QString folder
            = QDir(backend.dataRoot() + QStringLiteral("/model/seasons")).canonicalPath();
        QTRY_VERIFY(!backend.recordedCalls().isEmpty());
        const QString launched = backend.recordedCalls().last();
        QVERIFY2(launched.contains(
                     QUrl::fromLocalFile(folder + "/index.html").toString(QUrl::FullyEncoded)),
                 qPrintable(launched));

        // Open folder: the opener gets the model's folder.
        QTest::mouseClick(card->openButton(), Qt::LeftButton);
        QTRY_COMPARE(backend.recordedCalls().size(), 2);
        QCOMPARE(backend.recordedCalls().last(), folder);

        // Delete, confirmed in the dialog: the card goes and so does the folder.
        QTest::mouseClick(card->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog(&view));
        QPushButton *confirm = nullptr;
        for (QPushButton *button : openDialog(&view)->card()->findChildren<QPushButton *>()) {
            if (button->text() == T("common.delete"))
                confirm = button;
        }
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(view.body()->showing(), PageBody::Empty);
        QCOMPARE(view.grid()->count(), 0);
        QVERIFY(!QDir(folder).exists());
        QVERIFY(!view.hero()->launchButton()->isEnabled());
    }

    // Downloads started elsewhere (through the API, as the start-up check or
    // another program would) that end without the download page seeing them:
    // one while the library is on show, one while another page is.
    void downloadsEndingUnseenReachTheLibrary()
    {
        I18n::setLanguage(QStringLiteral("zh-CN"));
        BackendProcess backend;
        backend.writeSettings(samplesSettings());
        QVERIFY2(backend.start(), backend.output().constData());
        ScopedEnv baseUrl("ORVY_UI_BASE_URL", backend.baseUrl().toUtf8());
        ScopedEnv token("ORVY_UI_TOKEN", backend.token());
        ScopedEnv port("ORVY_UI_PORT", std::nullopt);
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        OrvyApi::resetProcessState();
        ShellController controller;
        ShellPage shell(&controller);
        shell.resize(1100, 800);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        QTRY_VERIFY(qobject_cast<HomeView *>(shell.currentPage()));
        auto *library = qobject_cast<HomeView *>(shell.currentPage());
        QTRY_COMPARE(library->body()->showing(), PageBody::Empty);

        const int before = libraryRevision(backend);
        QVERIFY(before >= 0);
        QVERIFY(installSample(backend, QStringLiteral("seasons")));
        QVERIFY(libraryRevision(backend) > before);
        QTRY_COMPARE_WITH_TIMEOUT(library->grid()->count(), 1, 20000);
        // The controller heard of it from the backend; nobody told it.
        QVERIFY(controller.modelsRevision() > 0);

        controller.goTo(HomeState::kSettingsPage);
        QTRY_VERIFY(!library->isVisible());
        QVERIFY(installSample(backend, QStringLiteral("earth-rotation")));
        controller.goTo(0);
        QCOMPARE(shell.currentPage(), library);
        QTRY_COMPARE(library->grid()->count(), 2);

        // A deletion elsewhere moves the count as well.
        const int installed = libraryRevision(backend);
        QCOMPARE(backend.del(QStringLiteral("/api/models/seasons")).status, 200);
        QVERIFY(libraryRevision(backend) > installed);
        QTRY_COMPARE_WITH_TIMEOUT(library->grid()->count(), 1, 20000);
    }

    // Once the home page has drawn its models and their covers, nothing in
    // the launcher waits on a timer: no spinner turns out of sight, no check
    // is paced, no retry is pending. (The library is followed by a request
    // the backend holds until something changes.)
    void theIdleHomePageRunsNoTimer()
    {
        I18n::setLanguage(QStringLiteral("zh-CN"));
        BackendProcess backend;
        backend.writeSettings(samplesSettings());
        QVERIFY2(backend.start(), backend.output().constData());
        QVERIFY(installSample(backend, QStringLiteral("seasons")));
        QVERIFY(installSample(backend, QStringLiteral("earth-rotation")));
        ScopedEnv baseUrl("ORVY_UI_BASE_URL", backend.baseUrl().toUtf8());
        ScopedEnv token("ORVY_UI_TOKEN", backend.token());
        ScopedEnv port("ORVY_UI_PORT", std::nullopt);
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        OrvyApi::resetProcessState();

        TimerEventWitness witness;
        ShellController controller;
        ShellPage shell(&controller);
        shell.resize(1280, 800);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        QTRY_VERIFY(qobject_cast<HomeView *>(shell.currentPage()));
        auto *library = qobject_cast<HomeView *>(shell.currentPage());
        QTRY_COMPARE_WITH_TIMEOUT(library->grid()->count(), 2, 20000);
        for (int i = 0; i < 2; ++i) {
            QTRY_VERIFY(library->grid()->card(i));
            QTRY_COMPARE(library->grid()->card(i)->cover()->picture()->state(),
                         OrvyNetworkImage::State::Ready);
            // Decoded just large enough to cover the card, not at the file's size.
            const OrvyNetworkImage *picture = library->grid()->card(i)->cover()->picture();
            const QSize decoded = picture->image().size();
            QVERIFY2(decoded.width() >= picture->width() && decoded.height() >= picture->height()
                         && (decoded.width() <= picture->width() + 1
                             || decoded.height() <= picture->height() + 1),
                     qPrintable(QStringLiteral("%1x%2 for %3x%4")
                                    .arg(decoded.width())
                                    .arg(decoded.height())
                                    .arg(picture->width())
                                    .arg(picture->height())));
        }
        QTRY_VERIFY(controller.followingLibrary());
        QTRY_VERIFY(!library->state()->loading());

        const auto everyObject = [&] {
            QList<QObject *> objects = witness.seen();
            objects << &shell << &controller;
            objects += shell.findChildren<QObject *>();
            objects += controller.findChildren<QObject *>();
            return objects;
        };
        // What was still running when the page came to rest (a fade, the
        // last spinner frame) ends by itself; nothing keeps going.
        QTRY_COMPARE(OrvyTest::objectsWithTimers(everyObject()), QStringList());
        QTRY_COMPARE(OrvyTest::pendingSingleShotTimers(), QStringList());
        QVERIFY(!controller.retryPending());
    }
};

QTEST_MAIN(TestHomeEndToEnd)
#include "test_home_end_to_end.moc"
