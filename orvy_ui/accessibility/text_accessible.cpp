/*
 * Makes painted text readable through Qt's text interface, in two layers. TextAccessible fetches
 * the string from a callback on each call and gives fixed, empty answers about selection and
 * cursor. OrvyTextAccessible supplies the text of an OrvyText and replaces those answers with the
 * widget's own selection, character rectangles and hit test. Its role depends on two dynamic
 * properties that setAccessibleHeading() and setAccessibleAlert() store on the widget, so a text
 * can be marked without reaching its interface.
 */
#include "accessibility/text_accessible.h"

#include "accessibility/announce.h"
#include "widgets/components/orvy_text.h"

namespace orvy {

namespace {
// The setters at the end of the file write these properties and role() reads them. A name that
// does not match would read back as unset, and the mark would be lost without an error.
constexpr const char *kHeadingProperty = "orvyHeadingLevel";
constexpr const char *kAlertProperty = "orvyAlertText";
}

TextAccessible::TextAccessible(QWidget *widget, QAccessible::Role role, TextSource text)
    : QAccessibleWidget(widget, role)
    , m_text(std::move(text))
{
}

QString TextAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
        return content();
    return QAccessibleWidget::text(kind);
}

QAccessible::State TextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

void *TextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // As a second base class, the text interface has its own address, so the cast must come before
    // the conversion to a void pointer.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void TextAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

int TextAccessible::selectionCount() const
{
    return 0;
}

void TextAccessible::addSelection(int, int) { }

void TextAccessible::removeSelection(int) { }

void TextAccessible::setSelection(int, int, int) { }

int TextAccessible::cursorPosition() const
{
    return 0;
}

void TextAccessible::setCursorPosition(int) { }

QString TextAccessible::text(int startOffset, int endOffset) const
{
    const QString all = content();
    // Offsets are clamped rather than refused, the start first and then the end to no less than
    // the start. For a text of 5 characters, (3, 9) gives the last two, (4, 2) gives an empty
    // string and (1, -1) runs to the end.
    const int from = qBound(0, startOffset, int(all.size()));
    const int to = endOffset < 0 ? int(all.size()) : qBound(from, endOffset, int(all.size()));
    return all.mid(from, to - from);
}

int TextAccessible::characterCount() const
{
    return int(content().size());
}

QRect TextAccessible::characterRect(int) const
{
    // Painted text keeps no per-character geometry; the whole widget is the
    // best answer there is.
    return rect();
}

int TextAccessible::offsetAtPoint(const QPoint &) const
{
    // Without character geometry no point can be matched to an offset, and -1 says so.
    return -1;
}

void TextAccessible::scrollToSubstring(int, int) { }

QString TextAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // An empty string over the whole range tells a reader that there are no attributes and that
    // nothing changes further along the text.
    return QString();
}

OrvyTextAccessible::OrvyTextAccessible(OrvyText *text)
    : TextAccessible(text, QAccessible::StaticText, [text] { return text->text(); })
{
}

OrvyText *OrvyTextAccessible::orvyText() const
{
    return static_cast<OrvyText *>(widget());
}

QAccessible::Role OrvyTextAccessible::role() const
{
    // A heading wins when a text carries both marks. A property that was never set converts to 0,
    // so unmarked text goes on to the alert check; setting level 0 takes the heading away again.
    if (widget()->property(kHeadingProperty).toInt() > 0)
        return QAccessible::Heading;
    return widget()->property(kAlertProperty).toBool() ? QAccessible::AlertMessage
                                                       : QAccessible::StaticText;
}

QAccessible::State OrvyTextAccessible::state() const
{
    QAccessible::State state = TextAccessible::state();
    state.selectableText = orvyText()->isSelectable();
    return state;
}

void OrvyTextAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    const OrvyText *text = orvyText();
    // Equal ends mean that nothing is selected, the same test as in selectionCount(). That case,
    // and an index other than 0, reports the range 0 to 0.
    if (selectionIndex != 0 || text->selectionStart() == text->selectionEnd()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = text->selectionStart();
    *endOffset = text->selectionEnd();
}

int OrvyTextAccessible::selectionCount() const
{
    return orvyText()->selectionStart() == orvyText()->selectionEnd() ? 0 : 1;
}

void OrvyTextAccessible::addSelection(int startOffset, int endOffset)
{
    // One selection at most, as with the pointer.
    orvyText()->setSelection(startOffset, endOffset);
}

void OrvyTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        orvyText()->setSelection(0, 0);
}

void OrvyTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        orvyText()->setSelection(startOffset, endOffset);
}

int OrvyTextAccessible::cursorPosition() const
{
    // The end of the selection stands in for the cursor. Setting the cursor to 4 therefore asks
    // for the range 4 to 4, which counts as no selection.
    return orvyText()->selectionEnd();
}

void OrvyTextAccessible::setCursorPosition(int position)
{
    orvyText()->setSelection(position, position);
}

QRect OrvyTextAccessible::characterRect(int offset) const
{
    const QRect local = orvyText()->characterRect(offset);
    // A null rectangle is passed on as null, since mapping it would give it a position on the
    // screen.
    if (local.isNull())
        return QRect();
    return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
}

int OrvyTextAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = widget()->mapFromGlobal(point);
    // Points outside the widget are answered here, so offsetAt() is asked only about points within
    // it.
    if (!widget()->rect().contains(local))
        return -1;
    return orvyText()->offsetAt(local);
}

void setAccessibleHeading(QWidget *text, int level)
{
    text->setProperty(kHeadingProperty, level);
}

void setAccessibleAlert(QWidget *text)
{
    text->setProperty(kAlertProperty, true);
    // The property alone only changes the role a reader finds when it asks; this call is what gets
    // the text announced.
    announceWhenShown(text);
}

} // namespace orvy
