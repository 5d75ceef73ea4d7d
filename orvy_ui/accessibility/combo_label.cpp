#include "accessibility/combo_label.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>

namespace orvy {

namespace {

// Never shown: it only stands beside the box for Qt's relation.
class HiddenBuddy : public QLabel
{
public:
    HiddenBuddy(QComboBox *combo, const QString &label)
        : QLabel(label)
    {
        setBuddy(combo);
        hide();
        followInto(combo);
        combo->installEventFilter(this);
        connect(combo, &QObject::destroyed, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ParentChange)
            followInto(static_cast<QComboBox *>(watched));
        return QLabel::eventFilter(watched, event);
    }

private:
    // Qt looks for the label among the box's siblings; until the box has a
    // parent, the label waits inside it.
    void followInto(QComboBox *combo)
    {
        QWidget *parent = combo->parentWidget();
        setParent(parent ? parent : combo);
        hide();
    }
};

} // namespace

void labelComboBox(QComboBox *combo, const QString &label)
{
    combo->setAccessibleName(label);
    new HiddenBuddy(combo, label);
}

} // namespace orvy
