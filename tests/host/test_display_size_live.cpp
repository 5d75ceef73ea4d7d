// A new display size picked on the settings page takes effect at once: the
// host makes its window again at Qt's new scale, on the settings page, with
// what was typed still there, and the window fits the screen's new logical
// size. Runs the real interface in the host's own window on the real backend.
#include "core/api/api_client.h"
#include "core/i18n.h"
#include "frameless_window.h"
#include "host_api/app_entry.h"
#include "host_api/method_channel.h"
#include "host_api/page_names.h"
#include "host_api/plugin_registry.h"
#include "pages/common/labelled_field.h"
#include "pages/settings/appearance_card.h"
#include "pages/settings/display_block.h"
#include "pages/settings/settings_view.h"
#include "pages/settings/teacher_card.h"
#include "shell/shell_page.h"
#include "support/backend_process.h"
#include "support/scoped_env.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_segmented_buttons.h"
#include "window_channel_handler.h"
#include "window_chrome/title_bar.h"
#include "window_chrome/window_button.h"
#include "window_placement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QtTest>

extern "C" int orvyAppStart(const orvy::OrvyHostContext *context);

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

QJsonObject storedSettings(const BackendProcess &backend)
{
    QFile file(backend.dataRoot() + QStringLiteral("/settings.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Every title-bar control, and the window itself, lie on the screen.
QString offScreen(const QWidget &window)
{
    const QRect screen = window.screen()->geometry();
    if (!screen.contains(window.frameGeometry()))
        return QStringLiteral("the window");
    auto *bar = window.findChild<OrvyTitleBar *>();
    if (!bar)
        return QStringLiteral("the title bar (missing)");
    for (QWidget *control : { static_cast<QWidget *>(bar->minimizeButton()),
                              static_cast<QWidget *>(bar->maximizeButton()),
                              static_cast<QWidget *>(bar->closeButton()) }) {
        const QRect rect(control->mapToGlobal(QPoint(0, 0)), control->size());
        if (!control->isVisible() || rect.isEmpty() || !screen.contains(rect))
            return control->accessibleName();
    }
    return {};
}

} // namespace

class TestDisplaySizeLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Qt's scale belongs to the whole test program.
        QHighDpiScaling::setGlobalFactor(1);
        qunsetenv("QT_SCALE_FACTOR");
    }

    void aPickedSizeRemakesTheWindowOnTheSamePage()
    {
        OrvyApi::resetProcessState();
        I18n::setLanguage(QStringLiteral("en"));
        BackendProcess backend;
        backend.writeSettings(QJsonObject { { "language", "en" }, { "theme", "dark" } });
        QVERIFY2(backend.start(), backend.output().constData());
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        ScopedEnv noBaseUrl("ORVY_UI_BASE_URL", std::nullopt);
        ScopedEnv noPort("ORVY_UI_PORT", std::nullopt);
        ScopedEnv noToken("ORVY_UI_TOKEN", std::nullopt);
        ScopedEnv noScale("QT_SCALE_FACTOR", std::nullopt);

        // The window as the host makes and shows it.
        OrvyPluginRegistry plugins;
        OrvyFramelessWindow window;
        OrvyMethodChannel channel(QStringLiteral("orvy/window"));
        OrvyWindowChannel::install(channel, &window);
        OrvyHostContext context;
        context.window = &window;
        context.windowChannel = &channel;
        context.plugins = &plugins;
        context.initialPage = kSettingsPage;
        QCOMPARE(orvyAppStart(&context), 0);
        WindowPlacement::show(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window, 20000));
        const QSize screenAt100 = window.screen()->geometry().size();
        QCOMPARE(window.devicePixelRatio(), 1.0);

        auto page = [&window]() -> SettingsView * {
            auto *shell = window.findChild<ShellPage *>();
            return shell ? qobject_cast<SettingsView *>(shell->currentPage()) : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(page(), 20000);
        QPointer<SettingsView> settings = page();
        QPointer<ShellPage> shell = window.findChild<ShellPage *>();
        QTRY_VERIFY_WITH_TIMEOUT(settings->state()->syncedRevision().has_value(), 20000);

        // Something typed and not yet saved.
        QLineEdit *pin = settings->teacherCard()->newPinField()->edit();
        pin->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(pin, QStringLiteral("2468"));
        QCOMPARE(pin->text(), QStringLiteral("2468"));

        DisplayBlock *display = settings->appearanceCard()->display();
        OrvySegmentedButtons *size = display->sizeChoice();
        QTRY_VERIFY(!size->segmentRect(4).isEmpty());
        QElapsedTimer picked;
        picked.start();
        QTest::mouseClick(size, Qt::LeftButton, {}, size->segmentRect(4).center());
        // Where the window's focus is once the size is picked (the size control
        // in an active window, the field where no window manager activated it).
        const QPointer<QWidget> focused = window.focusWidget();
        QVERIFY(focused);
        QTRY_COMPARE_WITH_TIMEOUT(window.devicePixelRatio(), 2.0, 20000);
        QVERIFY(QTest::qWaitForWindowExposed(&window, 20000));
        qInfo("display size 100 %% -> 200 %%: the window was drawn again %lld ms after the click "
              "(the backend's answer included)",
              picked.elapsed());

        QCOMPARE(QHighDpiScaling::factor(window.windowHandle()), 2.0);
        QCOMPARE(storedSettings(backend).value("uiScale").toInt(), 200);
        // The same widgets on the same page: nothing was built anew.
        QVERIFY(!settings.isNull());
        QVERIFY(!shell.isNull());
        QCOMPARE(page(), settings.data());
        QCOMPARE(pin->text(), QStringLiteral("2468"));
        QCOMPARE(window.focusWidget(), focused.data());
        QCOMPARE(size->selected(), 4);
        QTRY_COMPARE(settings->state()->notice().value_or(QString()),
                     T(QStringLiteral("common.applied")));
        QVERIFY(!display->restartNote()->isVisible());
        // Qt's screen is half as large in logical pixels, and the window fits it.
        QCOMPARE(window.screen()->geometry().size(), screenAt100 / 2);
        const QString outside = offScreen(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside + QStringLiteral(" is off the screen")));

        // Straight through the host's channel, as the bench line of the change.
        QElapsedTimer again;
        again.start();
        const OrvyMethodReply reply
            = OrvyWindowChannel::handle(&window, QStringLiteral("setDisplaySize"), 150);
        QCOMPARE(reply.kind, OrvyMethodReply::Kind::Success);
        QVERIFY(QTest::qWaitForWindowExposed(&window, 20000));
        qInfo("display size 200 %% -> 150 %%: windows away %lld ms, drawn again after %lld ms",
              reply.value.toLongLong(), again.elapsed());
        QCOMPARE(window.devicePixelRatio(), 1.5);
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("1.5"));
        QVERIFY(offScreen(window).isEmpty());
        QCOMPARE(OrvyWindowChannel::handle(&window, QStringLiteral("setDisplaySize"), 110).kind,
                 OrvyMethodReply::Kind::Error);
        QCOMPARE(window.devicePixelRatio(), 1.5);
    }
};

QTEST_MAIN(TestDisplaySizeLive)
#include "test_display_size_live.moc"
