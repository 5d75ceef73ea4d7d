/*
 * Draws a string in line boxes of a fixed pixel height and, where allowed, lets the user select
 * and copy it. Wrapped heights, hit testing, character rectangles and the painting of text that
 * does not elide all go through one layout builder, so what is measured matches what is drawn;
 * eliding text is painted straight from font metrics. The layout is built afresh for each call
 * from the current text, font and width, so there is no cached copy to keep in step. The selection
 * is two offsets into the text, an anchor and a moving cursor, and a change of text or of the
 * selectable flag resets both.
 */
#include "widgets/components/orvy_text.h"

#include "accessibility/accessible_events.h"
#include "core/tokens.h"
#include "theme/text_styles.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace orvy {

QFont OrvyTextLook::font() const
{
    return orvyFont(size, weight, letterSpacing);
}

int OrvyTextLook::linePx() const
{
    // Rounds up to whole pixels, so 13 × 1.4 = 18.2 gives 19 and 12 × 1.5 gives 18. Line
    // positions, hit testing and height hints all count in multiples of this number.
    return static_cast<int>(std::ceil(size * lineHeight));
}

OrvyText::OrvyText(const QString &text, const OrvyTextLook &look, Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_look(look)
    , m_mode(mode)
{
    // Measuring and drawing read the widget's font(), so the look's font has to be installed on
    // the widget itself.
    setFont(m_look.font());
    // An eliding line asks for its full width but may be squeezed to nothing.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (mode == Mode::Wrap) {
        // The height of a paragraph depends on the width it gets, so the fixed vertical policy is
        // replaced and layouts are told to ask heightForWidth().
        policy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
    }
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
}

OrvyText::~OrvyText() = default;

void OrvyText::setText(const QString &text)
{
    // Setting the same text again keeps the selection and sends no accessibility event.
    if (text == m_text)
        return;
    m_text = text;
    // The old offsets could lie past the end of the new text.
    m_anchor = m_cursor = 0;
    updateGeometry();
    update();
    // A reader showing this text (a status line, an error) hears of the change.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    orvy::sendAccessibleEvent(&event);
}

void OrvyText::setColour(const OrvyColorRef &colour)
{
    m_look.colour = colour;
    update();
}

void OrvyText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void OrvyText::setSelectable(bool selectable)
{
    m_selectable = selectable && m_mode != Mode::Elide;
    // Click focus lets the copy and select-all keys arrive after a press without making the text a
    // Tab stop.
    setFocusPolicy(m_selectable ? Qt::ClickFocus : Qt::NoFocus);
    setCursor(m_selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    m_anchor = m_cursor = 0;
    update();
}

void OrvyText::setSelection(int start, int end)
{
    if (!m_selectable)
        return;
    const int length = static_cast<int>(m_text.size());
    // Offsets outside the text are clamped: on 10 characters, (-3, 99) becomes (0, 10). The order
    // is kept, so the start may lie after the end; readers of the pair sort it themselves.
    m_anchor = qBound(0, start, length);
    m_cursor = qBound(0, end, length);
    update();
}

QRect OrvyText::characterRect(int offset) const
{
    // An offset equal to the length is a valid cursor position but names no character, so it gives
    // an empty rectangle.
    if (offset < 0 || offset >= m_text.size())
        return {};
    const auto layout = layoutAt(width());
    const QTextLine line = layout->lineForTextPosition(offset);
    if (!line.isValid())
        return {};
    // In right-to-left text the next offset lies to the left, so the two edges can come in either
    // order and are sorted below.
    const qreal left = line.cursorToX(offset);
    const qreal right = line.cursorToX(offset + 1);
    // The rectangle spans the whole line box, not just the glyphs: with 19-pixel lines, line index
    // 2 runs from 38 to 57.
    const int top = static_cast<int>(line.lineNumber()) * m_look.linePx();
    return QRectF(QPointF(qMin(left, right), top),
                  QPointF(qMax(left, right), top + m_look.linePx()))
        .toAlignedRect();
}

QString OrvyText::selectedText() const
{
    // A backward drag leaves the anchor after the cursor: anchor 8 and cursor 3 give the five
    // characters from offset 3.
    const int from = qMin(m_anchor, m_cursor);
    return m_text.mid(from, qAbs(m_cursor - m_anchor));
}

void OrvyText::selectAll()
{
    if (!m_selectable)
        return;
    m_anchor = 0;
    m_cursor = static_cast<int>(m_text.size());
    update();
}

void OrvyText::copy() const
{
    const QString selected = selectedText();
    // An empty selection leaves the clipboard as it is instead of clearing it.
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected);
}

int OrvyText::naturalWidth() const
{
    // Rounded up, so that a widget of exactly this width is not a fraction of a pixel short of its
    // text.
    return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text)));
}

std::unique_ptr<QTextLayout> OrvyText::layoutAt(int width) const
{
    // A paragraph keeps the lines it was written in (a teacher's note): the
    // layout breaks only at a line separator, which has the same length, so
    // every offset into the text stays where it was.
    QString laidOut = m_text;
    if (m_mode == Mode::Wrap)
        laidOut.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    auto layout = std::make_unique<QTextLayout>(laidOut, font());
    QTextOption option(m_alignment);
    option.setWrapMode(m_mode == Mode::Wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                            : QTextOption::NoWrap);
    layout->setTextOption(option);
    const int linePx = m_look.linePx();
    const QFontMetricsF metrics(font());
    // Glyphs sit in the middle of each line box: half the extra leading above,
    // half below.
    const qreal glyphTop = (linePx - (metrics.ascent() + metrics.descent())) / 2.0;
    layout->beginLayout();
    int index = 0;
    // An invalid line means the text is used up. Each line needs its width before the next is
    // created, because that width decides where the next one starts.
    for (QTextLine line = layout->createLine(); line.isValid();
         line = layout->createLine(), ++index) {
        // Unwrapped text gets the widget's width or its natural width plus one, whichever is
        // larger: alignment has room in a wide widget, and a narrow one does not constrain the
        // line.
        line.setLineWidth(m_mode == Mode::Wrap ? qMax(1, width) : qMax(width, naturalWidth() + 1));
        // Places the line by its baseline. A line with a taller fallback face has a larger ascent
        // and starts higher by the difference, so baselines stay exactly linePx apart. With
        // 19-pixel lines and a font 15 high, glyphTop is 2.
        line.setPosition(QPointF(0, index * linePx + glyphTop + metrics.ascent() - line.ascent()));
    }
    layout->endLayout();
    return layout;
}

int OrvyText::lineCount(int width) const
{
    // Answered without a layout; empty text still takes one line box, so a label filled in later
    // keeps its height.
    if (m_mode != Mode::Wrap || m_text.isEmpty())
        return 1;
    return qMax(1, layoutAt(width)->lineCount());
}

QSize OrvyText::sizeHint() const
{
    const int natural = naturalWidth();
    if (m_mode == Mode::Wrap) {
        // A paragraph asks for a comfortable measure and lets the layout decide.
        const int width = qMin(natural, 360);
        // A text 200 wide asks for 200; one 900 wide asks for 360 and the height its lines need
        // there.
        return { width, heightForWidth(width) };
    }
    return { natural, m_look.linePx() };
}

QSize OrvyText::minimumSizeHint() const
{
    // Single-line text cannot shorten what it shows, so it does not shrink. The other modes may go
    // to zero width but keep one line box of height.
    if (m_mode == Mode::SingleLine)
        return sizeHint();
    return { 0, m_look.linePx() };
}

bool OrvyText::hasHeightForWidth() const
{
    return m_mode == Mode::Wrap;
}

int OrvyText::heightForWidth(int width) const
{
    // Layouts ask with the width they have, not the width a paragraph with a
    // maximum width will get; measured wider, it would be cut to fewer lines.
    return lineCount(qMin(width, maximumWidth())) * m_look.linePx();
}

int OrvyText::cursorAt(const QPoint &pos) const
{
    const auto layout = layoutAt(width());
    if (layout->lineCount() == 0)
        return 0;
    // Equal line heights make the line a plain division: with 19-pixel lines, y = 40 gives index
    // 2. The clamp lets a drag above or below the text settle on the first or last line.
    const int index = qBound(0, pos.y() / m_look.linePx(), layout->lineCount() - 1);
    return layout->lineAt(index).xToCursor(pos.x());
}

void OrvyText::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(isEnabled() ? m_look.colour.resolve()
                               : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());

    if (m_mode == Mode::Elide) {
        const QFontMetricsF metrics(font());
        // The same centring as in layoutAt(); the two have to agree, or eliding text would sit at
        // a different height from single-line text.
        const qreal glyphTop = (m_look.linePx() - (metrics.ascent() + metrics.descent())) / 2.0;
        const QString shown = metrics.elidedText(m_text, Qt::ElideRight, width());
        const qreal textWidth = metrics.horizontalAdvance(shown);
        qreal x = 0;
        // In a 200-pixel widget a text 150 wide starts at 25 when centred and at 50 when
        // right-aligned; without either flag it starts at 0.
        if (m_alignment & Qt::AlignHCenter)
            x = (width() - textWidth) / 2;
        else if (m_alignment & Qt::AlignRight)
            x = width() - textWidth;
        painter.drawText(QPointF(x, glyphTop + metrics.ascent()), shown);
        return;
    }

    const auto layout = layoutAt(width());
    QList<QTextLayout::FormatRange> selections;
    if (m_selectable && m_anchor != m_cursor) {
        const OrvyTokens colours = OrvyTokens::current();
        // The selection is laid over the finished layout as a format, so highlighting never moves
        // a line break.
        QTextLayout::FormatRange range;
        range.start = qMin(m_anchor, m_cursor);
        range.length = qAbs(m_cursor - m_anchor);
        range.format.setBackground(colours.primary);
        range.format.setForeground(colours.onPrimary);
        selections << range;
    }
    layout->draw(&painter, QPointF(0, 0), selections);
}

void OrvyText::mousePressEvent(QMouseEvent *event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        // The base handler ignores the press, so it can travel on to the parent.
        QWidget::mousePressEvent(event);
        return;
    }
    // A press collapses the selection to one point; dragging then moves only the cursor and leaves
    // the anchor here.
    m_anchor = m_cursor = cursorAt(event->position().toPoint());
    update();
}

void OrvyText::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selectable || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_cursor = cursorAt(event->position().toPoint());
    update();
}

void OrvyText::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_selectable) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // A double click takes the whole text, not one word.
    selectAll();
}

void OrvyText::keyPressEvent(QKeyEvent *event)
{
    if (m_selectable && event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (m_selectable && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // Other keys go to the base class, so that shortcuts of the parents still work.
    QWidget::keyPressEvent(event);
}

void OrvyText::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_selectable) {
        QWidget::contextMenuEvent(event);
        return;
    }
    // The same two entries, with Qt's own translations, as a selectable label.
    QMenu menu(this);
    QAction *copyAction
        = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(m_anchor != m_cursor);
    connect(copyAction, &QAction::triggered, this, &OrvyText::copy);
    menu.addSeparator();
    QAction *allAction
        = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
    allAction->setShortcut(QKeySequence::SelectAll);
    connect(allAction, &QAction::triggered, this, &OrvyText::selectAll);
    // exec() returns only when the menu has closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

void OrvyText::focusOutEvent(QFocusEvent *event)
{
    // A selection stays while its context menu is open, and goes otherwise.
    if (event->reason() != Qt::PopupFocusReason && m_anchor != m_cursor) {
        m_anchor = m_cursor = 0;
        update();
    }
    QWidget::focusOutEvent(event);
}

} // namespace orvy
