/*
 * Draws a small rounded label with an optional symbol before the text, without child widgets. The
 * constructors settle label, symbol and colour; sizeHint() measures them and paintEvent() draws
 * them from the same constants, so a change to the padding or gap reaches both. Colours are
 * fetched at paint time rather than stored.
 */
#include "widgets/components/orvy_pill.h"

#include "core/color_math.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvy {

namespace {
constexpr int kPadX = 8;
constexpr int kPadY = 3;
constexpr int kSymbolSize = 11;
constexpr int kSymbolGap = 4;
// The colour is left at its default because painting takes the foreground from the pill's colours
// instead.
const OrvyTextLook kLabelLook { 11, QFont::DemiBold, 0, 1.25, {} };
} // namespace

OrvyPill::OrvyPill(const QString &label, const OrvyColorRef &color, bool neutral,
                   const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_color(color)
    , m_neutral(neutral)
    , m_symbol(symbol)
{
    // sizeHint() measures with the widget's font and paintEvent() draws with it, so it has to be
    // set here for the two to agree.
    setFont(kLabelLook.font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

OrvyPill::OrvyPill(const QString &label, bool neutral, const QString &symbol, QWidget *parent)
    : OrvyPill(label, &OrvyColors::muted, neutral, symbol, parent)
{
}

// The delegated constructor runs first, so m_symbol and m_color already hold the empty symbol and
// the muted colour when they are passed to outcomeLook() below.
OrvyPill::OrvyPill(const QString &label, OrvyOutcome outcome, QWidget *parent)
    : OrvyPill(label, false, {}, parent)
{
    const OrvyOutcomeLook look
        = outcomeLook(outcome, { m_symbol, m_color }, OrvyOutcomeMark::Inline);
    m_symbol = look.symbol;
    m_color = look.color;
    m_outcome = outcome;
}

// A neutral pill ignores the given colour altogether; otherwise the colour itself is the
// foreground, and background and border are derived from it and the surface.
OrvyPillColours OrvyPill::colours(const QColor &color, bool neutral)
{
    if (neutral)
        return { OrvyColors::surfaceAlt(), OrvyColors::line(), OrvyColors::faint() };
    const QColor surface = OrvyColors::surface();
    return { OrvyColorMath::layOver(color, surface, 16), OrvyColorMath::layOver(color, surface, 34),
             color };
}

QSize OrvyPill::sizeHint() const
{
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(m_label);
    const int symbol = m_symbol.isEmpty() ? 0 : kSymbolSize + kSymbolGap;
    // Rounded up so a fractional text width is not cut off: with a symbol and text 40.2 wide, 16 +
    // 15 + 40.2 = 71.2 becomes 72.
    return { static_cast<int>(std::ceil(2 * kPadX + symbol + textWidth)),
             2 * kPadY + kLabelLook.linePx() };
}

void OrvyPill::paintEvent(QPaintEvent *)
{
    const OrvyPillColours c = currentColours();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(c.border, 1));
    painter.setBrush(c.background);
    // A radius of half the height turns both ends into semicircles.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    qreal x = kPadX;
    const QRectF content(0, kPadY, width(), kLabelLook.linePx());
    if (!m_symbol.isEmpty()) {
        OrvyIcon::paint(
            painter, QRectF(x, content.center().y() - kSymbolSize / 2.0, kSymbolSize, kSymbolSize),
            m_symbol, c.foreground, kSymbolSize);
        // The text starts at 23 after a symbol (8 + 11 + 4) and at 8 without one.
        x += kSymbolSize + kSymbolGap;
    }
    painter.setFont(font());
    painter.setPen(c.foreground);
    painter.drawText(QRectF(x, content.top(), width() - x, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

} // namespace orvy
