#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace orvy {

class ShellController;

// For the start-up benchmark only (ORVY_STARTUP_TOUR): once the home page is
// drawn, shows every page in turn, `rounds` times, each drawn before the next,
// then the home page again, and marks the tour's end. The benchmark reads the
// memory and the idle wake-ups of the program with every page built.
class StartupTour : public QObject
{
    Q_OBJECT
public:
    StartupTour(ShellController *controller, QWidget *window, int rounds,
                QObject *parent = nullptr);

private:
    void step();

    ShellController *m_controller;
    QPointer<QWidget> m_window;
    int m_step = 0;
    int m_steps;
    int m_pageCount;
};

} // namespace orvy
