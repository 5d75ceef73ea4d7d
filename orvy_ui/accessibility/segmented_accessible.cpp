/*
 * Presents one control as a group with a radio button for each segment, although the segments have
 * no object of their own to report. The group creates a SegmentAccessible when an index is first
 * asked for, registers it and keeps only its id for later lookups and for deletion. A segment
 * stores just a guarded pointer and its index, and reads text, place and state from the control on
 * each query. The notify functions send events on the control with a child index, which Qt
 * resolves through child().
 */
#include "accessibility/segmented_accessible.h"

#include "accessibility/accessible_events.h"
#include "widgets/controls/orvy_segmented_buttons.h"

#include <QWidget>
#include <QWindow>

namespace orvy {

SegmentedAccessible::SegmentedAccessible(OrvySegmentedButtons *buttons)
    : QAccessibleWidget(buttons, QAccessible::Grouping)
{
}

SegmentedAccessible::~SegmentedAccessible()
{
    // Qt's registry drops an interface by itself when its object dies. Segments report no object,
    // so they have to be deleted here by id.
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

OrvySegmentedButtons *SegmentedAccessible::buttons() const
{
    return static_cast<OrvySegmentedButtons *>(widget());
}

QAccessible::Role SegmentedAccessible::role() const
{
    return QAccessible::Grouping;
}

int SegmentedAccessible::childCount() const
{
    return buttons()->count();
}

QAccessibleInterface *SegmentedAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A second request for the same index returns the interface already registered, so a reader
    // keeps meeting the same child.
    if (const auto found = m_children.constFind(index); found != m_children.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *segment = new SegmentAccessible(buttons(), index);
    m_children.insert(index, QAccessible::registerAccessibleInterface(segment));
    return segment;
}

int SegmentedAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // The cast below relies on this check: a segment finds its parent through its control, so the
    // parent is this interface when both belong to the same control.
    if (!child || child->parent() != this)
        return -1;
    return static_cast<const SegmentAccessible *>(child)->index();
}

QAccessibleInterface *SegmentedAccessible::childAt(int x, int y) const
{
    // Readers ask in screen coordinates, while segmentRect() works in those of the control. A
    // point that no segment covers gives null.
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i) {
        if (buttons()->segmentRect(i).contains(local))
            return child(i);
    }
    return nullptr;
}

QAccessibleInterface *SegmentedAccessible::focusChild() const
{
    // With nothing selected the index is out of range, and child() turns that into null.
    return widget()->hasFocus() ? child(buttons()->selected()) : nullptr;
}

SegmentAccessible::SegmentAccessible(OrvySegmentedButtons *buttons, int index)
    : m_buttons(buttons)
    , m_index(index)
{
}

bool SegmentAccessible::isValid() const
{
    // The guarded pointer becomes null when the control is destroyed, and an index can outlive its
    // segment if the count drops: index 2 needs a count of at least 3.
    return m_buttons && m_index < m_buttons->count();
}

QObject *SegmentAccessible::object() const
{
    return nullptr;
}

QWindow *SegmentAccessible::window() const
{
    return m_buttons ? m_buttons->window()->windowHandle() : nullptr;
}

QAccessibleInterface *SegmentAccessible::parent() const
{
    return m_buttons ? QAccessible::queryAccessibleInterface(m_buttons.data()) : nullptr;
}

QAccessibleInterface *SegmentAccessible::child(int) const
{
    return nullptr;
}

int SegmentAccessible::childCount() const
{
    return 0;
}

int SegmentAccessible::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QAccessibleInterface *SegmentAccessible::childAt(int, int) const
{
    return nullptr;
}

QString SegmentAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name && m_buttons)
        return m_buttons->segmentText(m_index);
    return QString();
}

void SegmentAccessible::setText(QAccessible::Text, const QString &) { }

QRect SegmentAccessible::rect() const
{
    if (!m_buttons)
        return QRect();
    const QRect local = m_buttons->segmentRect(m_index);
    return QRect(m_buttons->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role SegmentAccessible::role() const
{
    return QAccessible::RadioButton;
}

QAccessible::State SegmentAccessible::state() const
{
    QAccessible::State state;
    if (!m_buttons) {
        // Once the control is gone there is nothing left to ask, so invalid is the one flag set.
        state.invalid = true;
        return state;
    }
    const bool selected = m_buttons->selected() == m_index;
    state.checkable = true;
    state.checked = selected;
    state.focusable = true;
    // The keyboard focus belongs to the whole control, so just the selected segment claims it, in
    // agreement with focusChild().
    state.focused = selected && m_buttons->hasFocus();
    state.disabled = !m_buttons->isEnabled();
    state.invisible = !m_buttons->isVisible();
    return state;
}

void *SegmentAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList SegmentAccessible::actionNames() const
{
    if (!m_buttons || !m_buttons->isEnabled())
        return {};
    return { pressAction() };
}

void SegmentAccessible::doAction(const QString &actionName)
{
    // A reader may still hold an action name from before the control was disabled or destroyed, so
    // both are checked again and such a request is dropped.
    if (actionName == pressAction() && m_buttons && m_buttons->isEnabled())
        m_buttons->choose(m_index);
}

QStringList SegmentAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

void notifySegmentSelected(OrvySegmentedButtons *buttons, int previous, int selected)
{
    QAccessible::State checked;
    checked.checked = true;
    // The event says which state changed, not its new value, so the same flag serves the segment
    // that lost the check and the one that gained it. With previous -1 and selected 0, only
    // segment 0 gets an event.
    for (const int index : { previous, selected }) {
        if (index < 0 || index >= buttons->count())
            continue;
        QAccessibleStateChangeEvent event(buttons, checked);
        event.setChild(index);
        sendAccessibleEvent(&event);
    }
    if (buttons->hasFocus())
        notifySegmentFocused(buttons);
}

void notifySegmentFocused(OrvySegmentedButtons *buttons)
{
    // Without segments there is no child that could hold the focus.
    if (buttons->count() == 0)
        return;
    QAccessibleEvent event(buttons, QAccessible::Focus);
    event.setChild(buttons->selected());
    sendAccessibleEvent(&event);
}

} // namespace orvy
