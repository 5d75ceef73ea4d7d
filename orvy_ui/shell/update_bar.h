#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace orvy {

class OrvyText;
class ShellController;

// The strip under the content once an update check has run: what the check
// says, its error and the launcher's notice, a progress bar while it runs,
// and the button that starts another check.
class ShellUpdateBar : public QWidget
{
    Q_OBJECT
public:
    explicit ShellUpdateBar(ShellController *controller, QWidget *parent = nullptr);

    void refresh();

    OrvyText *messageLine() const { return m_message; }
    OrvyText *errorLine() const { return m_error; }
    OrvyText *noticeLine() const { return m_notice; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *checkButton() const { return m_check; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ShellController *m_controller;
    OrvyText *m_message;
    OrvyText *m_error;
    OrvyText *m_notice;
    QWidget *m_progressGap;
    QProgressBar *m_progress;
    QPushButton *m_check;
};

} // namespace orvy
