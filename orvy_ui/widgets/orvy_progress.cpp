#include "widgets/orvy_progress.h"

#include <QProgressBar>
#include <QStyle>

namespace orvy {

void orvySetProgressHeight(QProgressBar *bar, int height)
{
    bar->setProperty("orvyHeight", QString::number(height));
    bar->style()->unpolish(bar);
    bar->style()->polish(bar);
    bar->updateGeometry();
    // Style sheet heights apply at polish; a bar already laid out is resized now.
    bar->setFixedHeight(height);
}

} // namespace orvy
