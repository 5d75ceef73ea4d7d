#include "widgets/components/orvy_card.h"

#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvy {

// Child widgets paint after their parent, so the card cannot clip them from
// its own paintEvent. When clipping, a see-through layer above the content
// paints what lies outside the rounded outline in the background colour and
// redraws the border on top, which reads as anti-aliased clipping.
class OrvyCard::Corners : public QWidget
{
public:
    explicit Corners(OrvyCard *card)
        : QWidget(card)
        , m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRoundedRect(outline, kRadius, kRadius);
        painter.fillPath(outside.subtracted(inside), m_card->outsideColour());
        painter.setPen(QPen(m_card->borderColour(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outline, kRadius, kRadius);
    }

private:
    OrvyCard *m_card;
};

OrvyCard::OrvyCard(QWidget *child, const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    build(child);
}

OrvyCard::OrvyCard(QLayout *content, const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    auto *holder = new QWidget;
    content->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(content);
    build(holder);
}

void OrvyCard::build(QWidget *child)
{
    m_child = child;
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    // The padding lies inside the 1-wide border.
    layout->setContentsMargins(m_options.padding + QMargins(1, 1, 1, 1));
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    if (m_options.clip) {
        m_corners = new Corners(this);
        m_corners->raise();
    }
}

QColor OrvyCard::borderColour() const
{
    return m_options.borderColor ? m_options.borderColor->resolve() : OrvyColors::line();
}

void OrvyCard::setBorderColor(const std::optional<OrvyColorRef> &colour)
{
    m_options.borderColor = colour;
    update();
    if (m_corners)
        m_corners->update();
}

void OrvyCard::setOutsideColour(const OrvyColorRef &colour)
{
    m_outside = colour;
    update();
}

void OrvyCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColour(), 1));
    painter.setBrush(OrvyColors::surface());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void OrvyCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_corners)
        m_corners->setGeometry(rect());
}

void OrvyCard::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // Content added later must stay under the corner layer.
    if (event->type() == QEvent::ChildAdded && m_corners && event->child() != m_corners)
        m_corners->raise();
}

} // namespace orvy
