#pragma once

#include <QWidget>

namespace orvy {

class OrvyDivider;

// Two blocks that stand side by side, sharing the width in a fixed
// proportion with a gap between them, when the width is at least
// `sideBySideFrom`; below that the first stands above the second with a
// divider between them. Its height follows its width.
class SplitOrStack : public QWidget
{
    Q_OBJECT
public:
    struct Shape
    {
        int sideBySideFrom = 720;
        int firstShare = 4;
        int secondShare = 5;
        int gap = 32;
    };

    SplitOrStack(QWidget *first, QWidget *second, const Shape &shape, QWidget *parent = nullptr);

    bool isSideBySide() const { return width() >= m_shape.sideBySideFrom; }
    QWidget *first() const { return m_first; }
    QWidget *second() const { return m_second; }
    OrvyDivider *divider() const { return m_divider; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The widths of the two blocks side by side at `width`.
    QPair<int, int> splitWidths(int width) const;
    void arrange();

    QWidget *m_first;
    QWidget *m_second;
    OrvyDivider *m_divider;
    Shape m_shape;
};

} // namespace orvy
