#pragma once

#include <QWidget>

class QPushButton;

namespace orvy {

class OrvyHint;
class ShellController;

// What the content area shows while the backend cannot be reached: the
// failure's text, where the backend was looked for and whether a session
// token is at hand, what the user can do about it, and a button that tries
// again.
class ShellBackendDown : public QWidget
{
    Q_OBJECT
public:
    explicit ShellBackendDown(ShellController *controller, QWidget *parent = nullptr);

    void refresh();

    QString errorText() const;
    QString addressText() const;
    QString helpText() const;
    QPushButton *retryButton() const { return m_retry; }

private:
    ShellController *m_controller;
    class OrvyText *m_title;
    OrvyHint *m_error;
    OrvyHint *m_address;
    OrvyHint *m_help; // what the user can do about it
    QPushButton *m_retry;
};

} // namespace orvy
