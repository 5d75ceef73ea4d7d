// The accessibility tree as a screen reader walks it: every text a sighted
// user reads is in it, and every control has a role, a name and the states
// the widget really has. One table of scenes: the shell with the real backend
// up and with it down, the courseware page, and the gallery with and without
// its dialog.
#include "support/accessible_tree.h"

#include "accessibility/install_accessibility.h"
#include "core/pages/nearby_state.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "gallery/gallery_page.h"
#include "pages/download/download_view.h"
#include "pages/settings/downloads_card.h"
#include "pages/settings/settings_view.h"
#include "pages/settings/share_card.h"
#include "shell/backend_down.h"
#include "shell/nav_button.h"
#include "shell/shell_page.h"
#include "shell/sidebar.h"
#include "support/backend_process.h"
#include "support/closed_port.h"
#include "support/process_state.h"
#include "support/scoped_env.h"
#include "theme/apply_theme.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_switch.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <vector>

using namespace orvy;

using OrvyTest::ScopedEnv;

namespace {

// Each value names a recipe in build(). The two SettingsPage scenes open the same page and differ
// in whether the backend has sharing turned on.
enum class Scene {
    ShellBackendUp,
    ShellBackendDown,
    Courseware,
    SettingsPage,
    SettingsPageSharing,
    DownloadPage,
    Gallery,
    GalleryDialog
};

// One scene on screen, and whatever keeps it running.
struct Stage
{
    // The order of these members matters, as they are destroyed from last to first: the widgets
    // go, then the controller they point to, then the environment is restored, and the backend
    // goes last.
    std::unique_ptr<BackendProcess> backend;
    std::vector<std::unique_ptr<ScopedEnv>> env;
    std::unique_ptr<ShellController> controller;
    std::unique_ptr<QWidget> root;
    // The same object as root, typed and not owned. It stays null in the gallery scenes, so code
    // shared by all scenes must test it first.
    ShellPage *shell = nullptr;
    // Texts a widget paints itself, beyond what shownTexts() can see.
    QStringList paintedTexts;

    // Stored in the stage and not in a local variable, so the setting stays in force for as long
    // as the scene is in use.
    void setEnv(const char *name, std::optional<QByteArray> value)
    {
        env.push_back(std::make_unique<ScopedEnv>(name, std::move(value)));
    }
};

// Set the environment and start the backend before calling this, as the controller is created
// here. The page is an index: 1 is courseware, 2 download and 3 settings.
void openShell(Stage &stage, int page)
{
    stage.controller = std::make_unique<ShellController>(page);
    auto *shell = new ShellPage(stage.controller.get());
    stage.shell = shell;
    // From here root owns the page; stage.shell only points to it.
    stage.root.reset(shell);
    shell->resize(1280, 800);
    shell->show();
    // The brand lines are drawn by a widget and not held in a text that shownTexts() finds, so
    // they are listed by hand. If the brand text changes, this line must change too.
    stage.paintedTexts << QStringLiteral("Brisvel ORVY") << QStringLiteral("SCIENCE · CLASSROOM");
}

// Fills the caller's stage, which keeps all that was started alive after the return. False means
// the backend did not start, a request failed or the scene did not settle in time; the stage may
// then be half filled, so callers must check the result before using it.
bool build(Scene scene, Stage &stage)
{
    // An address where nothing listens, so that connections fail. Only the scenes without a
    // backend use it.
    const QByteArray nowhere
        = QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()).toUtf8();
    switch (scene) {
    case Scene::ShellBackendUp:
    case Scene::SettingsPage:
        stage.backend = std::make_unique<BackendProcess>();
        // Started before the shell opens, so the first requests of the page find it running.
        if (!stage.backend->start())
            return false;
        stage.setEnv("ORVY_UI_HOME", stage.backend->home().toUtf8());
        // The base URL, port and token get no value, so that settings from the developer's own
        // shell cannot lead the page to another backend.
        stage.setEnv("ORVY_UI_BASE_URL", std::nullopt);
        stage.setEnv("ORVY_UI_PORT", std::nullopt);
        stage.setEnv("ORVY_UI_TOKEN", std::nullopt);
        openShell(stage, scene == Scene::SettingsPage ? 3 : 0);
        // qWaitFor() keeps the event loop running while it checks. It returns as soon as the page
        // is shown, or false after 20 seconds.
        return QTest::qWaitFor([&] { return stage.shell->content() == ShellPage::Content::Page; },
                               20000);
    case Scene::SettingsPageSharing:
    case Scene::DownloadPage: {
        // Sharing on loopback, and no system bus: discovery says it cannot work.
        stage.backend = std::make_unique<BackendProcess>();
        // Goes to the backend process alone. The test's own variables are set below through the
        // stage.
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVY_SHARE_BIND_ADDRESS"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                   QStringLiteral("unix:path=/nonexistent/orvy-no-system-bus"));
        if (!stage.backend->start(env))
            return false;
        // Sharing is turned on through the API before the shell opens, so the settings page meets
        // it already on. A status other than 200 fails the scene at once and does not run into the
        // long wait.
        if (scene == Scene::SettingsPageSharing
            && stage.backend
                    ->post(QStringLiteral("/api/share"), QJsonObject { { "enabled", true } })
                    .status
                != 200)
            return false;
        stage.setEnv("ORVY_UI_HOME", stage.backend->home().toUtf8());
        stage.setEnv("ORVY_UI_BASE_URL", std::nullopt);
        stage.setEnv("ORVY_UI_PORT", std::nullopt);
        stage.setEnv("ORVY_UI_TOKEN", std::nullopt);
        openShell(stage, scene == Scene::SettingsPageSharing ? 3 : 2);
        return QTest::qWaitFor(
            [&] {
                // Showing the page is not enough here, because its data arrives later. The
                // settings page is ready when its share card has addresses. The download page is
                // ready when the nearby state has an answer and the model list is no longer
                // loading.
                if (stage.shell->content() != ShellPage::Content::Page)
                    return false;
                if (auto *settings = qobject_cast<SettingsView *>(stage.shell->currentPage()))
                    return !settings->shareCard()->addressTexts().isEmpty();
                // The cast gives null for another page, and the test of download below turns that
                // into "not ready yet".
                auto *download = qobject_cast<DownloadView *>(stage.shell->currentPage());
                return download && download->nearbyState()->nearby().has_value()
                    && !download->state()->loading();
            },
            20000);
    }
    case Scene::ShellBackendDown:
        // A home folder that does not exist, together with the dead address, leaves the shell no
        // backend to reach.
        stage.setEnv("ORVY_UI_HOME", QByteArray("/nonexistent-orvy-home"));
        stage.setEnv("ORVY_UI_BASE_URL", nowhere);
        openShell(stage, 0);
        return QTest::qWaitFor(
            [&] { return stage.shell->content() == ShellPage::Content::BackendDown; }, 20000);
    case Scene::Courseware:
        stage.setEnv("ORVY_UI_HOME", QByteArray("/nonexistent-orvy-home"));
        stage.setEnv("ORVY_UI_BASE_URL", nowhere);
        openShell(stage, 1);
        // No web view is registered here: the page settles on its failure text.
        return QTest::qWaitFor([&] { return stage.shell->content() == ShellPage::Content::Page; },
                               20000);
    case Scene::Gallery:
    case Scene::GalleryDialog: {
        auto *gallery = new GalleryPage;
        stage.root.reset(gallery);
        // Tall enough for the whole gallery: at least 900 pixels, or its size hint when that is
        // larger.
        gallery->resize(1180, qMax(900, gallery->sizeHint().height()));
        gallery->show();
        gallery->startDemos();
        // Asked for before the wait, so the dialog is up when the tree is read.
        if (scene == Scene::GalleryDialog)
            gallery->askToDelete();
        return QTest::qWaitFor([&] { return gallery->picturesSettled(); }, 20000);
    }
    }
    // Each scene returns from its own case; this line serves only a value outside the enum.
    return false;
}

} // namespace

// Lets a Scene travel in a QVariant, which addColumn() and QFETCH need. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Scene)

class TestAccessibilityTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any widget is created, so that all scenes get the same accessible
    // interfaces and theme.
    void initTestCase()
    {
        orvy::installAccessibility();
        applyOrvyTheme(*qApp, OrvyBrightness::Dark);
    }

    // Runs before each test function and before each row of a table, so no scene inherits state
    // from the one before.
    void init() { OrvyTest::resetProcessState(); }

    void everythingShownIsInTheTree_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::newRow("shell, backend up") << Scene::ShellBackendUp;
        QTest::newRow("shell, backend down") << Scene::ShellBackendDown;
        QTest::newRow("courseware page") << Scene::Courseware;
        QTest::newRow("settings page") << Scene::SettingsPage;
        QTest::newRow("settings page, sharing") << Scene::SettingsPageSharing;
        QTest::newRow("download page, no discovery") << Scene::DownloadPage;
        QTest::newRow("gallery") << Scene::Gallery;
        QTest::newRow("gallery with its dialog") << Scene::GalleryDialog;
    }

    void everythingShownIsInTheTree()
    {
        QFETCH(Scene, scene);
        Stage stage;
        // QVERIFY2 leaves the function on failure, so the lines below can rely on a settled stage.
        QVERIFY2(build(scene, stage), "the scene did not settle");

        const OrvyTest::TreeReading tree = OrvyTest::readTree(stage.root.get(), stage.paintedTexts);
        // Guards the next check: a scene that showed almost nothing would have no faults and pass.
        QVERIFY(tree.shown.size() > 5);
        // faults() is text, empty when all is well, and serves as the failure message.
        QVERIFY2(tree.faults().isEmpty(), qPrintable(tree.faults()));

        if (stage.shell) {
            // Exactly one sidebar entry reads as selected: the page on screen.
            int selected = 0;
            // Each selected tab must be the entry of the controller's page, and the count then
            // rules out none at all.
            for (QAccessibleInterface *node : tree.nodes) {
                if (node->role() == QAccessible::PageTab && node->state().selected) {
                    ++selected;
                    QCOMPARE(node->object(),
                             stage.shell->sidebar()->navButtons()[stage.controller->pageIndex()]);
                }
            }
            QCOMPARE(selected, 1);
        }
        if (scene == Scene::GalleryDialog) {
            const auto dialog = std::find_if(tree.nodes.begin(), tree.nodes.end(), [](auto *node) {
                return node->role() == QAccessible::Dialog;
            });
            QVERIFY(dialog != tree.nodes.end());
            QCOMPARE((*dialog)->text(QAccessible::Name), QStringLiteral("确认删除"));
            // Tells a reader that the rest of the window is out of reach while the dialog is open.
            QVERIFY((*dialog)->state().modal);
            QVERIFY(
                (*dialog)->text(QAccessible::Description).startsWith(QStringLiteral("确定要删除")));
        }
        if (stage.backend)
            stage.backend->terminate();
    }

    void sidebarEntriesArePressedThroughTheTree()
    {
        Stage stage;
        QVERIFY(build(Scene::ShellBackendUp, stage));
        // Entries are in page order, so index 2 is the download page. Its shortcut counts from
        // one, hence Ctrl+3 below.
        const auto &entries = stage.shell->sidebar()->navButtons();
        QAccessibleInterface *download = QAccessible::queryAccessibleInterface(entries[2]);
        QVERIFY(download->actionInterface());
        QVERIFY(download->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // Both sides use the platform's own spelling of the keys, so the comparison does not
        // depend on the system.
        QCOMPARE(
            download->actionInterface()->keyBindingsForAction(
                QAccessibleActionInterface::pressAction()),
            QStringList { QKeySequence(Qt::CTRL | Qt::Key_3).toString(QKeySequence::NativeText) });
        // The shell opened on page 0. Checking this first shows that the press is what selects the
        // entry.
        QVERIFY(!download->state().selected);

        download->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Read with no wait in between: the press must change the page before doAction() returns.
        QCOMPARE(stage.controller->pageIndex(), 2);
        QVERIFY(download->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(entries[0])->state().selected);
        stage.backend->terminate();
    }

    void settingSwitchToggledThroughTheTree()
    {
        Stage stage;
        QVERIFY(build(Scene::SettingsPage, stage));
        auto *settings = qobject_cast<SettingsView *>(stage.shell->currentPage());
        QVERIFY(settings);
        OrvySwitch *limit = settings->downloadsCard()->limitSwitch();
        // The toggle below must turn the limit on. If it started on, the action would switch it
        // off and the backend would not report a value above zero.
        QVERIFY(!limit->isChecked());
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(limit);
        QCOMPARE(node->role(), QAccessible::CheckBox);
        QAccessibleActionInterface *actions = node->actionInterface();
        QVERIFY(actions);
        // A reader's first action is the one it runs for "activate".
        QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::toggleAction());
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(node->state().checked);
        // Not only drawn on: the backend has the limit.
        QTRY_VERIFY_WITH_TIMEOUT(stage.backend->get(QStringLiteral("/api/settings"))
                                         .json.toObject()
                                         .value("downloadLimitKBps")
                                         .toInt()
                                     > 0,
                                 10000);
        stage.backend->terminate();
    }

    void backendDownDetailsOpenThroughTheTree()
    {
        Stage stage;
        QVERIFY(build(Scene::ShellBackendDown, stage));
        ShellBackendDown *down = stage.shell->backendDown();
        QAccessibleInterface *toggle = QAccessible::queryAccessibleInterface(down->detailsButton());
        // A button that opens a part of the card, not a check box.
        QCOMPARE(toggle->role(), QAccessible::Button);
        // Starts closed in both the reported state and on screen; the same two are compared after
        // the press, as a reader could be told "expanded" while nothing opened.
        QVERIFY(toggle->state().expandable && !toggle->state().expanded);
        QVERIFY(!down->details()->isVisible());
        toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(toggle->state().expanded);
        QVERIFY(down->details()->isVisible());
    }

    void selectableTextTakesASelectionFromTheReader()
    {
        GalleryPage gallery;
        gallery.show();
        OrvyText *path = nullptr;
        // Takes the first selectable text in the gallery. If there is none, path stays null and
        // the check after the loop stops the test.
        for (OrvyText *text : gallery.findChildren<OrvyText *>()) {
            if (text->isSelectable()) {
                path = text;
                break;
            }
        }
        QVERIFY(path);
        QAccessibleTextInterface *text
            = QAccessible::queryAccessibleInterface(path)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(path->text().size()));
        // The arguments are the selection's index, its start and its end. The end is not included,
        // so 0 to 5 selects the first five characters, the same as left(5).
        text->setSelection(0, 0, 5);
        QCOMPARE(path->selectedText(), path->text().left(5));
        QCOMPARE(text->selectionCount(), 1);
        // Values no selection can have, so a call that leaves them untouched fails the
        // comparisons.
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, 5);
        // Where the reader thinks the second character is, the text agrees.
        const QRect second = text->characterRect(1);
        QVERIFY(!second.isEmpty());
        // Goes from character 1 to its rectangle and back to an offset. The centre is used because
        // a point on the edge could belong to the neighbouring character.
        QCOMPARE(text->offsetAtPoint(second.center()), 1);
    }
};

// Creates the QApplication that initTestCase() reaches through qApp, then runs the private slots
// as tests.
QTEST_MAIN(TestAccessibilityTree)
#include "test_accessibility_tree.moc"
