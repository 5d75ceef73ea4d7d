// The settings page's state against a scripted backend: what each control
// sends (one key, sliders only on release), the notice it leaves, that a failed
// save says so and puts the control back at the stored value, and that values are copied from each
// new record and only from a new one.
#include "settings_fixture.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace orvy;
using namespace std::chrono_literals;
using OrvyTest::ScriptedReply;
using SettingsTest::failing;
using SettingsTest::settingsJson;

namespace {

// An open page's state on the scripted backend, once its opening reload ended.
struct Rig
{
    // The controller has already started up when the state is made, so open() has a record to show
    // and its reload brings a second one.
    explicit Rig(const QJsonObject &changes = {})
        : backend(changes)
    {
        state = std::make_unique<SettingsState>(backend.controller.get());
        // Read before open(), so that the wait below compares with the revision from before the
        // reload.
        const int before = backend.controller->settingsRevision();
        state->open();
        const bool reloaded = QTest::qWaitFor(
            [&] { return backend.controller->settingsRevision() != before; }, 20000);
        Q_UNUSED(reloaded); // a test that needs the record checks it itself
        // Drops the requests of start-up and opening, so a test counts only what its own actions
        // send.
        backend.server.clearRequests();
    }

    // The state holds the controller's raw pointer, so it is declared after the backend and
    // destroyed before it.
    SettingsTest::Backend backend;
    std::unique_ptr<SettingsState> state;
};

// Names an action in a data row, where no state exists yet to call it on.
enum class Control {
    Language,
    FpsRelease,
    Theme,
    MemoryAuto,
    MemoryRelease,
    AutoUpdate,
    DownloadLimit,
    Contrast,
    UiScale,
    UiScaleInForce
};

// Starts the chosen action and hands its task back for the caller to run. The two slider values
// are deliberately fractional: 71.6 and 3072.4 must reach the backend as 72 and 3072.
QCoro::Task<> operate(SettingsState &state, Control control)
{
    switch (control) {
    case Control::Language:
        return state.pickLanguage(QStringLiteral("en"));
    case Control::FpsRelease:
        return state.releaseRenderFps(71.6);
    case Control::Theme:
        return state.pickTheme(OrvyThemeMode::Light);
    case Control::MemoryAuto:
        return state.setMemoryAuto(false);
    case Control::MemoryRelease:
        return state.releaseMemory(3072.4);
    case Control::AutoUpdate:
        return state.setAutoUpdate(false);
    case Control::DownloadLimit:
        return state.setDownloadLimited(true);
    case Control::Contrast:
        return state.pickContrast(OrvyContrast::High);
    case Control::UiScale:
        return state.pickUiScale(150);
    case Control::UiScaleInForce:
        return state.pickUiScale(100);
    }
    // The switch handles each enumerator, so this is reached only with a value outside the
    // enumeration; it gives the function a return on every path.
    return state.checkNow();
}

} // namespace

// Lets Control be a column type of the test tables, which store their cells by meta type. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Control)

class TestSettingsState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function. Language, theme and contrast are process-wide and some tests
    // change them, so without this the results would depend on the order of the tests.
    void init()
    {
        I18n::setLanguage(QStringLiteral("zh-CN"));
        OrvyPalette::setMode(OrvyThemeMode::Dark);
        OrvyPalette::setContrast(OrvyContrast::Standard);
    }

    // One input goes through three conversions. The expected results put the frame rate on 24 to
    // 120 in steps of 24, and the memory on 512 to 16384 in steps of 256.
    void steppedRangesRoundAndSnap_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("memory");

        QTest::newRow("below") << 3.0 << 3 << 24 << 512;
        // 72.5 rounds to 73, but on the frame rate grid it lies 0.5 above 72 and 23.5 below 96, so
        // it snaps to 72.
        QTest::newRow("half rounds away from zero") << 72.5 << 73 << 72 << 512;
        QTest::newRow("negative half") << -2.5 << -3 << 24 << 512;
        // 59 is 11 away from 48 and 13 away from 72, so the lower step wins.
        QTest::newRow("between two steps") << 59.0 << 59 << 48 << 512;
        // (2000 - 512) / 256 is 5.81, nearest to step 6, and 512 + 6 * 256 is 2048. The frame rate
        // is held at its upper end of 120.
        QTest::newRow("memory off the grid") << 2000.0 << 2000 << 120 << 2048;
        QTest::newRow("above") << 99999.0 << 99999 << 120 << 16384;
    }
    void steppedRangesRoundAndSnap()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QFETCH(int, fps);
        QFETCH(int, memory);
        QCOMPARE(SteppedRange::rounded(value), rounded);
        QCOMPARE(SettingsState::kFpsRange.snapped(value), fps);
        QCOMPARE(SettingsState::kMemoryRange.snapped(value), memory);
        QCOMPARE(SettingsState::kFpsRange.stepSize(), 24);
        QCOMPARE(SettingsState::kMemoryRange.stepSize(), 256);
    }

    void nothingToShowBeforeARecord()
    {
        // The controller is not started up, so there is no record to copy.
        SettingsTest::Backend backend({}, false);
        SettingsState state(backend.controller.get());
        QCOMPARE(state.body(), PageBody::Loading);
        // The values at creation, never drawn.
        QCOMPARE(state.shownLanguage(), QString("auto"));
        QCOMPARE(state.shownThemeMode(), OrvyThemeMode::Dark);
        QCOMPARE(state.shownRenderFps(), 120);
        QCOMPARE(state.shownMemoryMb(), 2048.0);
        QVERIFY(state.shownMemoryAuto());
        QVERIFY(state.shownAutoUpdate());
        // An empty revision marks that no record has been copied yet.
        QVERIFY(!state.syncedRevision());
    }

    void openingCopiesTheRecordAndFollowsTheReload()
    {
        // The start-up record differs from the defaults in three values, so a copy can be told
        // from the state's initial values.
        SettingsTest::Backend backend(
            { { "renderFps", 48 }, { "memoryAuto", false }, { "theme", "system" } });
        SettingsState state(backend.controller.get());
        // The reload started at opening brings a record the page has not seen.
        backend.stored = settingsJson({ { "renderFps", 96 }, { "language", "en" } });
        // The spy is attached before open(), so it also counts the change made by opening.
        QSignalSpy changes(&state, &SettingsState::changed);
        state.open();
        // No event loop has run since open(), so these values can only come from the record the
        // controller already held, not from the reload.
        QCOMPARE(state.body(), PageBody::Content);
        QCOMPARE(state.shownRenderFps(), 48);
        QVERIFY(!state.shownMemoryAuto());
        QCOMPARE(state.shownThemeMode(), OrvyThemeMode::System);
        // One request from start-up and one from opening.
        QTRY_COMPARE(backend.requestsTo("GET", "/api/settings"), 2);

        QTRY_COMPARE(state.shownRenderFps(), 96);
        QCOMPARE(state.shownLanguage(), QString("en"));
        // The second record was built from the defaults again, so the memory switch and the theme
        // change back too: the whole record is copied, not just the two values named above.
        QVERIFY(state.shownMemoryAuto());
        QCOMPARE(state.shownThemeMode(), OrvyThemeMode::Dark);
        QVERIFY(changes.count() >= 2);
    }

    // The notice is given as a translation key and looked up in the test itself, after init() has
    // set the language.
    void eachControlSendsOneKey_data()
    {
        QTest::addColumn<Control>("control");
        QTest::addColumn<QJsonObject>("sent");
        QTest::addColumn<QString>("noticeKey"); // empty: no notice

        QTest::newRow("language") << Control::Language << QJsonObject { { "language", "en" } }
                                  << QString();
        QTest::newRow("frame rate released")
            << Control::FpsRelease << QJsonObject { { "renderFps", 72 } } << "common.applied";
        QTest::newRow("theme") << Control::Theme << QJsonObject { { "theme", "light" } }
                               << "common.applied";
        QTest::newRow("memory switch")
            << Control::MemoryAuto << QJsonObject { { "memoryAuto", false } } << QString();
        QTest::newRow("memory released")
            << Control::MemoryRelease << QJsonObject { { "memoryMb", 3072 } } << "common.applied";
        QTest::newRow("auto update")
            << Control::AutoUpdate << QJsonObject { { "autoUpdateOnStartup", false } } << QString();
        // No limit is stored, so switching on sends the default of 2048.
        QTest::newRow("download limit switched on")
            << Control::DownloadLimit << QJsonObject { { "downloadLimitKBps", 2048 } }
            << "common.applied";
        QTest::newRow("contrast") << Control::Contrast << QJsonObject { { "contrast", "high" } }
                                  << "common.applied";
        // Qt's scale is fixed while the program runs (100 % here): another
        // size waits for the next start, and the page says so.
        QTest::newRow("display size")
            << Control::UiScale << QJsonObject { { "uiScale", 150 } } << "set.uiScale.nextStart";
        QTest::newRow("display size in force")
            << Control::UiScaleInForce << QJsonObject { { "uiScale", 100 } } << "common.applied";
    }
    void eachControlSendsOneKey()
    {
        QFETCH(Control, control);
        QFETCH(QJsonObject, sent);
        QFETCH(QString, noticeKey);

        // The memory slider only moves with the automatic budget off.
        Rig rig({ { "memoryAuto", control != Control::MemoryRelease } });
        auto result = OrvyTest::runTask(operate(*rig.state, control));
        QVERIFY2(result.succeeded(), qPrintable(result.failureText()));

        // Comparing the whole list checks two things at once: exactly one save was made, and its
        // body held this one key and nothing else.
        QCOMPARE(rig.backend.saves(), (QList<QJsonObject> { sent }));
        if (noticeKey.isEmpty())
            QVERIFY(!rig.state->notice());
        else
            QCOMPARE(rig.state->notice(), std::optional<QString>(T(noticeKey)));
        // The reply is the new record and the page shows it.
        const QString key = sent.keys().first();
        // For the other controls the frame rate must still be 120, which shows that a save of one
        // key leaves this field of the record alone.
        QCOMPARE(rig.backend.controller->settings()->renderFps, key == "renderFps" ? 72 : 120);
        if (key == "theme")
            QCOMPARE(rig.state->shownThemeMode(), OrvyThemeMode::Light);
        if (key == "memoryMb")
            QCOMPARE(rig.state->shownMemoryMb(), 3072.0);
        if (key == "contrast") {
            // The contrast must reach both the state and the process-wide palette that the widgets
            // draw with.
            QCOMPARE(rig.state->shownContrast(), OrvyContrast::High);
            QCOMPARE(OrvyPalette::contrast(), OrvyContrast::High);
        }
        // True for 150, which waits for the next start, and false for 100, which is already in
        // force.
        if (key == "uiScale")
            QCOMPARE(rig.state->uiScaleWaitsForRestart(), sent[key].toInt() != 100);
    }

    void draggingSendsNothing()
    {
        // The automatic budget is off, since otherwise the memory drag would be ignored.
        Rig rig({ { "memoryAuto", false } });
        QSignalSpy changes(rig.state.get(), &SettingsState::changed);
        rig.state->dragRenderFps(48);
        rig.state->dragRenderFps(72.4);
        rig.state->dragMemory(4096);
        // 72.4 is shown as 72, so the label follows whole numbers during the drag.
        QCOMPARE(rig.state->shownRenderFps(), 72);
        QCOMPARE(rig.state->fpsText(), QString("72"));
        QCOMPARE(rig.state->shownMemoryMb(), 4096.0);
        QCOMPARE(rig.state->memoryText(), QString("4096 MB"));
        // Three drags, three signals: each movement redraws the page.
        QCOMPARE(changes.count(), 3);
        // Gives a save that had been put off to the event loop the chance to show up before the
        // check.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(rig.backend.saves().isEmpty());

        // The release sends once, the released value.
        OrvyTest::runTask(rig.state->releaseRenderFps(72));
        // The memory drag to 4096 was never released, so it must not travel along with the frame
        // rate.
        QCOMPARE(rig.backend.saves(), (QList<QJsonObject> { QJsonObject { { "renderFps", 72 } } }));
    }

    void theMemorySliderIsStillWhileAutomatic()
    {
        Rig rig; // automatic
        QVERIFY(!rig.state->memorySliderEnabled());
        rig.state->dragMemory(8192);
        QCOMPARE(rig.state->shownMemoryMb(), 2048.0);
        // A release is ignored just like a drag, so a slider event that still arrives cannot store
        // a value while the budget is automatic.
        OrvyTest::runTask(rig.state->releaseMemory(8192));
        QVERIFY(rig.backend.saves().isEmpty());

        // Turning it off sends at once, with no notice, and frees the slider.
        auto turning = rig.state->setMemoryAuto(false);
        // Checked before the task is run to its end: the switch takes effect in the state at once
        // and does not wait for the reply.
        QVERIFY(rig.state->memorySliderEnabled());
        OrvyTest::runTask(std::move(turning));
        QCOMPARE(rig.backend.saves(),
                 (QList<QJsonObject> { QJsonObject { { "memoryAuto", false } } }));
        QVERIFY(!rig.state->notice());
    }

    // A change the backend did not take (it is down, or refuses to write) is
    // not in force: the notice tells the failure, as a failure, and the
    // control goes back to the stored value.
    void aFailedSaveShowsTheFailureAndPutsTheControlBack_data()
    {
        QTest::addColumn<Control>("control");
        QTest::newRow("language") << Control::Language;
        QTest::newRow("frame rate released") << Control::FpsRelease;
        QTest::newRow("theme") << Control::Theme;
        QTest::newRow("memory switch") << Control::MemoryAuto;
        QTest::newRow("memory released") << Control::MemoryRelease;
        QTest::newRow("auto update") << Control::AutoUpdate;
        QTest::newRow("download limit") << Control::DownloadLimit;
    }
    void aFailedSaveShowsTheFailureAndPutsTheControlBack()
    {
        QFETCH(Control, control);
        // The memory slider needs the automatic budget off to send anything; the other rows start
        // with it on, so that switching it off is a real change.
        Rig rig({ { "memoryAuto", control != Control::MemoryRelease } });
        // Taken before the action, because the state and the palette may show the new value while
        // the save is under way.
        const OrvyThemeMode lookBefore = OrvyPalette::mode();
        const QString languageBefore = rig.state->shownLanguage();
        const double memoryBefore = rig.state->shownMemoryMb();
        const bool memoryAutoBefore = rig.state->shownMemoryAuto();
        rig.backend.saveReply = failing(503, "backend unreachable");
        // The task itself succeeds although the save failed: the failure is reported through the
        // notice and the controller's error, not thrown at the caller.
        QVERIFY(OrvyTest::runTask(operate(*rig.state, control)).succeeded());

        QCOMPARE(rig.state->notice(), std::optional<QString>("backend unreachable"));
        QVERIFY(rig.state->noticeIsFailure());
        QCOMPARE(rig.backend.controller->backendError(),
                 std::optional<QString>("backend unreachable"));
        // Every row checks all these values, so putting one control back must not disturb another.
        QCOMPARE(rig.state->shownLanguage(), languageBefore);
        QCOMPARE(rig.state->shownRenderFps(), 120);
        QCOMPARE(rig.state->shownThemeMode(), lookBefore);
        // The palette has to return as well, since picking a theme changes it before the backend
        // answers.
        QCOMPARE(OrvyPalette::mode(), lookBefore);
        QCOMPARE(rig.state->shownMemoryAuto(), memoryAutoBefore);
        QCOMPARE(rig.state->shownMemoryMb(), memoryBefore);
        QVERIFY(rig.state->shownAutoUpdate());
        QVERIFY(!rig.state->shownDownloadLimited());

        // Once the backend takes a change again, its notice is a success.
        rig.backend.saveReply.reset();
        // A success after a failure must clear the failure mark too, or the new notice would still
        // be shown as an error.
        QVERIFY(OrvyTest::runTask(rig.state->releaseRenderFps(72)).succeeded());
        QCOMPARE(rig.state->notice(), std::optional<QString>(T("common.applied")));
        QVERIFY(!rig.state->noticeIsFailure());
    }

    void theDownloadLimitSwitchSavesTheFieldsLimit()
    {
        Rig rig;
        QVERIFY(!rig.state->shownDownloadLimited());
        // Without a stored limit the field offers the default.
        QCOMPARE(rig.state->shownDownloadLimitKBps(), SettingsState::kDefaultDownloadLimitKBps);
        // While off, the field only keeps its number for the switch.
        QVERIFY(OrvyTest::runTask(rig.state->setDownloadLimitKBps(512)).succeeded());
        QCOMPARE(rig.backend.saves(), QList<QJsonObject>());
        QCOMPARE(rig.state->shownDownloadLimitKBps(), 512);

        // Switching on sends the 512 typed while the limit was off, not the default.
        QVERIFY(OrvyTest::runTask(rig.state->setDownloadLimited(true)).succeeded());
        QVERIFY(rig.state->shownDownloadLimited());
        QVERIFY(OrvyTest::runTask(rig.state->setDownloadLimitKBps(4096)).succeeded());
        QVERIFY(OrvyTest::runTask(rig.state->setDownloadLimited(false)).succeeded());
        // The three saves are switching on, changing the number while on, and switching off. Off
        // has no key of its own; it is stored as a limit of 0.
        QCOMPARE(rig.backend.saves(),
                 (QList<QJsonObject> { { { "downloadLimitKBps", 512 } },
                                       { { "downloadLimitKBps", 4096 } },
                                       { { "downloadLimitKBps", 0 } } }));
        // Off again, the field still shows the last limit, ready for the switch.
        QVERIFY(!rig.state->shownDownloadLimited());
        // The record now holds 0, yet the field keeps 4096: a stored 0 turns the switch off
        // without overwriting the number.
        QCOMPARE(rig.state->shownDownloadLimitKBps(), 4096);
        QCOMPARE(rig.backend.controller->settings()->downloadLimitKBps, 0);
    }

    void aStoredDownloadLimitShowsOnOpening()
    {
        Rig rig({ { "downloadLimitKBps", 1024 } });
        // A limit other than 0 in the record is what makes the switch show as on.
        QVERIFY(rig.state->shownDownloadLimited());
        QCOMPARE(rig.state->shownDownloadLimitKBps(), 1024);
    }

    void valuesAreCopiedFromANewRecordOnly()
    {
        Rig rig;
        // An unreleased drag makes the shown 48 differ from the stored 120, so a copy of the
        // record would be noticed.
        rig.state->dragRenderFps(48);
        // Other changes of the controller bring no new record: the drag stays.
        rig.backend.controller->goTo(2);
        rig.backend.controller->modelsChanged();
        QCOMPARE(rig.state->shownRenderFps(), 48);
        const auto synced = rig.state->syncedRevision();

        // A new record equal in every member to the last is still a new one.
        QSignalSpy changes(rig.state.get(), &SettingsState::changed);
        // The reload brings the same values under a new revision. The revision decides and not the
        // content, so the drag gives way to 120.
        OrvyTest::runTask(rig.backend.controller->reloadSettings());
        QCOMPARE(rig.state->shownRenderFps(), 120);
        QVERIFY(rig.state->syncedRevision() != synced);
        // One new record gives one signal, not one for each value copied.
        QCOMPARE(changes.count(), 1);
    }

    void aThemeChangeShowsBeforeTheBackendAnswers()
    {
        Rig rig;
        rig.backend.replyDelay = 300ms;
        // The backend refuses the change by answering with its own theme.
        rig.backend.saveReply = ScriptedReply::json(settingsJson({ { "theme", "dark" } }));
        // Set separately, because replyDelay is not applied to a fixed saveReply.
        rig.backend.saveReply->delay = 300ms;
        auto picking = rig.state->pickTheme(OrvyThemeMode::Light);
        // The task has started but no reply can have arrived yet, so the new look comes from the
        // pick alone.
        QCOMPARE(OrvyPalette::mode(), OrvyThemeMode::Light);
        QCOMPARE(rig.state->shownThemeMode(), OrvyThemeMode::Light);
        // The notice waits for the outcome, unlike the look.
        QVERIFY(!rig.state->notice());
        OrvyTest::runTask(std::move(picking));
        // The reply is a success that carries "dark", so the state and the palette follow the
        // record back, while the notice still reports a successful save.
        QCOMPARE(rig.state->shownThemeMode(), OrvyThemeMode::Dark);
        QCOMPARE(OrvyPalette::mode(), OrvyThemeMode::Dark);
        QCOMPARE(rig.state->notice(), std::optional<QString>(T("common.applied")));
    }

    void themeWords()
    {
        QCOMPARE(SettingsState::themeWord(OrvyThemeMode::Dark), QString("dark"));
        QCOMPARE(SettingsState::themeWord(OrvyThemeMode::Light), QString("light"));
        QCOMPARE(SettingsState::themeWord(OrvyThemeMode::System), QString("system"));
    }

    void languageList()
    {
        Rig rig({ { "language", "en" } });
        const auto choices = rig.state->languageChoices();
        // The record's two languages with the automatic choice put in front, which is why "en" is
        // found at index 2.
        QCOMPARE(choices.size(), 3);
        QCOMPARE(choices[0].value, QString("auto"));
        QCOMPARE(choices[0].text, T("set.language.auto"));
        QCOMPARE(choices[1].value, QString("zh-CN"));
        QCOMPARE(choices[2].text, QString("English"));
        QCOMPARE(rig.state->selectedLanguage(), 2);

        // An entry without a value is ignored.
        OrvyTest::runTask(rig.state->pickLanguage(QString()));
        QVERIFY(rig.backend.saves().isEmpty());
        QCOMPARE(rig.state->shownLanguage(), QString("en"));
    }

    void anUnknownLanguageShowsAsAutoAndStays()
    {
        Rig rig({ { "language", "fr-CA" } });
        QCOMPARE(rig.state->shownLanguage(), QString("fr-CA"));
        // The list has no entry for the stored code, so the first one, automatic, is selected
        // while shownLanguage() keeps the code itself.
        QCOMPARE(rig.state->selectedLanguage(), 0);
        QCoreApplication::processEvents();
        // Merely showing the page must not overwrite the stored language with the fallback.
        QVERIFY(rig.backend.saves().isEmpty());
    }

    void noticesOfTheActions()
    {
        Rig rig;
        rig.backend.server.on("POST", "/api/update/check",
                              ScriptedReply::json(QJsonObject { { "message", "ok" } }));
        OrvyTest::runTask(rig.state->checkNow());
        QCOMPARE(rig.backend.requestsTo("POST", "/api/update/check"), 1);
        // A check that went through leaves no notice here.
        QVERIFY(!rig.state->notice());

        // Open folder: the record's model folder; nothing said on success.
        rig.backend.server.on("POST", "/api/shell/open-folder",
                              ScriptedReply::json(QJsonObject { { "message", "opened" } }));
        OrvyTest::runTask(rig.state->openModelFolder());
        const auto &opened = rig.backend.server.requests().last();
        // The path is the record's "modelRoot", not its "dataRoot".
        QCOMPARE(QJsonDocument::fromJson(opened.body).object(),
                 (QJsonObject { { "path", "/home/teacher/.ORVY/model" } }));
        QVERIFY(!rig.state->notice());
        // Replaces the reply registered for this route above, so the same action now fails and the
        // backend's message becomes the notice.
        rig.backend.server.on("POST", "/api/shell/open-folder", failing(403, "not allowed"));
        OrvyTest::runTask(rig.state->openModelFolder());
        QCOMPARE(rig.state->notice(), std::optional<QString>("not allowed"));

        // Clear cache while a check is running: no second check, the notice still.
        ScriptedReply slow = ScriptedReply::json(QJsonObject { { "message", "ok" } });
        slow.delay = 300ms;
        rig.backend.server.on("POST", "/api/update/check", slow);
        // Starts a check directly in the controller and leaves it waiting on the slow reply while
        // the cache is cleared.
        auto running = rig.backend.controller->checkUpdate();
        OrvyTest::runTask(rig.state->clearCache());
        QCOMPARE(rig.state->notice(), std::optional<QString>(T("set.cacheCleared")));
        OrvyTest::runTask(std::move(running));
        // One from checkNow() at the top and one from the running check; clearing the cache added
        // none.
        QCOMPARE(rig.backend.requestsTo("POST", "/api/update/check"), 2);
    }

    void aClosedPageTakesNoOutcome()
    {
        Rig rig;
        // Keeps the reply away long enough for the page to close while the save is under way.
        rig.backend.replyDelay = 200ms;
        // Becomes null when the state is destroyed, which confirms that nothing else kept it
        // alive.
        QPointer<SettingsState> state = rig.state.get();
        auto saving = rig.state->releaseRenderFps(96);
        rig.state.reset(); // the page closes before the backend answers
        QVERIFY(!state);
        // The task outlives the state it was started on and must still end properly.
        OrvyTest::runTask(std::move(saving));
        // The save itself completed in the controller.
        QCOMPARE(rig.backend.controller->settings()->renderFps, 96);
    }

    void hostLine_data()
    {
        QTest::addColumn<QJsonValue>("health"); // undefined: no health record
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");

        using Tone = SettingsState::HostLine::Tone;
        // A default QJsonValue is not an object, so the test answers the health request with an
        // error for this row.
        QTest::newRow("absent") << QJsonValue() << "—" << int(Tone::Muted);
        // The texts are Chinese because init() sets that language before each row.
        QTest::newRow("ok") << QJsonValue(QJsonObject { { "uiAvailable", true } }) << "可用"
                            << int(Tone::Ok);
        QTest::newRow("unavailable") << QJsonValue(QJsonObject { { "uiAvailable", false } })
                                     << "不可用" << int(Tone::Danger);
        QTest::newRow("unavailable with a reason")
            << QJsonValue(QJsonObject { { "uiAvailable", false }, { "uiError", "no display" } })
            << "不可用 · no display" << int(Tone::Danger);
        // An empty reason counts as none: the separator must not be left hanging after the word.
        QTest::newRow("unavailable, empty reason")
            << QJsonValue(QJsonObject { { "uiAvailable", false }, { "uiError", "" } }) << "不可用"
            << int(Tone::Danger);
    }
    void hostLine()
    {
        QFETCH(QJsonValue, health);
        QFETCH(QString, text);
        QFETCH(int, tone);

        // Start-up is held back, so the health route can be replaced before bootstrap() asks for
        // it.
        SettingsTest::Backend backend({}, false);
        if (health.isObject())
            backend.server.on("GET", "/api/health", ScriptedReply::json(health));
        else
            backend.server.on("GET", "/api/health", failing(500, "no health"));
        OrvyTest::runTask(backend.controller->bootstrap());
        // The state is never opened here: the host line must be available from what the controller
        // learned at start-up.
        SettingsState state(backend.controller.get());
        QCOMPARE(state.hostLine().text, text);
        QCOMPARE(int(state.hostLine().tone), tone);
    }
};

QTEST_MAIN(TestSettingsState)
#include "test_settings_state.moc"
