// A notice or an error that appears is announced to screen readers with an
// accessible event, not only drawn; ordinary cards are not. The events are
// watched where the interface hands them to Qt, as no platform bridge runs
// headless.
#include "accessibility/accessible_events_p.h"
#include "accessibility/install_accessibility.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "pages/common/labelled_field.h"
#include "pages/common/notice_slot.h"
#include "shell/backend_down.h"
#include "shell/shell_page.h"
#include "support/closed_port.h"
#include "support/process_state.h"
#include "support/scoped_env.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_message.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_toast.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using namespace orvy;

namespace {

struct Heard
{
    // A QPointer turns null when its object is destroyed. With a plain pointer, a later widget at
    // the same address could be taken for the one that was heard.
    QPointer<QObject> object;
    QAccessible::Event type;
};

// The record shared by listen(), which adds to it, and the tests, which clear and search it. It
// outlives each test, so old entries must be cleared before new ones are judged.
QList<Heard> &heard()
{
    static QList<Heard> events;
    return events;
}

// Copies out the object and the type and keeps no pointer to the event, which belongs to the code
// that sent it.
void listen(QAccessibleEvent *event)
{
    heard().append({ event->object(), event->type() });
}

// Looks for an Alert sent for exactly this object. One sent for its parent or a child does not
// count.
bool announced(const QObject *object)
{
    return std::any_of(heard().cbegin(), heard().cend(), [object](const Heard &h) {
        return h.object == object && h.type == QAccessible::Alert;
    });
}

// One value for each row of the table below; the switch in appearingIsAnnounced() creates the
// widget for it.
enum class Appearing {
    Toast,
    ErrorCard,
    NoticeCard,
    BackendDown,
    SuccessNotice,
    FailureNotice,
    SuccessToast,
    FailureToast,
    FieldError
};

} // namespace

// Needed to carry the enum through the test table, and placed outside the namespace because the
// macro requires it.
Q_DECLARE_METATYPE(Appearing)

class TestAnnouncements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        orvy::installAccessibility();
        // Installed once for the whole run; init() clears what it has recorded before each row.
        orvy::setAccessibleEventObserver(&listen);
    }

    void init()
    {
        // Without this, events from an earlier row would still be in the list when the next one is
        // judged.
        heard().clear();
        OrvyTest::resetProcessState();
    }

    // The role is stored as an int, so the test casts the node's role before comparing. The name
    // is the accessible name expected in the end. For notices, outcome toasts and the field error
    // it is also the text put in; the other rows get theirs in the switch.
    void appearingIsAnnounced_data()
    {
        QTest::addColumn<Appearing>("what");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("alert");
        QTest::newRow("toast") << Appearing::Toast << int(QAccessible::Notification) << "已保存"
                               << true;
        QTest::newRow("error card")
            << Appearing::ErrorCard << int(QAccessible::AlertMessage) << "出错了" << true;
        // The one row that expects silence. It would fail if each card that appears sent an alert.
        QTest::newRow("notice card")
            << Appearing::NoticeCard << int(QAccessible::Grouping) << "模型源不可用" << false;
        QTest::newRow("backend down") << Appearing::BackendDown << int(QAccessible::AlertMessage)
                                      << "ORVY 服务没有运行" << true;
        // Outcomes: a success is a status, a failure an alert; both are heard.
        QTest::newRow("success notice") << Appearing::SuccessNotice << int(QAccessible::StatusBar)
                                        << "已启动模型：地球自转" << true;
        QTest::newRow("failure notice")
            << Appearing::FailureNotice << int(QAccessible::AlertMessage)
            << "模型缺少入口页面：index.html" << true;
        QTest::newRow("success toast")
            << Appearing::SuccessToast << int(QAccessible::StatusBar) << "已保存" << true;
        QTest::newRow("failure toast")
            << Appearing::FailureToast << int(QAccessible::AlertMessage) << "保存失败" << true;
        // The error under a field appears after the user acted: it is said at once.
        QTest::newRow("field error")
            << Appearing::FieldError << int(QAccessible::AlertMessage) << "教师口令不正确" << true;
    }

    void appearingIsAnnounced()
    {
        QFETCH(Appearing, what);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(bool, alert);

        // Both variables are set before the controller is created, which leaves it no backend to
        // reach. The controller is made for each row, though only the backend-down row uses it.
        OrvyTest::ScopedEnv home("ORVY_UI_HOME", QByteArray("/nonexistent-orvy-home"));
        OrvyTest::ScopedEnv baseUrl(
            "ORVY_UI_BASE_URL",
            QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()).toUtf8());
        ShellController controller;
        // Declared after the controller, so the window and the widgets in it, ShellPage included,
        // are destroyed first.
        QWidget window;
        window.resize(800, 600);
        auto *column = new QVBoxLayout(&window);
        // Shown while still empty, so that what is added later appears in a window already on
        // screen.
        window.show();

        QWidget *appeared = nullptr;
        switch (what) {
        case Appearing::Toast:
            appeared = OrvyToast::showText(&window, QStringLiteral("已保存"));
            break;
        case Appearing::ErrorCard:
        case Appearing::NoticeCard: {
            const bool error = what == Appearing::ErrorCard;
            OrvyMessage::Content content {
                error ? QStringLiteral("出错了") : QStringLiteral("模型源不可用"),
                QStringLiteral("detail"), QStringLiteral("cloud_off"),
                error ? OrvyColorRef(&OrvyColors::danger) : OrvyColorRef(&OrvyColors::warn), nullptr
            };
            appeared = new OrvyMessage(content);
            column->addWidget(appeared);
            // A layout shows a widget added to a visible window only once events are processed.
            // The explicit show() makes it visible for the checks that follow.
            appeared->show();
            break;
        }
        case Appearing::SuccessNotice:
        case Appearing::FailureNotice: {
            auto *slot = new NoticeSlot;
            column->addWidget(slot);
            const bool failed = what == Appearing::FailureNotice;
            // A success passes an empty action label, and the check below expects that to give no
            // button.
            slot->setNotice(name, failed ? OrvyOutcome::Failure : OrvyOutcome::Success,
                            failed ? QStringLiteral("重新安装") : QString());
            appeared = slot->message();
            // A failure offers its next step as a button, and only a failure.
            QAbstractButton *action = slot->message()->action();
            // Compares presence with the outcome, so both a missing button on a failure and an
            // extra one on a success are caught.
            QCOMPARE(action != nullptr, failed);
            if (action) {
                QCOMPARE(QAccessible::queryAccessibleInterface(action)->role(),
                         QAccessible::Button);
                QCOMPARE(action->text(), QStringLiteral("重新安装"));
            }
            // The two differ in symbol and colour too, not only for a reader.
            QCOMPARE(slot->message()->symbol()->name(),
                     failed ? QStringLiteral("error") : QStringLiteral("check_circle"));
            QCOMPARE(slot->message()->symbol()->colour(),
                     failed ? OrvyColors::danger() : OrvyColors::ok());
            break;
        }
        case Appearing::SuccessToast:
        case Appearing::FailureToast:
            appeared = OrvyToast::showText(&window, name, OrvyToast::kDefaultDurationMs,
                                           what == Appearing::FailureToast ? OrvyOutcome::Failure
                                                                           : OrvyOutcome::Success);
            break;
        case Appearing::FieldError: {
            auto *field = new LabelledField(QStringLiteral("教师口令"));
            column->addWidget(field);
            // The field is on screen before the error is set, as it would be when a user has just
            // submitted a wrong value.
            field->show();
            field->setError(name);
            appeared = field->errorText();
            break;
        }
        case Appearing::BackendDown: {
            auto *shell = new ShellPage(&controller);
            column->addWidget(shell);
            // The shell needs time to find that nothing answers. This keeps the event loop running
            // and checks again until the state is reached or the macro's time limit passes.
            QTRY_COMPARE(shell->content(), ShellPage::Content::BackendDown);
            appeared = shell->backendDown();
            break;
        }
        }
        QVERIFY(appeared && appeared->isVisible());
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(appeared);
        QCOMPARE(int(node->role()), role);
        QCOMPARE(node->text(QAccessible::Name), name);
        // Checks both directions: an alert must be there when the row expects one and absent when
        // it does not.
        QCOMPARE(announced(appeared), alert);

        // A card that comes back (its page shown again) is announced again.
        const bool toast = what == Appearing::Toast || what == Appearing::SuccessToast
            || what == Appearing::FailureToast;
        // Left out are the notice card, which is silent from the start, and toasts, which are not
        // part of a page that can be shown again.
        if (alert && !toast) {
            // Forgets the first alert, so that only one sent by the hide and show below can
            // satisfy the check.
            heard().clear();
            appeared->hide();
            appeared->show();
            QVERIFY(announced(appeared));
        }
    }

    void changedTextIsReported()
    {
        OrvyText text(QStringLiteral("正在检查更新…"), OrvyTextLook {});
        // Drops whatever creating the text has sent, so the event found below must come from
        // setText().
        heard().clear();
        text.setText(QStringLiteral("已是最新版本"));
        // A changed text is reported as a new name, not as an alert, so announced() cannot be used
        // here.
        QVERIFY(std::any_of(heard().cbegin(), heard().cend(), [&](const Heard &h) {
            return h.object == &text && h.type == QAccessible::NameChanged;
        }));
        QCOMPARE(QAccessible::queryAccessibleInterface(&text)->text(QAccessible::Name),
                 QStringLiteral("已是最新版本"));
    }
};

// Provides the QApplication the widgets need and runs the private slots.
QTEST_MAIN(TestAnnouncements)
#include "test_announcements.moc"
