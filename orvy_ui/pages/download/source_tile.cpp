/*
 * Draws a checkable tile for one source and leaves its check state to the owner. A click runs
 * through QAbstractButton as usual, but nextCheckState is empty, so the press is signalled and the
 * tile looks the same until setSelected is called. The source record is copied at construction and
 * then read by the size hints, the painter and the accessible interface. That interface is found
 * through a registration tied to the tile's meta-object, and it reports the same selected and down
 * states the painter draws.
 */
#include "pages/download/source_tile.h"

#include "accessibility/accessible_factory.h"
#include "core/pages/download_rules.h"
#include "core/palette.h"
#include "keyboard/focus_ring.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace orvy {

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 9;
constexpr int kMark = 16;
constexpr int kMarkGap = 10;
constexpr int kLineGap = 1;
constexpr int kPillGap = 8;
constexpr qreal kRadius = 10;

// Both looks feed sizeHint as well as paintEvent, so the height asked for and the lines drawn come
// from the same numbers.
const OrvyTextLook kNameLook { 13, QFont::DemiBold, 0, 1.4, &OrvyColors::ink };
const OrvyTextLook kHostLook { 12, QFont::Normal, 0, 1.4, &OrvyColors::faint };

// A radio button that knows whether it is the selected source, and is
// pressed like any button.
class SourceTileAccessible : public QAccessibleWidget
{
public:
    explicit SourceTileAccessible(SourceTile *tile)
        : QAccessibleWidget(tile, QAccessible::RadioButton)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return tile()->source().name;
        case QAccessible::Description: {
            const SourceInfo &source = tile()->source();
            // Host and signature are joined as "host. signature". With no host the signature
            // stands alone, so the description does not open with a stray full stop. A source
            // without signature text falls through to its host, which may be empty.
            if (const auto signature = sourceSignatureText(source))
                return source.host.isEmpty()
                    ? signature->spoken
                    : source.host + QStringLiteral(". ") + signature->spoken;
            return source.host;
        }
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = tile()->isSelected();
        state.pressed = tile()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action is offered only while the tile is enabled, and doAction tests this
        // again because a client may act on a list it read earlier.
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && widget()->isEnabled()) {
            // Takes the same route as a pointer press, so it emits the click and leaves the
            // selection alone.
            tile()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    // The cast holds because the constructor accepts nothing but a SourceTile.
    SourceTile *tile() const { return static_cast<SourceTile *>(widget()); }
};

const AccessibleRegistration kAccessible { SourceTile::staticMetaObject, [](QWidget *widget) {
                                              return new SourceTileAccessible(
                                                  static_cast<SourceTile *>(widget));
                                          } };

} // namespace

SourceTile::SourceTile(const SourceInfo &source, QWidget *parent)
    : QAbstractButton(parent)
    , m_source(source)
{
    // Without this setChecked has no effect, and setSelected would do nothing.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setProperty(FocusRing::kRadiusProperty, kRadius);
    // The text is what the shell's tests and the tooltip read; the tile paints
    // its own, cut to fit.
    setText(QString(source.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The tooltip keeps the uncut texts, since the painter may shorten them. A missing host or
    // signature adds no blank line.
    QString tip
        = source.host.isEmpty() ? source.name : source.name + QLatin1Char('\n') + source.host;
    if (const auto signature = sourceSignatureText(source))
        tip += QLatin1Char('\n') + signature->shown;
    setToolTip(tip);
    // The label is the same in both languages.
    if (!source.enabled)
        m_off = new OrvyPill(QStringLiteral("off"), true, QString(), this);
}

// Repeating the current value returns early, with no repaint and no accessibility event.
void SourceTile::setSelected(bool selected)
{
    if (selected == isChecked())
        return;
    setChecked(selected);
    // The flags in this event name what changed, not the new value, so checked is set to true on
    // deselection too. The value itself comes from state().
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

QSize SourceTile::sizeHint() const
{
    int lines = kNameLook.linePx() + kLineGap + kHostLook.linePx();
    if (m_source.isSigned)
        lines += kLineGap + kHostLook.linePx();
    return { 200, 2 * kPadY + lines };
}

QSize SourceTile::minimumSizeHint() const
{
    // The width is 24 + 16 + 10 + 40 = 90 pixels, which leaves 40 for the text when there is no
    // pill.
    return { 2 * kPadX + kMark + kMarkGap + 40, sizeHint().height() };
}

// The base version would toggle the tile on a click, before the clicked signal goes out.
void SourceTile::nextCheckState()
{
    // A press only asks; the page's state decides which tile is selected.
}

void SourceTile::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void SourceTile::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void SourceTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // No layout holds the pill, so each resize places it by hand: kPadX from the right edge and
    // centred in the height. textRect keeps that same strip free of text.
    if (m_off) {
        const QSize pill = m_off->sizeHint();
        m_off->setGeometry(width() - kPadX - pill.width(), (height() - pill.height()) / 2,
                           pill.width(), pill.height());
    }
}

// At a width of 200 with no pill, left is 38 and right is 188, giving 150 pixels. A pill 40 wide
// takes 48 with its gap and leaves 102. On a very narrow tile the width stops at 0 rather than
// going negative.
QRect SourceTile::textRect() const
{
    const int left = kPadX + kMark + kMarkGap;
    int right = width() - kPadX;
    if (m_off)
        right -= m_off->sizeHint().width() + kPillGap;
    return QRect(left, kPadY, qMax(0, right - left), height() - 2 * kPadY);
}

void SourceTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected();
    // The half-pixel inset puts the 1-pixel border on pixel centres, so antialiasing does not
    // smear it over two rows and none of it falls outside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected) {
        QColor border = OrvyColors::accent();
        border.setAlphaF(0.45);
        p.setPen(QPen(border, 1));
        p.setBrush(OrvyColors::accentSoft());
        p.drawRoundedRect(box, kRadius, kRadius);
    } else if (m_hovered || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(OrvyColors::surfaceHover());
        p.drawRoundedRect(box, kRadius, kRadius);
    }

    // The radio mark: a ring, filled with a dot when selected.
    const QRectF mark(kPadX, (height() - kMark) / 2.0, kMark, kMark);
    const QColor markColour = selected ? OrvyColors::accent() : OrvyColors::faint();
    p.setPen(QPen(markColour, 1.5));
    p.setBrush(Qt::NoBrush);
    // Inset by 1, the ring has a radius of 7. Half of the 1.5 pen brings it to 7.75, still inside
    // the 16-pixel mark.
    p.drawEllipse(mark.adjusted(1, 1, -1, -1));
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(markColour);
        p.drawEllipse(mark.center(), 4, 4);
    }

    const QRect text = textRect();
    const QFont nameFont = kNameLook.font();
    const QFont hostFont = kHostLook.font();
    const int nameLine = kNameLook.linePx();
    const int hostLine = kHostLook.linePx();
    const auto signature = sourceSignatureText(m_source);
    const int linesHeight = nameLine + kLineGap + hostLine + (signature ? kLineGap + hostLine : 0);
    // The lines are centred as a block in the full height. Only the left edge and the width of
    // textRect are used below.
    const int top = (height() - linesHeight) / 2;
    p.setFont(nameFont);
    p.setPen(selected ? OrvyColors::accent() : OrvyColors::ink());
    p.drawText(QRect(text.left(), top, text.width(), nameLine), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(m_source.name, Qt::ElideRight, text.width()));
    p.setFont(hostFont);
    p.setPen(OrvyColors::faint());
    p.drawText(QRect(text.left(), top + nameLine + kLineGap, text.width(), hostLine),
               Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(hostFont).elidedText(m_source.host, Qt::ElideRight, text.width()));
    if (signature) {
        // Said in words, so it reads the same to everyone and to a screen reader.
        p.drawText(
            QRect(text.left(), top + nameLine + hostLine + 2 * kLineGap, text.width(), hostLine),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(hostFont).elidedText(signature->shown, Qt::ElideRight, text.width()));
    }
}

} // namespace orvy
