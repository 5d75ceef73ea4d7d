#include "core/pages/model_cover_rules.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace orvy {

QString modelInitial(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("◎");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return end > 0 ? name.left(end) : name.left(1);
}

int coverDecodeWidth(int windowWidth, double devicePixelRatio)
{
    const double physical = double(std::max(0, windowWidth)) * std::max(devicePixelRatio, 0.0);
    return int(std::lround(std::clamp(physical, 320.0, 900.0)));
}

} // namespace orvy
