#pragma once

#include "core/pages/settings_state.h"

#include <QComboBox>

namespace orvy {

// The drop-down list of interface languages. Only a pick by the user is
// reported; showing the stored choice is silent. Like the sliders, the wheel
// changes it only while it holds the focus, so scrolling the page past it
// never switches the language.
class LanguageList : public QComboBox
{
    Q_OBJECT
public:
    explicit LanguageList(QWidget *parent = nullptr);

    // Fills the list (only when the entries changed) and selects `selected`.
    void showChoices(const QList<SettingsState::LanguageChoice> &choices, int selected);

Q_SIGNALS:
    // The value of the entry the user picked.
    void picked(const QString &value);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QList<SettingsState::LanguageChoice> m_choices;
};

} // namespace orvy
