#pragma once

#include "pages/settings/settings_card.h"

namespace orvy {

class OrvyFieldRow;

// Backend: where the local backend answers, what it is, and whether models can
// open their window.
class BackendCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit BackendCard(SettingsState *state, QWidget *parent = nullptr);

    OrvyFieldRow *apiRow() const { return m_api; }
    OrvyFieldRow *versionRow() const { return m_version; }
    OrvyFieldRow *platformRow() const { return m_platform; }
    OrvyFieldRow *hostRow() const { return m_host; }
    void redraw() override;

private:
    OrvyFieldRow *m_api;
    OrvyFieldRow *m_version;
    OrvyFieldRow *m_platform;
    OrvyFieldRow *m_host;
};

} // namespace orvy
