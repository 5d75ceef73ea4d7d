// How a widget reaches screen readers
// ====================================
// Qt asks the accessible factories for an interface the first time anything
// looks at a widget, naming its class and then each base class in turn. This
// one factory answers for the classes registered with it and leaves the rest to
// Qt's own interfaces (push buttons, check boxes, line edits, combo boxes,
// sliders and item views are already fine there).
//
// So a new widget gets its accessible interface like this:
//  1. Built from the theme's components and Qt's controls: nothing to do. Every
//     OrvyText, pill, message, switch, segmented choice, spinner, progress bar,
//     dialog and toast already has its interface. Give a control that shows no
//     words an accessible name (orvyIconButton does it from the tooltip;
//     switches, sliders and fields take the text of the label beside them).
//  2. A plain container that means something (a toolbar, an error panel):
//     setAccessibleRole(widget, QAccessible::ToolBar) in its constructor.
//  3. A widget that paints text or a state itself: write a small interface or
//     reuse one of this folder (TextAccessible for painted text,
//     ProgressAccessible for a value or a busy state) and register it next to
//     the widget, once, with an AccessibleRegistration at file scope.
// The accessibility tree test (tests/accessibility) then checks that every
// text a sighted user reads is in the tree and every control has a role, a
// name and its states.
#include "accessibility/accessible_factory.h"

#include <QWidget>

#include "accessibility/dialog_accessible.h"
#include "accessibility/disclosure_accessible.h"
#include "accessibility/image_accessible.h"
#include "accessibility/message_accessible.h"
#include "accessibility/progress_accessible.h"
#include "accessibility/segmented_accessible.h"
#include "accessibility/switch_accessible.h"
#include "accessibility/text_accessible.h"

#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_divider.h"
#include "widgets/components/orvy_message.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_dialog.h"
#include "widgets/controls/orvy_network_image.h"
#include "widgets/controls/orvy_segmented_buttons.h"
#include "widgets/controls/orvy_spinner.h"
#include "widgets/controls/orvy_switch.h"
#include "widgets/controls/orvy_toast.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QHash>
#include <QMutex>
#include <QProgressBar>

namespace orvy {

namespace {

constexpr const char *kRoleProperty = "orvyAccessibleRole";

struct Registry
{
    QMutex mutex;
    QHash<QString, AccessibleMaker> makers;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

AccessibleMaker makerFor(const QString &className)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.makers.value(className);
}

QAccessibleInterface *orvyAccessibleFactory(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    // The role a container asked for wins, but only on the first question
    // (its own class), so a registered control is never turned into a box.
    if (className == QLatin1String(object->metaObject()->className())) {
        const QVariant role = widget->property(kRoleProperty);
        if (role.isValid())
            return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
        if (isAccessibleDisclosure(widget))
            return new DisclosureAccessible(static_cast<QAbstractButton *>(widget));
    }
    if (const AccessibleMaker maker = makerFor(className))
        return maker(widget);
    return nullptr;
}

ProgressState spinnerState(const OrvySpinner *)
{
    ProgressState state;
    state.indeterminate = true;
    return state;
}

ProgressState progressBarState(const QProgressBar *bar)
{
    ProgressState state;
    state.minimum = bar->minimum();
    state.maximum = bar->maximum();
    state.value = bar->value();
    state.indeterminate = bar->minimum() == bar->maximum();
    state.valueText = state.indeterminate ? QString() : bar->text();
    return state;
}

// The theme's own widgets. Subclasses (OrvyHint is an OrvyText) inherit them.
void registerThemeWidgets()
{
    registerAccessible<OrvyText, OrvyTextAccessible>();
    registerAccessible(OrvyPill::staticMetaObject, [](QWidget *widget) {
        auto *pill = static_cast<OrvyPill *>(widget);
        return new TextAccessible(pill, outcomeRole(pill->outcome(), QAccessible::StaticText),
                                  [pill] { return pill->label(); });
    });
    registerAccessible(OrvyToast::staticMetaObject, [](QWidget *widget) {
        auto *toast = static_cast<OrvyToast *>(widget);
        return new TextAccessible(toast, outcomeRole(toast->outcome(), QAccessible::Notification),
                                  [toast] { return toast->text(); });
    });
    registerAccessible<OrvyMessage, MessageAccessible>();
    registerAccessible<OrvyDialog, DialogAccessible>();
    registerAccessible<OrvySegmentedButtons, SegmentedAccessible>();
    registerAccessible<OrvySwitch, SwitchAccessible>();
    registerAccessible(OrvySpinner::staticMetaObject, [](QWidget *widget) {
        auto *spinner = static_cast<OrvySpinner *>(widget);
        return new ProgressAccessible(spinner, [spinner] { return spinnerState(spinner); });
    });
    registerAccessible(QProgressBar::staticMetaObject, [](QWidget *widget) {
        auto *bar = static_cast<QProgressBar *>(widget);
        return new ProgressAccessible(bar, [bar] { return progressBarState(bar); });
    });
    registerAccessible(OrvyNetworkImage::staticMetaObject, [](QWidget *widget) {
        return new ImageAccessible(static_cast<OrvyNetworkImage *>(widget));
    });
    registerAccessible(OrvyIconLabel::staticMetaObject, [](QWidget *widget) {
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    });
    registerAccessible(OrvyDivider::staticMetaObject, [](QWidget *widget) {
        return new QAccessibleWidget(widget, QAccessible::Separator);
    });
}

} // namespace

void registerAccessible(const QMetaObject &type, AccessibleMaker maker)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.makers.insert(QString::fromLatin1(type.className()), std::move(maker));
}

AccessibleRegistration::AccessibleRegistration(const QMetaObject &type, AccessibleMaker maker)
{
    registerAccessible(type, std::move(maker));
}

void installAccessibleFactory()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    registerThemeWidgets();
    QAccessible::installFactory(&orvyAccessibleFactory);
}

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

} // namespace orvy
