#pragma once

#include "core/pages/download_state.h"
#include "pages/common/page_view.h"

#include <QWidget>

class QScrollArea;

namespace orvy {

class JobsPanel;
class ModelColumnHeader;
class OrvyMessage;
class PageScrollArea;
class RemoteModelList;
class SourcePanel;
class StatusSwitcher;

// The download page: the model sources on the left; on the right the models
// the selected source offers, each with its download control, and the
// background jobs at the end of the list. It owns its state, draws it and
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

    void pageOpened() override;
    void pageClosed() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();

    DownloadState *m_state;
    QScrollArea *m_sourceScroll;
    SourcePanel *m_sources;
    ModelColumnHeader *m_header;
    PageScrollArea *m_scroll;
    OrvyMessage *m_empty;
    RemoteModelList *m_models;
    StatusSwitcher *m_body;
    JobsPanel *m_jobs;
};

} // namespace orvy
