#pragma once

#include <QAccessibleWidget>

#include <functional>

namespace orvy {

class OrvyText;

// Text a widget paints itself, read out as `role` (static text, a heading, a
// notification) with the text as its name, unless the widget was given an
// accessible name of its own, and through the text interface, so a reader can
// also go through it by word or by line. Read-only and without a selection.
class TextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    using TextSource = std::function<QString()>;

    TextAccessible(QWidget *widget, QAccessible::Role role, TextSource text);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

protected:
    QString content() const { return m_text ? m_text() : QString(); }

private:
    TextSource m_text;
};

// OrvyText and everything built on it: static text, or a heading when it was
// marked as one; selectable text also reports and takes a selection, and where
// each character is drawn.
class OrvyTextAccessible : public TextAccessible
{
public:
    explicit OrvyTextAccessible(OrvyText *text);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;

private:
    OrvyText *orvyText() const;
};

// Marks a title (an OrvyText) as a heading of `level` (1 for a page title, 2
// for a section), so readers can jump from heading to heading.
void setAccessibleHeading(QWidget *text, int level);

// Marks a text (an OrvyText) that only appears to say something went wrong,
// such as the error under a field, as an alert, read out the moment it shows.
void setAccessibleAlert(QWidget *text);

} // namespace orvy
