#pragma once

#include <QWidget>

class QPushButton;

namespace orvy {

// What the library shows with no models: an explore symbol, the heading, the
// hint about where models live and the button that leads to the downloads.
class EmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyState(QWidget *parent = nullptr);

    QPushButton *actionButton() const { return m_action; }

Q_SIGNALS:
    void actionClicked();

private:
    QPushButton *m_action;
};

} // namespace orvy
