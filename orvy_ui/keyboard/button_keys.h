#pragma once

#include <QObject>

namespace orvy {

// Enter and Return press the focused button, as Space does. Qt's push buttons
// answer Enter only inside a QDialog; ours live in pages and in-window dialogs.
class ButtonKeys : public QObject
{
    Q_OBJECT
public:
    // The one instance of the application, made on first use.
    static ButtonKeys &instance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ButtonKeys();
};

} // namespace orvy
