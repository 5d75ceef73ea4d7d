#pragma once

#include <QWidget>

namespace orvy {

// A 1-high `line` across the available width with 16 of space above and below.
class OrvyDivider : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpace = 16;

    explicit OrvyDivider(QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 0, 2 * kSpace + 1 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvy
