#pragma once

#include "widgets/components/orvy_card.h"

#include <QString>

class QVBoxLayout;

namespace orvy {

class OrvySectionTitle;
class SettingsState;

// One card of the settings page: its section title, then its lines 12 apart.
// Each card wires its controls to the page's state and redraws from it.
class SettingsCard : public OrvyCard
{
    Q_OBJECT
public:
    SettingsCard(SettingsState *state, const QString &title, QWidget *parent = nullptr);

    OrvySectionTitle *sectionTitle() const { return m_title; }
    // Draws the state; only called once the page has a record.
    virtual void redraw() = 0;

protected:
    QVBoxLayout *lines() const { return m_lines; }
    SettingsState *state() const { return m_state; }

private:
    SettingsState *m_state;
    QVBoxLayout *m_lines;
    OrvySectionTitle *m_title;
};

} // namespace orvy
