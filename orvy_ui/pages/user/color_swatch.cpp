#include "pages/user/color_swatch.h"

#include "accessibility/accessible_factory.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "theme/icons/orvy_icon.h"
#include "theme/text_styles.h"

#include <QAccessibleWidget>
#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

namespace orvy {

namespace {

constexpr int kNameGap = 8;
constexpr int kNameSize = 12;
constexpr int kPriceSize = 11;
constexpr qreal kNameLine = 1.4;
constexpr qreal kPriceLine = 1.4;

int nameHeight()
{
    return qRound(kNameSize * kNameLine);
}

int priceHeight()
{
    return qRound(kPriceSize * kPriceLine);
}

// One colour of a set of which one is in force: a radio button to readers,
// checked while selected, named by the colour with the price as description.
// Qt would call a checkable button a check box, which says "on / off".
class SwatchAccessible : public QAccessibleWidget
{
public:
    explicit SwatchAccessible(ColorSwatch *swatch)
        : QAccessibleWidget(swatch, QAccessible::RadioButton)
    {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto *swatch = static_cast<const ColorSwatch *>(widget());
        if (kind == QAccessible::Name && swatch->accessibleName().isEmpty())
            return swatch->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const auto *swatch = static_cast<const ColorSwatch *>(widget());
        state.checkable = true;
        state.checked = swatch->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction() && widget()->isEnabled())
            static_cast<ColorSwatch *>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

const AccessibleRegistration kSwatchAccessible {
    ColorSwatch::staticMetaObject,
    [](QWidget *widget) { return new SwatchAccessible(static_cast<ColorSwatch *>(widget)); }
};

} // namespace

ColorSwatch::ColorSwatch(const QString &name, const QColor &colour, const QString &price,
                         QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(Kind::Preset)
    , m_colour(colour)
    , m_price(price)
{
    setText(name);
    setUp();
}

ColorSwatch::ColorSwatch(const QString &name, const QString &price, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(Kind::Custom)
    , m_price(price)
{
    setText(name);
    setUp();
}

void ColorSwatch::setUp()
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(m_price);
    setProperty("orvyFocusRadius", kRadius);
}

void ColorSwatch::setLook(const Look &look)
{
    m_look = look;
    // Only the preset draws a check, but both read as selected.
    setChecked(look.selected);
    // The lock over a preset out of reach is read with its price.
    const bool locked = m_kind == Kind::Preset && !look.affordable;
    setAccessibleDescription(
        locked ? m_price + QStringLiteral(" · ") + T(QStringLiteral("user.locked")) : m_price);
    update();
}

QColor ColorSwatch::priceColour() const
{
    return m_look.affordable ? OrvyColors::faint() : OrvyColors::danger();
}

QSize ColorSwatch::sizeHint() const
{
    return { kWidth, kSquare + kNameGap + nameHeight() + priceHeight() };
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square((width() - kSquare) / 2.0, 0, kSquare, kSquare);
    if (m_kind == Kind::Preset)
        paintPreset(painter, square);
    else
        paintCustom(painter, square);

    // The border: the accent 2.5 wide when selected, else `line` 1 wide.
    const qreal border = m_look.selected ? 2.5 : 1.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_look.selected ? OrvyColors::accent() : OrvyColors::line(), border));
    const qreal inset = border / 2;
    painter.drawRoundedRect(square.adjusted(inset, inset, -inset, -inset), kRadius - inset,
                            kRadius - inset);

    qreal y = kSquare + kNameGap;
    painter.setFont(orvyFont(kNameSize, QFont::Medium));
    painter.setPen(OrvyColors::ink());
    painter.drawText(QRectF(0, y, width(), nameHeight()), Qt::AlignCenter, text());
    y += nameHeight();
    painter.setFont(orvyFont(kPriceSize, QFont::DemiBold));
    painter.setPen(priceColour());
    painter.drawText(QRectF(0, y, width(), priceHeight()), Qt::AlignCenter, m_price);
}

void ColorSwatch::paintPreset(QPainter &painter, const QRectF &square) const
{
    QPainterPath shape;
    shape.addRoundedRect(square, kRadius, kRadius);
    painter.fillPath(shape, QColor(m_colour.rgb()));
    if (!m_look.affordable) {
        painter.fillPath(shape, QColor(0, 0, 0, qRound(255 * 0.45)));
        OrvyIcon::paint(painter, square, QStringLiteral("lock"), Qt::white, 20);
    }
    if (m_look.selected) {
        // A small white check in the lower right corner, over the veil: a
        // colour bought earlier stays in force even when another of its price
        // is out of reach now.
        const QRectF corner(square.right() - 22, square.bottom() - 22, 18, 18);
        OrvyIcon::paint(painter, corner, QStringLiteral("check"), Qt::white, 16);
    }
}

void ColorSwatch::paintCustom(QPainter &painter, const QRectF &square) const
{
    QPainterPath shape;
    shape.addRoundedRect(square, kRadius, kRadius);
    // One full turn from angle 0, the stops evenly spaced and back to the
    // start, turning clockwise on screen; Qt's conical gradient turns the
    // other way, so the stops go in from the end.
    QConicalGradient wheel(square.center(), 0);
    const QList<QRgb> stops { 0xFFFF7A7A, 0xFFFFC46B, 0xFF6BE3A2, 0xFF4FD1C5,
                              0xFF7C6CFF, 0xFFFF8FB1, 0xFFFF7A7A };
    for (qsizetype i = 0; i < stops.size(); ++i)
        wheel.setColorAt(1.0 - qreal(i) / qreal(stops.size() - 1), QColor::fromRgba(stops[i]));
    painter.fillPath(shape, wheel);
    QColor symbol(Qt::white);
    if (!m_look.affordable)
        symbol.setAlphaF(0.7f);
    OrvyIcon::paint(painter, square, QStringLiteral("colorize"), symbol, 22);
}

} // namespace orvy
