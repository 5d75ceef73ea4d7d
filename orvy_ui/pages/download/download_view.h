#pragma once

#include "core/pages/download_state.h"
#include "pages/common/page_view.h"

#include <QWidget>

class QScrollArea;

namespace orvy {

class FolderPanel;
class JobsPanel;
class ModelColumnHeader;
class NearbyPanel;
class NearbyState;
class NoticeSlot;
class OrvyMessage;
class PageScrollArea;
class RemoteModelList;
class SourceEditState;
class SourcePanel;
class StatusSwitcher;

// The download page: the model sources on the left, with what shares its
// models on this network and the folder operations (add a folder as a
// source, copy models into one) under them; on the right the models the
// selected source offers, each with its download control, and the background
// jobs at the end of the list. It owns its state, draws it and
// hands every press to it; destroying the view is the page closing. Whether
// the page is on show (the shell hides the pages it keeps) is passed on to the
// state, whose job poll idles while nobody sees it; a minimised window still
// counts as shown.
class DownloadView : public QWidget, public PageView
{
    Q_OBJECT
public:
    // `pollTimer` is for tests; the page makes a real one otherwise.
    explicit DownloadView(ShellController *controller, QWidget *parent = nullptr,
                          std::unique_ptr<OneShotTimer> pollTimer = {});
    ~DownloadView() override;

    DownloadState *state() const { return m_state; }
    SourcePanel *sourcePanel() const { return m_sources; }
    ModelColumnHeader *header() const { return m_header; }
    PageScrollArea *scrollArea() const { return m_scroll; }
    StatusSwitcher *body() const { return m_body; }
    OrvyMessage *emptyCard() const { return m_empty; }
    RemoteModelList *modelList() const { return m_models; }
    JobsPanel *jobsPanel() const { return m_jobs; }
    NearbyState *nearbyState() const { return m_nearbyState; }
    SourceEditState *editState() const { return m_editState; }
    NearbyPanel *nearbyPanel() const { return m_nearby; }
    FolderPanel *folderPanel() const { return m_folders; }
    NoticeSlot *notice() const { return m_notice; }

    void pageOpened() override;
    void pageClosed() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();
    void removeSelectedSource();
    // The record of the selected source, when the list holds it.
    std::optional<SourceInfo> selectedSource() const;

    DownloadState *m_state;
    NearbyState *m_nearbyState;
    SourceEditState *m_editState;
    QScrollArea *m_sourceScroll;
    SourcePanel *m_sources;
    ModelColumnHeader *m_header;
    PageScrollArea *m_scroll;
    OrvyMessage *m_empty;
    RemoteModelList *m_models;
    StatusSwitcher *m_body;
    JobsPanel *m_jobs;
    NearbyPanel *m_nearby;
    FolderPanel *m_folders;
    NoticeSlot *m_notice;
};

} // namespace orvy
