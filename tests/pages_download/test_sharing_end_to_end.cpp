// Sharing and carrying models, clicked through the real pages on the real
// backend (a temporary home, no Avahi daemon reachable):
// - the settings page's switch shares the models: the address appears as
//   selectable text, and the share answers index.json there; switched off,
//   the address goes and nothing answers;
// - the download page says discovery is unavailable, copies two installed
//   models into a folder (picked in the dialogs) as jobs of the jobs panel,
//   adds that folder as a source (its two models are listed), adds a
//   source by a typed address, and removes a source once confirmed.
// That a fresh home installs from such a folder is the backend's own test
// (test_share_source).
#include "core/api/api_client.h"
#include "core/i18n.h"
#include "core/pages/nearby_state.h"
#include "core/pages/share_state.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "pages/common/notice_slot.h"
#include "pages/download/dialog_model_pick_prompt.h"
#include "pages/download/download_view.h"
#include "pages/download/folder_panel.h"
#include "pages/download/job_row.h"
#include "pages/download/jobs_panel.h"
#include "pages/download/model_column_header.h"
#include "pages/download/nearby_panel.h"
#include "pages/download/remote_model_list.h"
#include "pages/download/remote_model_row.h"
#include "pages/download/source_panel.h"
#include "pages/download/source_tile.h"
#include "pages/settings/settings_view.h"
#include "pages/settings/share_card.h"
#include "support/backend_process.h"
#include "support/scoped_env.h"
#include "support/task_runner.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_dialog.h"
#include "widgets/controls/orvy_switch.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

constexpr int kJobWait = 120000;

// A backend on a temporary home that shares on loopback only and finds no
// system bus, so no Avahi daemon, whatever runs on this machine.
struct Backend
{
    Backend()
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVY_SHARE_BIND_ADDRESS"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                   QStringLiteral("unix:path=/nonexistent/orvy-no-system-bus"));
        process.writeSettings(QJsonObject { { "language", "en" } });
        started = process.start(env);
        baseUrl = std::make_unique<ScopedEnv>("ORVY_UI_BASE_URL", process.baseUrl().toUtf8());
        token = std::make_unique<ScopedEnv>("ORVY_UI_TOKEN", process.token());
        home = std::make_unique<ScopedEnv>("ORVY_UI_HOME", process.home().toUtf8());
        OrvyApi::resetProcessState();
    }
    ~Backend() { process.terminate(); }

    // Installs every model of the built-in sample source, as a fresh home
    // does at start (which the tests turn off), and waits for them.
    bool installSamples()
    {
        const HttpResult index = process.get(QStringLiteral("/api/remote/models?sourceId=samples"));
        for (const QJsonValue &model : index.json[QStringLiteral("models")].toArray())
            process.post(QStringLiteral("/api/download"),
                         QJsonObject { { "sourceId", "samples" },
                                       { "modelId", model[QStringLiteral("id")] } });
        return QTest::qWaitFor(
            [this] {
                return process.get(QStringLiteral("/api/models")).json.toArray().size() >= 3;
            },
            kJobWait);
    }

    BackendProcess process;
    bool started = false;
    ScopedEnv port { "ORVY_UI_PORT", std::nullopt };
    std::unique_ptr<ScopedEnv> baseUrl;
    std::unique_ptr<ScopedEnv> token;
    std::unique_ptr<ScopedEnv> home;
};

// The status and body of a plain GET, as another computer would send it.
std::pair<int, QByteArray> fetch(const QString &url)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !done.wait(20000))
        return { 0, {} };
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return { status, body };
}

// The folder dialog the page opened, answered with `folder`.
bool answerFolderDialog(QWidget *page, const QString &folder)
{
    QFileDialog *dialog = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                dialog = page->window()->findChild<QFileDialog *>(QStringLiteral("folderPrompt"));
                return dialog && dialog->isVisible();
            },
            10000))
        return false;
    dialog->setDirectory(folder);
    // As its "Choose" button does (QFileDialog keeps accept() to itself).
    static_cast<QDialog *>(dialog)->accept();
    return true;
}

OrvyDialog *openDialog(QWidget *page)
{
    for (OrvyDialog *dialog : page->findChildren<OrvyDialog *>()) {
        if (dialog->isVisible() && !dialog->isDone())
            return dialog;
    }
    return nullptr;
}

SourceTile *tileNamed(DownloadView *page, const QString &name)
{
    for (SourceTile *tile : page->sourcePanel()->tiles()) {
        if (tile->source().name == name)
            return tile;
    }
    return nullptr;
}

QStringList listedModels(DownloadView *page)
{
    QStringList ids;
    for (RemoteModelRow *row : page->modelList()->rows()) {
        if (row->isVisible())
            ids << row->modelId();
    }
    return ids;
}

bool exportsCompleted(DownloadView *page, int count)
{
    int done = 0;
    for (JobRow *row : page->jobsPanel()->rows()) {
        if (row->job().kind == u"export" && row->statePill()->label() == u"Completed")
            ++done;
    }
    return done == count;
}

} // namespace

class TestSharingEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        I18n::setLanguage(QStringLiteral("en"));
        OrvyColors::setDark(false);
    }

    void theSwitchSharesTheModelsAtTheAddressShown()
    {
        Backend backend;
        QVERIFY2(backend.started, backend.process.output().constData());
        QVERIFY(backend.installSamples());
        ShellController controller;
        QVERIFY(OrvyTest::runTask(controller.bootstrap()).succeeded());
        SettingsView page(&controller);
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ShareCard *card = page.shareCard();
        QTRY_VERIFY(card->shareSwitch()->isEnabled());
        QVERIFY(!card->shareSwitch()->isChecked());
        QCOMPARE(card->statusText()->text(), QStringLiteral("Not shared"));
        QVERIFY(card->addressTexts().isEmpty());

        QTest::mouseClick(card->shareSwitch(), Qt::LeftButton);
        QTRY_VERIFY(!card->addressTexts().isEmpty());
        QVERIFY(card->shareSwitch()->isChecked());
        QVERIFY(card->addressTitle()->isVisible());
        // Bound to loopback here, so that is the one address.
        OrvyText *address = card->addressTexts().first();
        QVERIFY(address->isSelectable());
        QVERIFY2(address->text().startsWith(QStringLiteral("http://127.0.0.1:")),
                 qPrintable(address->text()));
        // No daemon announces it: the card says to type the address.
        QCOMPARE(card->statusText()->text(), T(QStringLiteral("share.notAnnounced")));

        const auto [status, body] = fetch(address->text() + QStringLiteral("index.json"));
        QCOMPARE(status, 200);
        const QJsonArray models = QJsonDocument::fromJson(body).object()["models"].toArray();
        QVERIFY2(models.contains(QStringLiteral("seasons")), body.constData());

        // A new room name is kept.
        card->nameEdit()->setFocus();
        card->nameEdit()->selectAll();
        QTest::keyClicks(card->nameEdit(), QStringLiteral("Room 12"));
        QTest::keyClick(card->nameEdit(), Qt::Key_Return);
        QTRY_COMPARE(page.shareState()->share()->name, QStringLiteral("Room 12"));
        QCOMPARE(backend.process.get(QStringLiteral("/api/share")).json["name"].toString(),
                 QStringLiteral("Room 12"));

        const QString url = address->text();
        QTest::mouseClick(card->shareSwitch(), Qt::LeftButton);
        QTRY_VERIFY(card->addressTexts().isEmpty());
        QCOMPARE(card->statusText()->text(), QStringLiteral("Not shared"));
        QCOMPARE(fetch(url + QStringLiteral("index.json")).first, 0);
    }

    void theDownloadPageAddsCopiesAndRemovesSources()
    {
        Backend backend;
        QVERIFY2(backend.started, backend.process.output().constData());
        QVERIFY(backend.installSamples());
        ShellController controller;
        QVERIFY(OrvyTest::runTask(controller.bootstrap()).succeeded());
        auto page = std::make_unique<DownloadView>(&controller);
        page->resize(1200, 900);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));

        // No Avahi daemon: the card says why nothing is found.
        NearbyPanel *nearby = page->nearbyPanel();
        QTRY_VERIFY(page->nearbyState()->nearby().has_value());
        QVERIFY(!page->nearbyState()->nearby()->available);
        QVERIFY2(nearby->statusText()->text().contains(QStringLiteral("unavailable")),
                 qPrintable(nearby->statusText()->text()));
        QVERIFY(nearby->statusText()->isVisible());
        QVERIFY(nearby->rows().isEmpty());

        // Copy two of the installed models into a folder.
        QTemporaryDir stick;
        QTest::mouseClick(page->folderPanel()->exportButton(), Qt::LeftButton);
        OrvyDialog *pick = nullptr;
        QTRY_VERIFY((pick = page->findChild<OrvyDialog *>(
                         QString::fromLatin1(DialogModelPickPrompt::kObjectName))));
        const QList<QCheckBox *> boxes = pick->findChildren<QCheckBox *>();
        QVERIFY(boxes.size() >= 2);
        QStringList kept;
        for (QCheckBox *box : boxes) {
            QVERIFY(box->isChecked());
            if (kept.size() < 2)
                kept << box->objectName();
            else
                QTest::mouseClick(box, Qt::LeftButton);
        }
        QPushButton *chooseFolder = nullptr;
        for (QPushButton *button : pick->findChildren<QPushButton *>()) {
            if (button->text() == T(QStringLiteral("dl.exportChooseFolder")))
                chooseFolder = button;
        }
        QVERIFY(chooseFolder);
        QTest::mouseClick(chooseFolder, Qt::LeftButton);
        QVERIFY(answerFolderDialog(page.get(), stick.path()));
        QTRY_VERIFY_WITH_TIMEOUT(exportsCompleted(page.get(), 2), kJobWait);
        QVERIFY(page->notice()->isVisible());
        QFile index(stick.filePath(QStringLiteral("index.json")));
        QVERIFY(index.open(QIODevice::ReadOnly));
        QStringList exported;
        for (const QJsonValue &id : QJsonDocument::fromJson(index.readAll())["models"].toArray())
            exported << id.toString();
        exported.sort();
        kept.sort();
        QCOMPARE(exported, kept);

        // Add that folder as a source: it is selected and lists the two.
        const QString stickName = QDir(stick.path()).dirName();
        QTest::mouseClick(page->folderPanel()->addFolderButton(), Qt::LeftButton);
        QVERIFY(answerFolderDialog(page.get(), stick.path()));
        QTRY_VERIFY(tileNamed(page.get(), stickName));
        QTRY_VERIFY(tileNamed(page.get(), stickName)->isSelected());
        QTRY_COMPARE(listedModels(page.get()).size(), 2);
        QStringList listed = listedModels(page.get());
        listed.sort();
        QCOMPARE(listed, kept);
        QVERIFY(page->header()->removeButton()->isVisible());

        // Remove it, once confirmed: the built-in source is selected again.
        QTest::mouseClick(page->header()->removeButton(), Qt::LeftButton);
        OrvyDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = openDialog(page.get())));
        QPushButton *removeButton = nullptr;
        for (QPushButton *button : confirm->findChildren<QPushButton *>()) {
            if (button->text() == T(QStringLiteral("dl.removeSource")))
                removeButton = button;
        }
        QVERIFY(removeButton);
        QTest::mouseClick(removeButton, Qt::LeftButton);
        QTRY_VERIFY(!tileNamed(page.get(), stickName));
        QTRY_VERIFY(page->sourcePanel()->tiles().first()->isSelected());
        QVERIFY(!page->header()->removeButton()->isVisible());

        // A source typed by its address: this backend's own share.
        const HttpResult shared = backend.process.post(QStringLiteral("/api/share"),
                                                       QJsonObject { { "enabled", true } });
        QCOMPARE(shared.status, 200);
        const QUrl shareUrl(shared.json["urls"].toArray().first().toString());
        const QString typed = QStringLiteral("127.0.0.1:%1").arg(shareUrl.port());
        QTest::keyClicks(nearby->addressEdit(), typed);
        QTest::mouseClick(nearby->addAddressButton(), Qt::LeftButton);
        QTRY_VERIFY(tileNamed(page.get(), typed));
        QTRY_VERIFY(tileNamed(page.get(), typed)->isSelected());
        QTRY_VERIFY(listedModels(page.get()).size() >= 2);
        QVERIFY(nearby->addressEdit()->text().isEmpty());
        // Typed again, the backend refuses it and the card says why.
        QTest::keyClicks(nearby->addressEdit(), typed);
        QTest::keyClick(nearby->addressEdit(), Qt::Key_Return);
        QTRY_VERIFY(nearby->noticeText()->isVisible());
        QVERIFY2(nearby->noticeText()->text().contains(QStringLiteral("already")),
                 qPrintable(nearby->noticeText()->text()));
    }
};

QTEST_MAIN(TestSharingEndToEnd)
#include "test_sharing_end_to_end.moc"
