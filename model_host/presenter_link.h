#pragma once

#include "common/presenter_channel.h"

#include <QLocalSocket>
#include <QObject>

class QWidget;

namespace orvy::backend {

// A model window opened for a step of a lesson: the keys of a presentation
// clicker pressed in it go back to the launcher presenting the lesson
// (common/presenter_channel.h), and the window closes when the launcher lets
// go of it. Page Down, Page Up and Escape always belong to the presenter. A
// model may use the arrows itself: Left and Right go to the presenter only
// when the page let them go (the engine hands a key the page did not take,
// with preventDefault or a default action such as scrolling, to the view's
// parent, `window`).
class PresenterLink : public QObject
{
public:
    explicit PresenterLink(QWidget *window);

    // Connects to the launcher at `address`; false when it no longer waits
    // (the teacher has moved on), and then the window is not to be shown.
    bool connectTo(const QString &address);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void send(PresenterChannel::Move move);

    QWidget *m_window;
    QLocalSocket m_socket;
};

} // namespace orvy::backend
