#pragma once

#include "pages/settings/settings_card.h"

class QPushButton;

namespace orvy {

class OrvyFieldRow;

// Storage: where models and their data live, with opening the model folder
// and clearing the cache.
class StorageCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit StorageCard(SettingsState *state, QWidget *parent = nullptr);

    OrvyFieldRow *modelRow() const { return m_model; }
    OrvyFieldRow *dataRow() const { return m_data; }
    QPushButton *openFolderButton() const { return m_open; }
    QPushButton *clearCacheButton() const { return m_clear; }
    void redraw() override;

private:
    OrvyFieldRow *m_model;
    OrvyFieldRow *m_data;
    QPushButton *m_open;
    QPushButton *m_clear;
};

} // namespace orvy
