// The lessons page in the whole interface on the real backend: a lesson made
// in the editor reads "Ready"; one whose model is not installed says so, in
// words, and "Fix" downloads it until it is ready; a lesson started from the
// command line is presented, and the clicker's keys step through it; a
// locked settings change asks for the teacher PIN, keeps asking after a
// wrong one and goes through after the right one; the settings page sets,
// changes and removes the PIN.
#include "lessons_fixture.h"

#include "core/pages/lesson_editor_state.h"
#include "core/pages/presenter_state.h"
#include "core/pages/teacher_pin_state.h"
#include "core/teacher_gate.h"
#include "keyboard/reading_order.h"
#include "pages/common/labelled_field.h"
#include "pages/common/status_switcher.h"
#include "pages/common/teacher_pin_dialog.h"
#include "pages/lessons/lesson_editor.h"
#include "pages/lessons/lesson_row.h"
#include "pages/lessons/lessons_view.h"
#include "pages/lessons/presenter_window.h"
#include "pages/lessons/step_editor_row.h"
#include "pages/lessons/teacher_panel.h"
#include "pages/settings/settings_view.h"
#include "pages/settings/teacher_card.h"
#include "pages/settings/update_card.h"
#include "support/accessible_tree.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_dialog.h"
#include "widgets/controls/orvy_switch.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

using namespace orvy;
using namespace orvy::OrvyTest;

namespace {

int choiceOf(const LessonEditorState &state, const QString &modelId)
{
    const auto &choices = state.choices();
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].modelId == modelId)
            return i;
    }
    return -1;
}

// `widgets` in the order a screen reader's walk meets them.
QList<QWidget *> inTreeOrder(QWidget *root, const QList<QWidget *> &widgets)
{
    QList<QWidget *> order;
    for (QAccessibleInterface *node :
         OrvyTest::visibleNodes(QAccessible::queryAccessibleInterface(root))) {
        if (auto *widget = qobject_cast<QWidget *>(node->object()); widgets.contains(widget))
            order << widget;
    }
    return order;
}

// `widgets` in the order Tab visits them.
QList<QWidget *> inTabOrder(QWidget *root, const QList<QWidget *> &widgets)
{
    QList<QWidget *> order = readingOrder(root);
    order.removeIf([&](QWidget *widget) { return !widgets.contains(widget); });
    return order;
}

QJsonObject storedSettings(const BackendProcess &backend)
{
    QFile file(backend.dataRoot() + QStringLiteral("/settings.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestLessonsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void makeCheckAndFixLessons()
    {
        LessonsBackend server;
        QVERIFY2(server.start(), server.backend.output().constData());
        StartedApp started(kLessonsPage);
        QTRY_VERIFY_WITH_TIMEOUT(started.page<LessonsView>(), 20000);
        LessonsView *view = started.page<LessonsView>();
        QTRY_COMPARE(view->body()->showing(), PageBody::Empty);

        // A new lesson: the editor refuses it without a title, in words.
        QTest::mouseClick(view->newButton(), Qt::LeftButton);
        QTRY_VERIFY(view->editor());
        LessonEditor *editor = view->editor();
        QTRY_VERIFY(!editor->state()->loadingChoices());
        QVERIFY(choiceOf(*editor->state(), "seasons") > 0);
        editor->picker()->setCurrentIndex(0); // the courseware
        QTest::mouseClick(editor->addButton(), Qt::LeftButton);
        QTRY_COMPARE(editor->stepRows().size(), 1);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(editor->errorText()->isVisible());
        QCOMPARE(editor->errorText()->text(), QString("The lesson needs a title"));

        // Two steps, the second moved up, removed again; a note typed.
        editor->picker()->setCurrentIndex(choiceOf(*editor->state(), "seasons"));
        QTest::mouseClick(editor->addButton(), Qt::LeftButton);
        QTRY_COMPARE(editor->stepRows().size(), 2);
        // The step rows, added after the rest, are read and visited by Tab
        // where they are shown: between the steps' title and the picker.
        QTRY_VERIFY(editor->stepRows()[1]->isVisible());
        const QList<QWidget *> shownOrder { editor->titleField()->edit(),
                                            editor->stepRows()[0]->noteEdit(),
                                            editor->stepRows()[1]->noteEdit(), editor->picker(),
                                            editor->saveButton() };
        QCOMPARE(inTreeOrder(editor, shownOrder), shownOrder);
        QCOMPARE(inTabOrder(editor, shownOrder), shownOrder);
        QTest::mouseClick(editor->stepRows()[1]->upButton(), Qt::LeftButton);
        QTRY_COMPARE(editor->state()->draft().steps.first().modelId, QString("seasons"));
        QTRY_VERIFY(editor->stepRows()[0]->nameText()->text().startsWith("Step 1: "));
        QTest::mouseClick(editor->stepRows()[0]->removeButton(), Qt::LeftButton);
        QTRY_COMPARE(editor->stepRows().size(), 1);
        QCOMPARE(editor->state()->draft().steps.first().kind, LessonStepInfo::Kind::Courseware);
        QTest::keyClicks(editor->stepRows()[0]->noteEdit(), "Read the hill first");
        QTest::keyClicks(editor->titleField()->edit(), "Contour lines");
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);

        // Saved: back to the list, where it reads "Ready".
        QTRY_VERIFY(!view->editor());
        QTRY_COMPARE(view->rows().size(), 1);
        LessonRow *contours = view->rows().first();
        QCOMPARE(contours->titleText()->text(), QString("Contour lines"));
        QTRY_COMPARE(contours->statusText()->text(), QString("Ready"));
        QVERIFY(!contours->fixButton()->isVisible());
        const QJsonArray stored = server.backend.get("/api/lessons").json.toArray();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0]["steps"][0]["note"].toString(), QString("Read the hill first"));

        // A lesson whose model is not installed says which step misses what.
        const QString seasonsId = server.addLesson(QJsonObject {
            { "title", "Seasons" },
            { "steps",
              QJsonArray { QJsonObject { { "kind", "model" }, { "modelId", "seasons" } } } } });
        QVERIFY(!seasonsId.isEmpty());
        view->state()->load();
        QTRY_VERIFY(view->row(seasonsId));
        LessonRow *seasons = view->row(seasonsId);
        QTRY_COMPARE(seasons->statusText()->text(), QString("Step 1 (seasons): not installed"));
        QVERIFY(seasons->fixButton()->isVisible());

        // Fix downloads it from the sample source; then the lesson is ready.
        QTest::mouseClick(seasons->fixButton(), Qt::LeftButton);
        QTRY_VERIFY(view->state()->notice());
        QVERIFY2(view->state()->notice()->startsWith("Downloading"),
                 qPrintable(*view->state()->notice()));
        QTRY_COMPARE_WITH_TIMEOUT(view->row(seasonsId)->statusText()->text(), QString("Ready"),
                                  60000);
        QVERIFY(!view->row(seasonsId)->fixButton()->isVisible());

        // Start opens the presenter; Escape ends it.
        QTest::mouseClick(view->row(seasonsId)->startButton(), Qt::LeftButton);
        QTRY_VERIFY(view->presenter());
        QPointer<PresenterWindow> presenter = view->presenter();
        QCOMPARE(presenter->panel()->positionText()->text(), QString("Step 1 of 1"));
        QTRY_COMPARE(presenter->stageTitle()->text(), QString("The seasons"));
        QTest::keyClick(presenter, Qt::Key_Escape);
        QTRY_VERIFY(presenter.isNull());
    }

    void presentFromTheCommandLine()
    {
        LessonsBackend server;
        QVERIFY2(server.start(), server.backend.output().constData());
        const QString id = server.addLesson(
            QJsonObject { { "title", "Day and night" },
                          { "steps",
                            QJsonArray { QJsonObject { { "kind", "courseware" },
                                                       { "note", "Ask where the sun rises" } },
                                         QJsonObject { { "kind", "model" },
                                                       { "modelId", "earth-rotation" },
                                                       { "note", "Turn the earth\nslowly" } },
                                         QJsonObject { { "kind", "courseware" } } } } });
        QVERIFY(!id.isEmpty());

        StartedApp started(kLessonsPage, id);
        QTRY_VERIFY_WITH_TIMEOUT(started.page<LessonsView>(), 20000);
        QTRY_VERIFY(started.page<LessonsView>()->presenter());
        QPointer<PresenterWindow> presenter = started.page<LessonsView>()->presenter();
        TeacherPanel *panel = presenter->panel();
        QTRY_VERIFY(presenter->isVisible());
        QVERIFY(presenter->isFullScreen());
        QVERIFY(presenter->courseware());
        QCOMPARE(panel->positionText()->text(), QString("Step 1 of 3"));
        QCOMPARE(panel->noteText()->text(), QString("Ask where the sun rises"));
        QVERIFY(!panel->previousButton()->isEnabled());

        // What presentation clickers send, and the arrows.
        const struct
        {
            Qt::Key key;
            int step;
            const char *note;
        } presses[] = {
            { Qt::Key_PageDown, 2, "Turn the earth\nslowly" },
            { Qt::Key_Right, 3, "No note for this step" },
            { Qt::Key_Right, 3, "No note for this step" }, // the last step stays
            { Qt::Key_PageUp, 2, "Turn the earth\nslowly" },
            { Qt::Key_Left, 1, "Ask where the sun rises" },
            { Qt::Key_Left, 1, "Ask where the sun rises" }, // the first stays
            { Qt::Key_PageDown, 2, "Turn the earth\nslowly" },
        };
        for (const auto &press : presses) {
            QTest::keyClick(presenter, press.key);
            QCOMPARE(presenter->state()->index() + 1, press.step);
            QCOMPARE(panel->positionText()->text(), QString("Step %1 of 3").arg(press.step));
            QCOMPARE(panel->noteText()->text(), QString::fromUtf8(press.note));
        }
        // A model step opens the model through the backend, in its own window.
        QTRY_VERIFY(!panel->noticeText()->text().isEmpty());
        QVERIFY(panel->nextButton()->isEnabled());
        // The model's window had the keyboard; back on a courseware step the
        // presenter takes it again, or the clicker would press into nothing.
        QWindowSystemInterface::handleWindowActivated(nullptr);
        QTRY_VERIFY(!QApplication::activeWindow());
        QTest::mouseClick(panel->nextButton(), Qt::LeftButton);
        QCOMPARE(panel->positionText()->text(), QString("Step 3 of 3"));
        QTRY_VERIFY(presenter->isActiveWindow());

        QTest::keyClick(presenter, Qt::Key_Escape);
        QTRY_VERIFY(presenter.isNull());
    }

    void lockedSettingsChangeAsksForThePin()
    {
        LessonsBackend server;
        QVERIFY2(server.start(), server.backend.output().constData());
        const HttpResult set
            = server.backend.send("PUT", "/api/teacher/pin", R"({"pin":"2468"})", {});
        QCOMPARE(set.status, 200);

        StartedApp started(kSettingsPage);
        QTRY_VERIFY_WITH_TIMEOUT(started.page<SettingsView>(), 20000);
        SettingsView *page = started.page<SettingsView>();
        QTRY_VERIFY(page->teacherCard()->removeButton()->isVisible());
        OrvySwitch *autoUpdate = page->updateCard()->autoSwitch();
        QTRY_VERIFY(autoUpdate->isVisible());
        QVERIFY(autoUpdate->isChecked());

        // The change meets the lock: the dialog asks for the PIN.
        QTest::mouseClick(autoUpdate, Qt::LeftButton);
        QTRY_VERIFY(DialogPinPrompt::openDialog());
        QPointer<OrvyDialog> dialog = DialogPinPrompt::openDialog();
        auto *form = dialog->findChild<TeacherPinForm *>();
        QVERIFY(form);
        QLineEdit *field = form->field()->edit();
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QTRY_VERIFY(field->hasFocus());

        // A wrong PIN: said so, and the dialog stays.
        QTest::keyClicks(field, "1111");
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(form->field()->errorText()->isVisible());
        QCOMPARE(form->field()->errorText()->text(), QString("The teacher PIN is wrong"));
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(field->text().isEmpty());
        QVERIFY(storedSettings(server.backend).value("autoUpdateOnStartup").toBool(true));

        // The right one: the dialog closes and the change is saved.
        QTest::keyClicks(field, "2468");
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
        QTRY_VERIFY(!storedSettings(server.backend).value("autoUpdateOnStartup").toBool(true));
        QTRY_VERIFY(!autoUpdate->isChecked());
        // The launcher stays unlocked: the card says so, and the next change
        // asks nothing.
        QTRY_VERIFY(page->teacherCard()->lockButton()->isVisible());
        QTest::mouseClick(autoUpdate, Qt::LeftButton);
        QTRY_VERIFY(storedSettings(server.backend).value("autoUpdateOnStartup").toBool(false));
        QVERIFY(!DialogPinPrompt::openDialog());

        // Escape gives up: the change is refused and said so.
        QTest::mouseClick(page->teacherCard()->lockButton(), Qt::LeftButton);
        QTest::mouseClick(autoUpdate, Qt::LeftButton);
        QTRY_VERIFY(DialogPinPrompt::openDialog());
        dialog = DialogPinPrompt::openDialog();
        QTest::keyClick(dialog->findChild<TeacherPinForm *>()->field()->edit(), Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
        QTRY_VERIFY(page->state()->notice());
        QVERIFY(page->state()->noticeIsFailure());
        QTRY_VERIFY(autoUpdate->isChecked());
        QVERIFY(storedSettings(server.backend).value("autoUpdateOnStartup").toBool(false));
    }

    void teacherPinControls()
    {
        LessonsBackend server;
        QVERIFY2(server.start(), server.backend.output().constData());
        StartedApp started(kSettingsPage);
        QTRY_VERIFY_WITH_TIMEOUT(started.page<SettingsView>(), 20000);
        TeacherCard *card = started.page<SettingsView>()->teacherCard();
        QTRY_VERIFY(card->pinState()->status());
        QVERIFY(card->statusText()->text().startsWith("No teacher PIN is set"));
        QVERIFY(!card->currentPinField()->isVisible());
        QVERIFY(!card->removeButton()->isVisible());
        QCOMPARE(card->setButton()->text(), QString("Set PIN"));

        // Too short: said under the field, nothing sent.
        QTest::keyClicks(card->newPinField()->edit(), "12");
        QTest::mouseClick(card->setButton(), Qt::LeftButton);
        QTRY_COMPARE(card->newPinField()->errorText()->text(),
                     QString("The PIN must be 4 to 12 digits"));
        // Letters do not go in at all.
        QTest::keyClicks(card->newPinField()->edit(), "ab34");
        QCOMPARE(card->newPinField()->edit()->text(), QString("1234"));
        QTest::keyClick(card->newPinField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(card->pinState()->pinSet());
        QVERIFY(card->newPinField()->edit()->text().isEmpty());
        QVERIFY(card->statusText()->text().startsWith("A teacher PIN is set"));
        QCOMPARE(card->setButton()->text(), QString("Change PIN"));
        QVERIFY(card->currentPinField()->isVisible());

        // Changing needs the current PIN, and the right one.
        QTest::keyClicks(card->newPinField()->edit(), "5678");
        QTest::mouseClick(card->setButton(), Qt::LeftButton);
        QTRY_COMPARE(card->newPinField()->errorText()->text(), QString("Enter the current PIN"));
        QTest::keyClicks(card->currentPinField()->edit(), "9999");
        QTest::mouseClick(card->setButton(), Qt::LeftButton);
        QTRY_COMPARE(card->newPinField()->errorText()->text(), QString("The teacher PIN is wrong"));
        card->currentPinField()->edit()->clear();
        QTest::keyClicks(card->currentPinField()->edit(), "1234");
        QTest::mouseClick(card->setButton(), Qt::LeftButton);
        QTRY_VERIFY(card->newPinField()->errorText()->text().isEmpty());
        QTRY_VERIFY(card->newPinField()->edit()->text().isEmpty());

        // Removing is locked: the dialog asks, and the new PIN opens it.
        QTest::mouseClick(card->removeButton(), Qt::LeftButton);
        QTRY_VERIFY(DialogPinPrompt::openDialog());
        QLineEdit *field
            = DialogPinPrompt::openDialog()->findChild<TeacherPinForm *>()->field()->edit();
        QTest::keyClicks(field, "5678");
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!card->pinState()->pinSet());
        QVERIFY(!DialogPinPrompt::openDialog());
        QVERIFY(card->statusText()->text().startsWith("No teacher PIN is set"));
        QVERIFY(!QFile::exists(server.backend.dataRoot() + "/teacher.json"));
    }
};

QTEST_MAIN(TestLessonsEndToEnd)
#include "test_lessons_end_to_end.moc"
