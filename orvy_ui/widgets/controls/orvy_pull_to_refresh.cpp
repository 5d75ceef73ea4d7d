/*
 * Turns mouse drags and wheel turns at the top of a scroll area into a pull distance, and a long
 * enough pull into one refresh. The event filter on the viewport feeds setPull(), which moves the
 * badge; release() then compares the distance with the threshold and either drops the pull or
 * calls trigger(). From there runHandler() awaits the handler and ends in finish(), or, with no
 * handler, the owner calls finish(). m_refreshing separates the two phases: while it is set the
 * gestures are ignored and the badge belongs to the spinner.
 */
#include "widgets/controls/orvy_pull_to_refresh.h"

#include "core/while_alive.h"
#include "widgets/controls/orvy_spinner.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace orvy {

// The round badge under the top edge: shows how far the pull has gone, then
// spins while refreshing.
class OrvyPullToRefresh::Indicator : public QWidget
{
public:
    static constexpr int kSize = 36;

    explicit Indicator(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(kSize, kSize);
        // Mouse events pass through the badge, so a drag that meets it still reaches the viewport
        // and its filter.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        m_tick.setInterval(16);
        connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        m_clock.start();
        hide();
    }

    // The tick runs only while spinning, because only then does the picture change with time; a
    // badge that follows a pull is repainted by the update() here. The clock is never restarted,
    // so a new spin starts at whatever phase it has reached.
    void setProgress(qreal progress, bool spinning)
    {
        m_progress = progress;
        m_spinning = spinning;
        if (spinning && !m_tick.isActive())
            m_tick.start();
        if (!spinning)
            m_tick.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(OrvyColors::line(), 1));
        painter.setBrush(OrvyColors::surface());
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const QRectF arc = QRectF(rect()).adjusted(9, 9, -9, -9);
        if (m_spinning) {
            OrvySpinner::paintArc(painter, arc, 2.5, OrvyColors::accent(), m_clock.elapsed());
            return;
        }
        QPen pen(OrvyColors::accent(), 2.5, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: 90 *
        // 16 is the top and a negative span runs clockwise. A pull of 36 gives progress 0.5 and an
        // arc of 150°; the bounds keep it between 15° and 300°, since a pull may exceed the
        // threshold.
        painter.drawArc(arc, 90 * 16, static_cast<int>(-qBound(0.05, m_progress, 1.0) * 300 * 16));
    }

private:
    qreal m_progress = 0;
    bool m_spinning = false;
    QTimer m_tick;
    QElapsedTimer m_clock;
};

OrvyPullToRefresh::OrvyPullToRefresh(QAbstractScrollArea *area, Handler handler)
    : QObject(area)
    , m_area(area)
    , m_handler(std::move(handler))
{
    // The badge is a child of the area, not of the viewport, so it lies above the content and the
    // area deletes it.
    m_indicator = new Indicator(area);
    area->viewport()->installEventFilter(this);
    // The viewport receives the mouse and wheel events, while the area itself is watched for the
    // resizes that re-centre the badge.
    area->installEventFilter(this);
    // A wheel has no release event, so 350 ms without another notch stands in for it.
    m_wheelRest.setSingleShot(true);
    m_wheelRest.setInterval(350);
    connect(&m_wheelRest, &QTimer::timeout, this, &OrvyPullToRefresh::release);
}

OrvyPullToRefresh::~OrvyPullToRefresh()
{
    // Once the area's destructor has begun, area() is null and viewport() can no longer be asked
    // for, so the filters are left alone.
    if (QAbstractScrollArea *scrollArea = area()) {
        scrollArea->viewport()->removeEventFilter(this);
        scrollArea->removeEventFilter(this);
    }
}

QAbstractScrollArea *OrvyPullToRefresh::area() const
{
    // qobject_cast asks the object's own metaObject(), which a widget inside
    // ~QWidget answers as a plain QWidget.
    return qobject_cast<QAbstractScrollArea *>(m_area.data());
}

QWidget *OrvyPullToRefresh::indicator() const
{
    return m_indicator;
}

// Content too short to scroll has its value at the minimum too, so it counts as being at the top.
bool OrvyPullToRefresh::atTop() const
{
    const QAbstractScrollArea *scrollArea = area();
    return scrollArea
        && scrollArea->verticalScrollBar()->value() == scrollArea->verticalScrollBar()->minimum();
}

void OrvyPullToRefresh::setPull(qreal distance)
{
    m_pull = qMax<qreal>(0, distance);
    if (m_refreshing)
        return;
    if (m_pull <= 0) {
        m_indicator->hide();
        return;
    }
    // The badge travels down with the pull, up to a little below the top.
    const int travel
        = static_cast<int>(qMin<qreal>(m_pull, kThreshold) * 0.6) - Indicator::kSize / 2;
    m_indicator->move((m_area->width() - Indicator::kSize) / 2, travel);
    m_indicator->setProgress(m_pull / kThreshold, false);
    m_indicator->show();
    m_indicator->raise();
}

void OrvyPullToRefresh::release()
{
    // Read before setPull(0), which clears the distance this decision rests on.
    const bool reached = m_pull >= kThreshold;
    m_dragging = false;
    setPull(0);
    if (reached)
        trigger();
}

void OrvyPullToRefresh::trigger()
{
    if (m_refreshing || !m_area)
        return;
    // Set before the signal goes out, so a slot that calls finish() at once finds a refresh to end
    // and a nested trigger() does nothing.
    m_refreshing = true;
    m_pull = 0;
    m_indicator->move((m_area->width() - Indicator::kSize) / 2, 16);
    m_indicator->setProgress(1, true);
    m_indicator->show();
    m_indicator->raise();
    Q_EMIT refreshRequested();
    if (m_handler)
        runHandler();
}

QCoro::Task<void> OrvyPullToRefresh::runHandler()
{
    // A failing refresh is the page's to report; the spinner ends either way.
    auto refreshing = whileAlive(this, m_handler());
    // An exception falls through to finish() just as success does. A false result leaves at once,
    // without touching a member of this object.
    try {
        if (!co_await refreshing)
            co_return;
    } catch (...) {
    }
    finish();
}

void OrvyPullToRefresh::finish()
{
    if (!m_refreshing)
        return;
    // The state is cleared before refreshFinished is emitted, so a slot may start the next refresh
    // straight away.
    m_refreshing = false;
    m_indicator->setProgress(0, false);
    m_indicator->hide();
    Q_EMIT refreshFinished();
}

// Only an upward wheel turn at the top is swallowed; other events return false and reach the
// viewport as usual, so clicks and selections keep working during a drag.
bool OrvyPullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    // The area may be half destroyed: ~QWidget sends a leave event through here.
    QAbstractScrollArea *scrollArea = area();
    if (!scrollArea)
        return false;
    if (watched == scrollArea && event->type() == QEvent::Resize && m_indicator->isVisible())
        m_indicator->move((scrollArea->width() - Indicator::kSize) / 2, m_indicator->y());
    if (watched != scrollArea->viewport() || m_refreshing)
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The top is checked at the press only: a drag that begins further down never becomes a
        // pull, even if the content reaches the top meanwhile.
        if (mouse->button() == Qt::LeftButton && atTop()) {
            m_dragging = true;
            m_dragStartY = mouse->position().y();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging && (mouse->buttons() & Qt::LeftButton)) {
            // Resistance: the content is pulled half as far as the pointer.
            setPull((mouse->position().y() - m_dragStartY) * 0.5);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging)
            release();
        break;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // A usual wheel notch has an angle delta of 120 and so adds 40: the first gives 40, the
        // second 80, which passes the threshold. Devices that report pixels are taken at their own
        // distance.
        const int dy
            = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() / 3 : wheel->pixelDelta().y();
        if (dy > 0 && atTop()) {
            setPull(m_pull + dy);
            if (m_pull >= kThreshold) {
                // Stopped so that the rest timer does not call release() a second time.
                m_wheelRest.stop();
                release();
            } else {
                m_wheelRest.start();
            }
            return true;
        }
        // Turning the wheel back drops the pull, and the event still goes on to scroll the
        // content.
        if (dy < 0 && m_pull > 0) {
            m_wheelRest.stop();
            setPull(0);
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace orvy
