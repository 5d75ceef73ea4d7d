#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAbstractScrollArea;
class QWidget;

namespace orvy {

// Pull-to-refresh on a scroll area: dragging down past the top (mouse or
// touch) or wheeling up while already at the top, by more than the threshold,
// starts a refresh. A round indicator (accent on `surface`) follows the pull
// and spins until the refresh ends. The refresh is the handler's task, awaited
// here; without a handler, refreshRequested is emitted and finish() ends it.
class OrvyPullToRefresh : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<void>()>;

    static constexpr int kThreshold = 72;

    explicit OrvyPullToRefresh(QAbstractScrollArea *area, Handler handler = {});
    ~OrvyPullToRefresh() override;

    bool isRefreshing() const { return m_refreshing; }
    // How far the current pull has gone, 0 when idle.
    qreal pullDistance() const { return m_pull; }
    QWidget *indicator() const;

public Q_SLOTS:
    // Starts a refresh as if the user had pulled (no-op while one runs).
    void trigger();
    // Ends a refresh started without a handler.
    void finish();

Q_SIGNALS:
    void refreshRequested();
    void refreshFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Indicator;
    QCoro::Task<void> runHandler();
    bool atTop() const;
    void setPull(qreal distance);
    void release();
    // The scroll area, while it is still whole: null once its destructor has
    // begun (~QWidget still sends events through our filter then).
    QAbstractScrollArea *area() const;

    QPointer<QWidget> m_area; // a QAbstractScrollArea when set; see area()
    Handler m_handler;
    Indicator *m_indicator = nullptr;
    bool m_refreshing = false;
    bool m_dragging = false;
    qreal m_dragStartY = 0;
    qreal m_pull = 0;
    // Wheel pulls come in notches; the pull lapses when the wheel rests.
    QTimer m_wheelRest;
};

} // namespace orvy
