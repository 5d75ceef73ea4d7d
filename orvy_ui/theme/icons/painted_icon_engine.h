#pragma once

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace orvy {

// An icon that paints itself at whatever size it is asked for: a subclass
// gives paint() (and clone(), key()); every pixmap Qt wants is that painting
// on a transparent pixmap at the screen's scale.
class OrvyPaintedIconEngine : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
};

} // namespace orvy
