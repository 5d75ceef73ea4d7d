#pragma once

#include "core/pages/settings_state.h"
#include "pages/common/page_view.h"

#include <QWidget>

namespace orvy {

class AppearanceCard;
class BackendCard;
class DownloadsCard;
class GeneralCard;
class MemoryCard;
class PageScrollArea;
class SettingsCard;
class SettingsColumns;
class SettingsHeader;
class ShareCard;
class ShareState;
class SourcesCard;
class StatusSwitcher;
class StorageCard;
class TeacherCard;
class UpdateCard;

// The settings page: a spinner until the controller holds a settings record,
// then the header and the cards. It owns its state, draws it and hands
// every change of a control to it; destroying the view is the page closing.
class SettingsView : public QWidget, public PageView
{
    Q_OBJECT
public:
    explicit SettingsView(ShellController *controller, QWidget *parent = nullptr);
    ~SettingsView() override;

    SettingsState *state() const { return m_state; }
    PageScrollArea *scrollArea() const { return m_scroll; }
    StatusSwitcher *body() const { return m_body; }
    SettingsHeader *header() const { return m_header; }
    SettingsColumns *columns() const { return m_columns; }
    GeneralCard *generalCard() const { return m_general; }
    AppearanceCard *appearanceCard() const { return m_appearance; }
    MemoryCard *memoryCard() const { return m_memory; }
    SourcesCard *sourcesCard() const { return m_sources; }
    DownloadsCard *downloadsCard() const { return m_downloads; }
    ShareCard *shareCard() const { return m_share; }
    ShareState *shareState() const { return m_shareState; }
    StorageCard *storageCard() const { return m_storage; }
    UpdateCard *updateCard() const { return m_update; }
    BackendCard *backendCard() const { return m_backend; }
    TeacherCard *teacherCard() const { return m_teacher; }
    // The cards in the order the page gives them.
    QList<SettingsCard *> cards() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();

    SettingsState *m_state;
    PageScrollArea *m_scroll;
    StatusSwitcher *m_body;
    SettingsHeader *m_header;
    SettingsColumns *m_columns;
    GeneralCard *m_general;
    AppearanceCard *m_appearance;
    MemoryCard *m_memory;
    SourcesCard *m_sources;
    DownloadsCard *m_downloads;
    ShareState *m_shareState;
    ShareCard *m_share;
    StorageCard *m_storage;
    UpdateCard *m_update;
    BackendCard *m_backend;
    TeacherCard *m_teacher;
};

} // namespace orvy
