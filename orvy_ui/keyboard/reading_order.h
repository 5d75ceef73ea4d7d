#pragma once

#include <QList>

class QWidget;

namespace orvy {

// The widgets under `root` that Tab visits, in reading order: depth first
// through the widget tree, children in the order their parents hold them
// (the order of the layouts), skipping what is hidden or disabled. Qt's own
// tab chain follows the order of creation, which puts a page built on its
// first visit after everything that was already there.
QList<QWidget *> readingOrder(QWidget *root);

// Moves the focus to the next (or previous) widget of readingOrder(root) after
// the one that has it, wrapping round at the ends, and scrolls it into view.
// False when there is nothing under `root` to go to.
bool focusNextInReadingOrder(QWidget *root, bool next);

} // namespace orvy
