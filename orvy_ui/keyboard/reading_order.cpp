/*
 * Lists the widgets that Tab should visit by walking the widget tree, and moves the focus along
 * that list. The list is built afresh for each move, so pages added, hidden or disabled since are
 * accounted for.
 */
#include "keyboard/reading_order.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>

namespace orvy {

namespace {

bool takesTab(const QWidget *widget)
{
    // A widget with a focus proxy hands its focus on, so listing it too would make two stops of
    // one.
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->focusProxy();
}

void collect(const QWidget *parent, QList<QWidget *> &out)
{
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        if (takesTab(child))
            out << child;
        collect(child, out);
    }
}

} // namespace

QList<QWidget *> readingOrder(QWidget *root)
{
    QList<QWidget *> order;
    if (root)
        collect(root, order);
    return order;
}

bool focusNextInReadingOrder(QWidget *root, bool next)
{
    const QList<QWidget *> order = readingOrder(root);
    if (order.isEmpty())
        return false;
    QWidget *current = QApplication::focusWidget();
    // Focus inside a compound widget (the editor of a spin box) counts as
    // focus on the widget Tab visits.
    int at = -1;
    for (QWidget *w = current; w && at < 0 && w != root; w = w->parentWidget())
        at = static_cast<int>(order.indexOf(w));
    const int count = static_cast<int>(order.size());
    // Adding count - 1 steps back without a negative remainder: of 5, from 0 it gives 4. Without a
    // current stop, forward starts at the first and back at the last.
    const int target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget *widget = order[target];
    widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget *w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w))
            area->ensureWidgetVisible(widget);
    }
    return true;
}

} // namespace orvy
