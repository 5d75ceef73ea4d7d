#pragma once

#include <QWidget>

namespace orvy {

// A 1-pixel rule in `line`, with room on both sides of it. Across the width
// (the default: 16 of space above and below, between blocks of a card) or
// upright (between columns); space 0 gives the bare rule.
class OrvyDivider : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpace = 16;

    explicit OrvyDivider(QWidget *parent = nullptr);
    OrvyDivider(Qt::Orientation orientation, int space, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    int m_space;
};

} // namespace orvy
