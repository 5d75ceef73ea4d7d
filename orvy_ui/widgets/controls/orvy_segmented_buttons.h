#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace orvy {

// A row of joined choices of which exactly one is selected, in the material
// segmented-button shape: one outline of radius 8 around equal segments, the
// selected one on the soft accent tint. Click a segment, or use Left/Right,
// Home/End from the keyboard.
class OrvySegmentedButtons : public QWidget
{
    Q_OBJECT
public:
    struct Segment
    {
        QString text;
        QString symbol; // optional
    };

    explicit OrvySegmentedButtons(const QList<Segment> &segments, int selected = 0,
                                  QWidget *parent = nullptr);

    int selected() const { return m_selected; }
    // Selects `index` without telling anyone (to show a stored value).
    void setSelected(int index);
    // Selects `index` as a click would, telling selectionChanged; screen
    // readers press segments through this.
    void choose(int index);
    int count() const { return static_cast<int>(m_segments.size()); }
    QString segmentText(int index) const;
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user picked another segment.
    void selectionChanged(int index);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Focus rings show only for focus that came from the keyboard.
    bool m_keyboardFocus = false;
    int segmentAt(const QPoint &pos) const;
    int contentWidth(int index) const;

    QList<Segment> m_segments;
    int m_selected;
    int m_hovered = -1;
    int m_pressed = -1;
};

} // namespace orvy
