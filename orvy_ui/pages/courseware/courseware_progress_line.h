#pragma once

#include <QWidget>

namespace orvy {

// The 2-pixel load bar laid over the top edge of the web view.
class CoursewareProgressLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 2;

    explicit CoursewareProgressLine(QWidget *parent = nullptr);
    // From 0 to 1.
    void setValue(double value);
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0;
};

} // namespace orvy
