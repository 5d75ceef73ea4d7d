#pragma once

#include "core/color_math.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

namespace orvy::OrvyTest {

// Contrast read from what a widget really painted, the way a colour picker
// on the screen would: the colour most of an area shows is what the area
// stands on, and the pixel that differs most from it is what is drawn on it.
struct PixelContrast
{
    QImage image;

    QColor at(const QPoint &p) const { return image.pixelColor(p).toRgb(); }

    QColor dominant(const QRect &area) const
    {
        QHash<QRgb, int> counts;
        const QRect inside = area & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[image.pixel(x, y) | 0xFF000000u];
        QRgb best = 0;
        int most = -1;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value() > most) {
                most = it.value();
                best = it.key();
            }
        return QColor::fromRgb(best);
    }

    QColor strongestAgainst(const QRect &area, const QColor &background) const
    {
        const QRect inside = area & image.rect();
        QColor best = background;
        double bestRatio = 1;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor c = QColor::fromRgb(image.pixel(x, y) | 0xFF000000u);
                const double r = OrvyColorMath::contrastRatio(c, background);
                if (r > bestRatio) {
                    bestRatio = r;
                    best = c;
                }
            }
        return best;
    }

    // What is drawn in `area` against what it stands on there.
    double textRatio(const QRect &area) const
    {
        const QColor background = dominant(area);
        return OrvyColorMath::contrastRatio(strongestAgainst(area, background), background);
    }
};

} // namespace orvy::OrvyTest
