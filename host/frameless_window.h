#pragma once

#include <QObject>
#include <QWidget>

class QWindow;

namespace orvy {

// The one window of the program: no system frame (the interface draws its own
// title bar), but edges and corners that resize it, as users expect.
class OrvyFramelessWindow : public QWidget
{
    Q_OBJECT
public:
    explicit OrvyFramelessWindow(QWidget *parent = nullptr);
    ~OrvyFramelessWindow() override;

    // How far in from the border a press starts a resize.
    static constexpr int kResizeMargin = 6;

    // The edges a point (in window coordinates) of a window of `size` lies on.
    static Qt::Edges edgesAt(const QPoint &pos, const QSize &size, int margin = kResizeMargin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showResizeCursor(Qt::Edges edges);

    bool m_cursorOverridden = false;
};

} // namespace orvy
