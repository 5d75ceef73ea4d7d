/*
 * Measures and paints text in line boxes of a fixed height. Size hints, heightForWidth() and
 * paintEvent() of OrvyText share the same font, wrap option and linePx(), so the height a layout
 * reserves matches the lines that get drawn; a change to one of them must reach both sides.
 * OrvySelectableText leaves layout to QLabel and just keeps the palette in step with its colour
 * token.
 */
#include "orvy_text.h"

#include "theme/text_styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

QFont OrvyTextLook::font() const
{
    return orvyFont(size, weight, letterSpacing);
}

int OrvyTextLook::linePx() const
{
    // Rounded up to whole pixels so that lines stack evenly: size 13 at 1.4 is 18.2 and gives 19.
    return static_cast<int>(std::ceil(size * lineHeight));
}

namespace {

QTextOption wrapOption(OrvyText::Mode mode, Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(mode == OrvyText::Mode::Wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                    : QTextOption::NoWrap);
    return option;
}

} // namespace

OrvyText::OrvyText(const QString &text, const OrvyTextLook &look, Mode mode, QWidget *parent)
    : QWidget(parent), m_text(text), m_look(look), m_mode(mode)
{
    setFont(m_look.font());
    // Ignored lets a layout squeeze an eliding text below its natural width. Wrapping text gets a
    // policy of its own below, with the flag that makes layouts ask heightForWidth().
    QSizePolicy policy(mode == Mode::SingleLine ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                       QSizePolicy::Fixed);
    if (mode == Mode::Wrap) {
        policy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
    }
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OrvyText::setText(const QString &text)
{
    // Setting the same text again costs no new layout or repaint, so callers may do it freely.
    if (text == m_text)
        return;
    m_text = text;
    // The size hint depends on the text, so the parent layout has to measure again. Colour and
    // alignment changes need just a repaint.
    updateGeometry();
    update();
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

int OrvyText::naturalWidth() const
{
    return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text)));
}

int OrvyText::lineCount(int width) const
{
    if (m_mode != Mode::Wrap || m_text.isEmpty())
        return 1;
    QTextLayout layout(m_text, font());
    layout.setTextOption(wrapOption(m_mode, m_alignment));
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine(), because it decides how much text
        // this line takes. At least 1 keeps a zero or negative width usable.
        line.setLineWidth(qMax(1, width));
        ++lines;
    }
    layout.endLayout();
    return qMax(1, lines);
}

QSize OrvyText::sizeHint() const
{
    const int natural = naturalWidth();
    if (m_mode == Mode::Wrap) {
        // A paragraph asks for a comfortable measure and lets the layout decide.
        const int width = qMin(natural, 360);
        // The height belongs to the width just chosen: a text 900 wide asks for 360 and the height
        // of its lines at 360.
        return {width, heightForWidth(width)};
    }
    return {natural, m_look.linePx()};
}

QSize OrvyText::minimumSizeHint() const
{
    // A single line refuses to shrink below its full text, while the other modes can go down to no
    // width because they elide or wrap.
    if (m_mode == Mode::SingleLine)
        return sizeHint();
    return {0, m_look.linePx()};
}

bool OrvyText::hasHeightForWidth() const
{
    return m_mode == Mode::Wrap;
}

int OrvyText::heightForWidth(int width) const
{
    return lineCount(width) * m_look.linePx();
}

void OrvyText::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(isEnabled() ? m_look.colour.resolve() : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    const int linePx = m_look.linePx();
    const QFontMetricsF metrics(font());
    // Glyphs sit in the middle of each line box: half the extra leading above,
    // half below.
    const qreal glyphTop = (linePx - (metrics.ascent() + metrics.descent())) / 2.0;

    if (m_mode == Mode::Elide) {
        const QString shown = metrics.elidedText(m_text, Qt::ElideRight, width());
        const qreal textWidth = metrics.horizontalAdvance(shown);
        qreal x = 0;
        if (m_alignment & Qt::AlignHCenter)
            x = (width() - textWidth) / 2;
        else if (m_alignment & Qt::AlignRight)
            x = width() - textWidth;
        // drawText() with a point expects the baseline, hence the ascent on top of glyphTop. The x
        // offset is worked out by hand because this path uses no text layout.
        painter.drawText(QPointF(x, glyphTop + metrics.ascent()), shown);
        return;
    }

    QTextLayout layout(m_text, font());
    layout.setTextOption(wrapOption(m_mode, m_alignment));
    layout.beginLayout();
    int index = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++index) {
        // An unwrapped line gets at least its own width plus one pixel, so a narrow widget clips
        // the text at its edge instead of the layout limiting it.
        line.setLineWidth(m_mode == Mode::Wrap ? width() : qMax(width(), naturalWidth() + 1));
        // Puts each baseline at the same offset in its box, even when a fallback font makes the
        // line's own ascent larger. With linePx 19, ascent 12 and descent 4, glyphTop is 1.5 and
        // the baseline 13.5; a line with ascent 15 is placed at -1.5 and still lands on 13.5.
        line.setPosition(QPointF(0, index * linePx + glyphTop + metrics.ascent() - line.ascent()));
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(0, 0));
}

OrvySelectableText::OrvySelectableText(const QString &text, const OrvyTextLook &look, QWidget *parent)
    : QLabel(parent), m_look(look)
{
    setFont(m_look.font());
    // Plain text, so markup characters in the content are shown as they are.
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMinimumHeight(m_look.linePx());
}

void OrvySelectableText::paintEvent(QPaintEvent *event)
{
    // The colour is a token read now, so a theme change reaches the label.
    const QColor colour = m_look.colour.resolve();
    // Set just when the colour differs, because changing the palette asks for another repaint;
    // doing so on each paint would keep the label repainting.
    if (palette().color(QPalette::WindowText) != colour) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, colour);
        p.setColor(QPalette::Text, colour);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}
