/*
 * Compares what a widget tree shows on screen with what its accessibility tree tells a screen
 * reader. readTree() gathers the visible accessible nodes and their texts, gathers the visible
 * widgets' texts by a separate route, and notes each shown text that is not spoken. The same nodes
 * are then checked for roles, names and states that agree with their widgets, and faults() turns
 * the findings into one text, empty when there are none. The node pointers belong to Qt's
 * accessibility cache, so a reading is of use only while the widgets live.
 */
#include "support/accessible_tree.h"

#include "shell/nav_button.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_segmented_buttons.h"
#include "widgets/controls/orvy_spinner.h"
#include "widgets/controls/orvy_toast.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>

namespace orvy {

namespace OrvyTest {

namespace {

void walk(QAccessibleInterface *node, QList<QAccessibleInterface *> &out, int depth)
{
    // An invisible node takes its whole subtree with it. The depth limit ends the recursion should
    // a tree loop back on itself, and a null root simply gives no nodes, which readTree() relies
    // on.
    if (!node || !node->isValid() || node->state().invisible || depth > 64)
        return;
    out << node;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out, depth + 1);
}

// Roles that need a name even when the node cannot take focus, as with a progress bar.
bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::Slider:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ProgressBar:
    case QAccessible::Dialog:
    case QAccessible::List:
        return true;
    default:
        return false;
    }
}

QString stripped(QString text)
{
    // The ampersand marks the shortcut letter and is not shown as such: "&Save" appears as "Save".
    return text.remove(QLatin1Char('&'));
}

} // namespace

QList<QAccessibleInterface *> visibleNodes(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> nodes;
    walk(root, nodes, 0);
    return nodes;
}

QStringList spokenTexts(QAccessibleInterface *node)
{
    QStringList texts;
    for (const QAccessible::Text kind :
         { QAccessible::Name, QAccessible::Description, QAccessible::Value })
        texts << node->text(kind);
    // Nodes with a text interface also give their full content, which need not be in the name,
    // description or value.
    if (QAccessibleTextInterface *text = node->textInterface())
        texts << text->text(0, text->characterCount());
    // Empty texts are dropped here and in shownTexts(), so neither list holds one to compare.
    texts.removeAll(QString());
    return texts;
}

QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren() leaves out the widget it is called on.
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        // isVisible() is also false when a parent is hidden, so a window that was never shown
        // gives no texts at all.
        if (!widget->isVisible())
            continue;
        // The first type that matches wins, so a widget is read in one way only.
        if (auto *text = qobject_cast<OrvyText *>(widget))
            texts << text->text();
        else if (auto *pill = qobject_cast<OrvyPill *>(widget))
            texts << pill->label();
        else if (auto *toast = qobject_cast<OrvyToast *>(widget))
            texts << toast->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << stripped(button->text());
        else if (auto *segmented = qobject_cast<OrvySegmentedButtons *>(widget)) {
            for (int i = 0; i < segmented->count(); ++i)
                texts << segmented->segmentText(i);
        } else if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            texts << combo->currentText();
        else if (auto *list = qobject_cast<QListWidget *>(widget)) {
            // Takes in items scrolled out of view, so these must be spoken too.
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
        }
    }
    texts.removeAll(QString());
    return texts;
}

QString describe(QAccessibleInterface *node)
{
    QObject *object = node->object();
    // The role is printed in hexadecimal, so a push button reads "role 2b". A node without a
    // QObject, such as a segment, is called "(child)".
    return QStringLiteral("%1 \"%2\" role %3")
        .arg(object ? QString::fromLatin1(object->metaObject()->className())
                    : QStringLiteral("(child)"),
             node->text(QAccessible::Name))
        .arg(int(node->role()), 0, 16);
}

QStringList unevenlySpaced(const QStringList &spoken)
{
    QStringList problems;
    for (const QString &text : spoken) {
        // Finds two or more spaces in a row; the quotes make spaces at the ends visible in the
        // report.
        if (text.contains(QStringLiteral("  ")))
            problems << QLatin1Char('"') + text + QLatin1Char('"');
    }
    problems.removeDuplicates();
    return problems;
}

QStringList unnamedControls(const QList<QAccessibleInterface *> &nodes)
{
    QStringList problems;
    for (QAccessibleInterface *node : nodes) {
        const QAccessible::State state = node->state();
        if (!state.focusable && !isControlRole(node->role()))
            continue;
        // The window itself takes focus when nothing else has it.
        if (node->object() && node->object()->isWidgetType()
            && static_cast<QWidget *>(node->object())->isWindow())
            continue;
        // Client is the role Qt gives a plain widget that states none, so it counts as having no
        // role.
        if (node->role() == QAccessible::Client || node->role() == QAccessible::NoRole)
            problems << QStringLiteral("no role: ") + describe(node);
        if (node->text(QAccessible::Name).trimmed().isEmpty())
            problems << QStringLiteral("no name: ") + describe(node);
        // A combo box's name is the item it shows; what it is for comes from
        // the label it is related to.
        if (node->role() == QAccessible::ComboBox) {
            // none_of() is true for an empty list, so a combo box without a label is reported just
            // like one whose labels are all blank.
            const auto labels = node->relations(QAccessible::Label);
            if (std::none_of(labels.cbegin(), labels.cend(), [](const auto &label) {
                    return !label.first->text(QAccessible::Name).trimmed().isEmpty();
                }))
                problems << QStringLiteral("no label: ") + describe(node);
        }
    }
    return problems;
}

QStringList wrongStates(const QList<QAccessibleInterface *> &nodes)
{
    QStringList problems;
    // Records a problem and carries on, so one node can add several.
    auto expect = [&](bool ok, QAccessibleInterface *node, const char *what) {
        if (!ok)
            problems << QString::fromLatin1(what) + QStringLiteral(": ") + describe(node);
    };
    for (QAccessibleInterface *node : nodes) {
        const QAccessible::State state = node->state();
        auto *widget = qobject_cast<QWidget *>(node->object());
        if (!widget) {
            // A segment: checked exactly when its control has it selected.
            if (node->role() == QAccessible::RadioButton) {
                auto *segmented = qobject_cast<OrvySegmentedButtons *>(node->parent()->object());
                // The child's position is taken as the segment's number, which holds only with one
                // child per segment; the last check in the loop covers that. With segment 1
                // selected, child 1 must be checked and the others must not.
                const int index = node->parent()->indexOfChild(node);
                expect(segmented && state.checked == (segmented->selected() == index), node,
                       "segment checked");
            }
            continue;
        }
        expect(state.disabled == !widget->isEnabled(), node, "disabled");
        if (auto *text = qobject_cast<OrvyText *>(widget)) {
            expect(node->role() == QAccessible::StaticText || node->role() == QAccessible::Heading,
                   node, "text role");
            expect(node->textInterface() != nullptr, node, "text interface");
            expect(state.selectableText == text->isSelectable(), node, "selectable text");
        }
        // Tested before the general button case, so a sidebar entry is judged by "selected" and
        // not by "checked".
        if (auto *entry = qobject_cast<ShellNavButton *>(widget)) {
            expect(node->role() == QAccessible::PageTab, node, "sidebar entry role");
            expect(state.selected == entry->selected(), node, "sidebar entry selected");
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget);
                   button && button->isCheckable()) {
            // A button that opens a part of the page says "expanded"; any
            // other checkable button says "checked".
            if (state.expandable)
                expect(node->role() == QAccessible::Button && state.expanded == button->isChecked(),
                       node, "expanded");
            else
                expect(state.checkable && state.checked == button->isChecked(), node, "checked");
        }
        if (qobject_cast<OrvySpinner *>(widget))
            expect(node->role() == QAccessible::ProgressBar && state.busy, node, "spinner busy");
        if (auto *bar = qobject_cast<QProgressBar *>(widget)) {
            // A range without width, such as 0 to 0, is how a progress bar shows work of unknown
            // length. It must then be busy and mixed, and otherwise neither.
            const bool indeterminate = bar->minimum() == bar->maximum();
            expect(node->role() == QAccessible::ProgressBar, node, "progress role");
            expect(state.busy == indeterminate && state.checkStateMixed == indeterminate, node,
                   "progress busy");
            QAccessibleValueInterface *value = node->valueInterface();
            // The value interface must exist in both cases, but the number is compared only when
            // there is a real range: a bar at 40 of 100 must report 40.
            expect(value && (indeterminate || value->currentValue().toInt() == bar->value()), node,
                   "progress value");
        }
        if (qobject_cast<OrvySegmentedButtons *>(widget))
            expect(node->childCount() == static_cast<OrvySegmentedButtons *>(widget)->count(), node,
                   "one child per segment");
    }
    return problems;
}

QString TreeReading::faults() const
{
    QStringList lines;
    // Without a root there are no nodes either, so the shown texts are then listed as not in the
    // tree as well.
    if (!root)
        lines << QStringLiteral("no accessible interface for the root");
    if (!missing.isEmpty())
        lines << QStringLiteral("not in the tree: ") + missing.join(QStringLiteral(" | "));
    lines << unnamed << wrong;
    if (!spacing.isEmpty())
        lines << QStringLiteral("doubled spaces: ") + spacing.join(QStringLiteral(" | "));
    return lines.join(QLatin1Char('\n'));
}

TreeReading readTree(QWidget *root, const QStringList &paintedTexts)
{
    TreeReading reading;
    reading.root = QAccessible::queryAccessibleInterface(root);
    reading.nodes = visibleNodes(reading.root);
    for (QAccessibleInterface *node : std::as_const(reading.nodes))
        reading.spoken << spokenTexts(node);
    // paintedTexts lets the caller add texts that shownTexts() cannot read from a widget; they
    // must be spoken like the rest.
    reading.shown = shownTexts(root) + paintedTexts;
    for (const QString &text : std::as_const(reading.shown)) {
        // The match is on the whole string: a shown "Save" is not covered by a spoken "Save file".
        if (!reading.spoken.contains(text))
            reading.missing << text;
    }
    reading.unnamed = unnamedControls(reading.nodes);
    reading.wrong = wrongStates(reading.nodes);
    reading.spacing = unevenlySpaced(reading.spoken);
    return reading;
}

} // namespace OrvyTest

} // namespace orvy
