// What the presenter's keys mean, and which screen a lesson is shown on.
#include "core/presentation_screen.h"
#include "core/presenter_keys.h"

#include <QtTest>

using namespace orvy;

// Tables of input and expected answer for two pure functions, one mapping a key press to an action
// and the other picking a screen index. Each _data slot fills the table that its namesake then
// runs through row by row. Action is declared a metatype, at global scope and by its full name, so
// that it can be a column type of its own and a failed comparison stays typed.
Q_DECLARE_METATYPE(orvy::PresenterKeys::Action)

class TestLessonRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data()
    {
        using Action = PresenterKeys::Action;
        QTest::addColumn<int>("key");
        // Kept as a plain int and turned back into Qt::KeyboardModifiers in keys(), so QFETCH
        // there has to ask for int too.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Action>("action");
        QTest::newRow("clicker forward") << int(Qt::Key_PageDown) << 0 << Action::Next;
        QTest::newRow("clicker back") << int(Qt::Key_PageUp) << 0 << Action::Previous;
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << Action::Next;
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << Action::Previous;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << Action::End;
        // macOS sets KeypadModifier on ordinary arrow keys as well, so a rule that accepted only
        // bare keys would ignore them.
        QTest::newRow("keypad right")
            << int(Qt::Key_Right) << int(Qt::KeypadModifier) << Action::Next;
        QTest::newRow("a letter") << int(Qt::Key_A) << 0 << Action::None;
        // The same key gives Next when pressed alone; with Ctrl held it must give None.
        QTest::newRow("ctrl right is a word move")
            << int(Qt::Key_Right) << int(Qt::ControlModifier) << Action::None;
        QTest::newRow("alt left is history")
            << int(Qt::Key_Left) << int(Qt::AltModifier) << Action::None;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(PresenterKeys::Action, action);
        QCOMPARE(PresenterKeys::action(key, Qt::KeyboardModifiers(modifiers)), action);
    }

    void screens_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("teacher");
        QTest::addColumn<int>("chosen");
        // Screens are counted from 0, and -1 stands for none: as teacher it means unknown, as
        // chosen it means there is nothing to show on.
        QTest::newRow("no screen") << 0 << -1 << -1;
        QTest::newRow("one screen") << 1 << 0 << 0;
        QTest::newRow("one screen, teacher's unknown") << 1 << -1 << 0;
        QTest::newRow("two, teacher on the first") << 2 << 0 << 1;
        QTest::newRow("two, teacher on the second") << 2 << 1 << 0;
        // With the teacher's screen unknown, the second of two is expected, the same answer as for
        // a teacher on screen 0.
        QTest::newRow("two, teacher's unknown") << 2 << -1 << 1;
        QTest::newRow("three, teacher on the third") << 3 << 2 << 0;
    }
    void screens()
    {
        QFETCH(int, count);
        QFETCH(int, teacher);
        QFETCH(int, chosen);
        QCOMPARE(PresentationScreen::choose(count, teacher), chosen);
    }
};

QTEST_GUILESS_MAIN(TestLessonRules)
#include "test_lesson_rules.moc"
