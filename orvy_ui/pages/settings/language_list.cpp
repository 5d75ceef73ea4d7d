/*
 * Fills and selects without emitting signals, and turns a user's pick into the value stored with
 * that entry.
 */
#include "pages/settings/language_list.h"

#include <QSignalBlocker>
#include <QWheelEvent>

namespace orvy {

LanguageList::LanguageList(QWidget *parent)
    : QComboBox(parent)
{
    // StrongFocus leaves out focus by wheel, which a combo box accepts by default and which would
    // let a wheel turn get past the hasFocus() check in wheelEvent().
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this,
            [this](int index) { Q_EMIT picked(itemData(index).toString()); });
}

void LanguageList::showChoices(const QList<SettingsState::LanguageChoice> &choices, int selected)
{
    const QSignalBlocker quiet(this);
    if (choices != m_choices) {
        m_choices = choices;
        clear();
        for (const auto &choice : choices)
            addItem(choice.text, choice.value);
    }
    // Needed after a refill too, since clear() drops the selection.
    setCurrentIndex(selected);
}

void LanguageList::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore(); // on to the page, which scrolls
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace orvy
