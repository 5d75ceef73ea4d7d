#include "pages/home/preview_fallback.h"

#include "core/color_math.h"
#include "core/pages/model_cover_rules.h"
#include "core/palette.h"
#include "theme/text_styles.h"

#include <QLinearGradient>
#include <QPainter>

namespace orvy {

PreviewFallback::PreviewFallback(const QString &modelName, QWidget *parent)
    : QWidget(parent)
    , m_letter(modelInitial(modelName))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Decoration: the model's name is read from the card's title.
    setAccessibleName(QString());
}

QColor PreviewFallback::washStart()
{
    return OrvyColorMath::layOver(OrvyColors::accent(), OrvyColors::surfaceAlt(), 22);
}

// Mixes the same two colours as washStart, but with 55 in place of 22, which sets the letter off
// from the wash behind it.
QColor PreviewFallback::letterColour()
{
    return OrvyColorMath::layOver(OrvyColors::accent(), OrvyColors::surfaceAlt(), 55);
}

void PreviewFallback::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The end point follows the current size, so the wash runs from corner to corner at any shape.
    QLinearGradient wash(QPointF(0, 0), QPointF(width(), height()));
    wash.setColorAt(0, washStart());
    wash.setColorAt(1, OrvyColors::surfaceAlt());
    painter.fillRect(rect(), wash);
    painter.setPen(letterColour());
    painter.setFont(orvyFont(kLetterSize, QFont::DemiBold));
    painter.drawText(rect(), Qt::AlignCenter, m_letter);
}

} // namespace orvy
