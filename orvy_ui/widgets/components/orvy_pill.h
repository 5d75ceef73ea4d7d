#pragma once

#include "theme/orvy_color_ref.h"
#include "widgets/orvy_outcome.h"

#include <QString>
#include <QWidget>

namespace orvy {

struct OrvyPillColours
{
    QColor background;
    QColor border;
    QColor foreground;
};

// A capsule label (11, semibold) with an optional symbol. Neutral pills sit on
// `surfaceAlt` with a `line` border and `faint` text; coloured ones lay their
// colour over `surface` at 16 % (background) and 34 % (border) and draw the
// label in the colour itself. Worked out at paint time, against the surface
// in force.
class OrvyPill : public QWidget
{
    Q_OBJECT
public:
    OrvyPill(const QString &label, const OrvyColorRef &color, bool neutral,
             const QString &symbol = {}, QWidget *parent = nullptr);
    // The default colour, `muted`.
    OrvyPill(const QString &label, bool neutral, const QString &symbol = {},
             QWidget *parent = nullptr);
    // A pill that reports an outcome: drawn in its colour with its inline
    // symbol (outcomeLook()), and read as a status or an alert.
    OrvyPill(const QString &label, OrvyOutcome outcome, QWidget *parent = nullptr);

    static OrvyPillColours colours(const QColor &color, bool neutral);
    OrvyPillColours currentColours() const { return colours(m_color.resolve(), m_neutral); }
    QString label() const { return m_label; }
    OrvyOutcome outcome() const { return m_outcome; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    OrvyColorRef m_color;
    bool m_neutral;
    QString m_symbol;
    OrvyOutcome m_outcome = OrvyOutcome::None;
};

} // namespace orvy
