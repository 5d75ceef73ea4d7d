#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace orvy {

class OrvyWindowButton;

// The strip across the top of the window: the product name, a drag surface
// that moves the window, and the three window buttons. The host window has no
// frame of its own, so this is the only way to move, minimise or close it.
class OrvyTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit OrvyTitleBar(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    OrvyWindowButton *minimizeButton() const { return m_minimize; }
    OrvyWindowButton *maximizeButton() const { return m_maximize; }
    OrvyWindowButton *closeButton() const { return m_close; }

    static constexpr int kHeight = 38;

    // Names the buttons in the language in force, the maximise button after
    // what it will do: maximise, or restore a maximised window.
    void refreshLabels();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_title;
    OrvyWindowButton *m_minimize;
    OrvyWindowButton *m_maximize;
    OrvyWindowButton *m_close;
    // A press on the bar waits for the pointer to move before it becomes a
    // drag, so a plain click does nothing; one press gives at most one drag.
    bool m_pressed = false;
    bool m_dragStarted = false;
    QPoint m_pressPos;
    // The window whose state the maximise button names; watched for changes.
    QPointer<QWidget> m_watchedWindow;
};

} // namespace orvy
