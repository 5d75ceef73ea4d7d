#pragma once

#include <QWidget>

class QPushButton;

namespace orvy {

class OrvyHint;
class OrvyText;
class ShellController;

// What the content area shows while the backend cannot be reached, in plain
// words and in the language and theme the user last chose: that the service
// is not running, what to do about it, and a button that tries again. The
// technical detail (the failure's text, where the backend was looked for,
// whether a session token is at hand, how to set it up) is folded under
// "Details".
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
    QPushButton *detailsButton() const { return m_detailsToggle; }
    QWidget *details() const { return m_details; }

private:
    ShellController *m_controller;
    class OrvyText *m_title;
    OrvyHint *m_error;
    OrvyHint *m_address;
    OrvyText *m_help; // what the user can do about it
    OrvyHint *m_setupHelp; // how the backend is set up, for whoever looks after it
    QPushButton *m_retry;
    QPushButton *m_detailsToggle;
    QWidget *m_details;
};

} // namespace orvy
