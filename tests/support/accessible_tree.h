#pragma once

#include <QAccessible>
#include <QList>
#include <QStringList>

class QWidget;

namespace orvy {

// Walks an accessibility tree the way a screen reader does, and compares it
// with what the widgets draw.
namespace OrvyTest {

// Every node under `root` (itself included) that is not invisible, depth
// first; invisible nodes are skipped with everything under them.
QList<QAccessibleInterface *> visibleNodes(QAccessibleInterface *root);

// What a reader can get out of one node: its name, description, value and the
// whole of its text.
QStringList spokenTexts(QAccessibleInterface *node);

// The texts the widgets under `root` put on the screen (painted text, pills,
// button captions, segments, list items, notices), visible ones only.
QStringList shownTexts(QWidget *root);

// Controls (focusable nodes and nodes of a control's role) without a real role
// or without a name, one line each.
QStringList unnamedControls(const QList<QAccessibleInterface *> &nodes);

// Nodes whose reported states disagree with the widget behind them (checked,
// selected, disabled, busy, value), one line each.
QStringList wrongStates(const QList<QAccessibleInterface *> &nodes);

QString describe(QAccessibleInterface *node);

// Spoken texts with two spaces in a row, which a reader stumbles over or
// says as "space": "Seasons  v1.0.0".
QStringList unevenlySpaced(const QStringList &spoken);

// What a screen reader gets out of the widgets under a root, set beside what
// they put on the screen.
struct TreeReading
{
    QAccessibleInterface *root = nullptr;
    QList<QAccessibleInterface *> nodes; // visibleNodes(root)
    QStringList spoken; // spokenTexts() of every node
    QStringList shown; // shownTexts() and the painted texts given
    QStringList missing; // shown, but spoken by no node
    QStringList unnamed; // unnamedControls(nodes)
    QStringList wrong; // wrongStates(nodes)
    QStringList spacing; // unevenlySpaced(spoken)

    // Every fault, one a line; empty when every text shown is spoken, every
    // control has a role, a name and the states of its widget, and no text
    // has doubled spaces.
    QString faults() const;
};

// Reads the tree under `root`. `paintedTexts` are texts a widget paints
// itself, which shownTexts() cannot see.
TreeReading readTree(QWidget *root, const QStringList &paintedTexts = {});

} // namespace OrvyTest

} // namespace orvy
