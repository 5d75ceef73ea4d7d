#pragma once

#include "widgets/orvy_buttons.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace orvy {

// A modal dialog drawn inside the window rather than as a separate native
// window, so it can have the theme's shape: a `surface` card of radius 16 with
// a `line` border, the title in titleLarge and the text in bodyMedium `muted`,
// actions at the bottom right, over a scrim that covers the whole window.
// Escape or a click on the scrim dismisses it (result 0) unless told not to.
// Tab stays inside the card while it is open.
class OrvyDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDismissed = 0;

    // Covers the window of `over`; closes itself, dismissed, if `over` goes.
    OrvyDialog(QWidget *over, const QString &title);
    ~OrvyDialog() override;

    // The body between the title and the actions.
    QVBoxLayout *body() const { return m_body; }
    void setText(const QString &text);
    // An action that closes the dialog with `result` when pressed.
    QPushButton *addAction(OrvyButtonRole role, const QString &text, int result);
    // A button among the actions that leaves closing to whoever handles it
    // (a PIN that is checked before the dialog may close).
    QPushButton *addButton(OrvyButtonRole role, const QString &text);
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    QWidget *card() const { return m_card; }

    void open();
    // Closes the dialog with `result`; later calls change nothing.
    void done(int result);
    bool isDone() const { return m_done; }

    // Waits for the dialog to close and gives its result.
    QCoro::Task<int> result();

    // Asks a yes-or-no question; true only when the confirm action is chosen.
    // A destructive confirmation's button wears the danger colour.
    static QCoro::Task<bool> confirm(QWidget *over, QString title, QString text, QString cancelText,
                                     QString confirmText, bool destructive = false);

Q_SIGNALS:
    void finished(int result);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void placeCard();
    // The widgets in the card that Tab visits, in order.
    QList<QWidget *> focusChain() const;

    QWidget *m_card = nullptr;
    QVBoxLayout *m_body = nullptr;
    QHBoxLayout *m_actions = nullptr;
    bool m_dismissible = true;
    bool m_done = false;
    int m_result = kDismissed;
    QPointer<QWidget> m_previousFocus;
};

} // namespace orvy
