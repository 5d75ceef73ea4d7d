#pragma once

#include "theme/orvy_color_ref.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace orvy {

// The small busy indicator: an accent arc that turns and breathes, 22×22 with
// a stroke of 2 unless told otherwise. It animates only while it is on screen,
// so spinners on hidden pages cost nothing.
class OrvySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit OrvySpinner(QWidget *parent = nullptr, int size = 22, qreal stroke = 2.0,
                         const OrvyColorRef &colour = &OrvyColors::accent);

    bool isAnimating() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return { m_size, m_size }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Paints one frame of the arc at `elapsedMs` into `box`; shared with the
    // pull-to-refresh indicator.
    static void paintArc(QPainter &painter, const QRectF &box, qreal stroke, const QColor &colour,
                         qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    qreal m_stroke;
    OrvyColorRef m_colour;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace orvy
