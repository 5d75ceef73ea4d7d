#pragma once

#include "widgets/orvy_outcome.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace orvy {

// A transient notice floating at the bottom of a widget (usually a page): the
// dark chip of radius 10 with 13-size text, centred, 24 above the bottom edge.
// Showing a new one removes the one on screen at once; each hides by itself.
class OrvyToast : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 3200;

    // Shows `text` over `host`; returns the notice (owned by `host`).
    // A success or a failure carries its symbol in its colour before the
    // text, and reads as a status or an alert.
    static OrvyToast *showText(QWidget *host, const QString &text,
                               int durationMs = kDefaultDurationMs,
                               OrvyOutcome outcome = OrvyOutcome::None);
    // The notice on screen over `host`, if any.
    static OrvyToast *current(const QWidget *host);

    QString text() const { return m_text; }
    OrvyOutcome outcome() const { return m_outcome; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OrvyToast(QWidget *host, const QString &text, int durationMs, OrvyOutcome outcome);
    void place();

    QPointer<QWidget> m_host;
    QString m_text;
    OrvyOutcome m_outcome;
    QTimer m_hideTimer;
};

} // namespace orvy
