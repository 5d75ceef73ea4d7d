/*
 * Builds the download page and wires it to three state objects: one for sources, models and jobs,
 * one for nearby sources, and one for adding, removing and exporting. Presses in the panels go to
 * a state object, and a change in any of the three comes back through redraw, which draws the
 * whole page from what they hold. The states also feed each other: sources added or removed and
 * jobs started by the other two are passed to the download state. The constructor has to build all
 * widgets and connections before it first draws and opens the states.
 */
#include "pages/download/download_view.h"

#include "core/i18n.h"
#include "core/pages/nearby_state.h"
#include "core/pages/source_edit_state.h"
#include "core/palette.h"
#include "pages/common/dialog_confirm_prompt.h"
#include "pages/common/dialog_folder_prompt.h"
#include "pages/common/notice_slot.h"
#include "pages/common/page_scroll_area.h"
#include "pages/common/status_switcher.h"
#include "pages/download/dialog_model_pick_prompt.h"
#include "pages/download/folder_panel.h"
#include "pages/download/jobs_panel.h"
#include "pages/download/model_column_header.h"
#include "pages/download/nearby_panel.h"
#include "pages/download/remote_model_list.h"
#include "pages/download/source_panel.h"
#include "widgets/components/orvy_message.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvy {

namespace {
constexpr int kPadding = PageScrollArea::kSidePadding;
constexpr int kColumnGap = 20;
} // namespace

DownloadView::DownloadView(ShellController *controller, QWidget *parent,
                           std::unique_ptr<OneShotTimer> pollTimer)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("downloadPage"));
    // The states are children of the view, so Qt deletes them with it.
    m_state = new DownloadState(controller, std::move(pollTimer), this);
    m_nearbyState = new NearbyState(controller, {}, this);
    SourceEditState::Prompts prompts;
    // The prompts are given this page as the widget to ask over; the edit state takes ownership of
    // them.
    prompts.confirm = std::make_unique<DialogConfirmPrompt>(this);
    prompts.folder = std::make_unique<DialogFolderPrompt>(this);
    prompts.models = std::make_unique<DialogModelPickPrompt>(this);
    m_editState = new SourceEditState(controller, std::move(prompts), this);

    auto *columns = new QHBoxLayout(this);
    // No margin on the right or at the bottom, so the scrolling areas reach the page's edges. The
    // missing padding is added inside each column instead, where it scrolls along with the
    // content.
    columns->setContentsMargins(kPadding, kPadding, 0, 0);
    columns->setSpacing(kColumnGap);

    // The source column scrolls by itself when there are more sources than
    // the window is tall.
    m_sourceScroll = new QScrollArea(this);
    m_sourceScroll->setFrameShape(QFrame::NoFrame);
    m_sourceScroll->setWidgetResizable(true);
    m_sourceScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area itself out of the Tab order; the controls inside it can still take the
    // focus.
    m_sourceScroll->setFocusPolicy(Qt::NoFocus);
    // Lets the background painted by the page show through.
    m_sourceScroll->viewport()->setAutoFillBackground(false);
    m_sourceScroll->setFixedWidth(SourcePanel::kWidth);
    auto *sourceHolder = new QWidget;
    sourceHolder->setAutoFillBackground(false);
    auto *sourceColumn = new QVBoxLayout(sourceHolder);
    sourceColumn->setContentsMargins(0, 0, 0, kPadding);
    m_sources = new SourcePanel;
    sourceColumn->setSpacing(16);
    sourceColumn->addWidget(m_sources);
    m_nearby = new NearbyPanel;
    sourceColumn->addWidget(m_nearby);
    m_folders = new FolderPanel;
    sourceColumn->addWidget(m_folders);
    // Takes up spare height, so the panels stay at the top when the column is shorter than the
    // window.
    sourceColumn->addStretch(1);
    m_sourceScroll->setWidget(sourceHolder);
    columns->addWidget(m_sourceScroll);

    auto *modelColumn = new QVBoxLayout;
    modelColumn->setContentsMargins(0, 0, 0, 0);
    modelColumn->setSpacing(16);
    // Made before the list, so Tab meets the header's button first.
    m_header = new ModelColumnHeader(this);
    // The model column runs to the right edge, so the header needs its own padding there to line
    // up with the list below.
    m_header->setContentsMargins(0, 0, kPadding, 0);
    modelColumn->addWidget(m_header);
    m_scroll = new PageScrollArea(this);
    // The page's own padding already stands above and to the left.
    m_scroll->column()->setContentsMargins(0, 0, kPadding, kPadding);
    QVBoxLayout *list = m_scroll->column();
    m_notice = new NoticeSlot;
    list->addWidget(m_notice);
    OrvyMessage::Content empty;
    empty.title = T(QStringLiteral("dl.empty"));
    empty.detail = T(QStringLiteral("dl.emptyHint"));
    empty.symbol = QStringLiteral("inbox");
    m_empty = new OrvyMessage(empty);
    m_models = new RemoteModelList;
    m_body = new StatusSwitcher(m_empty, m_models);
    list->addWidget(m_body);
    list->addSpacing(16);
    m_jobs = new JobsPanel;
    list->addWidget(m_jobs);
    list->addStretch(1);
    modelColumn->addWidget(m_scroll, 1);
    // The source column has a fixed width, so this one gets all the remaining width.
    columns->addLayout(modelColumn, 1);

    connect(m_sources, &SourcePanel::sourceClicked, m_state, &DownloadState::selectSource);
    connect(m_sources, &SourcePanel::refreshClicked, m_state, &DownloadState::load);
    connect(m_header, &ModelColumnHeader::refreshClicked, m_state, &DownloadState::load);
    connect(m_body, &StatusSwitcher::retryRequested, m_state, &DownloadState::load);
    connect(m_models, &RemoteModelList::downloadClicked, m_state, &DownloadState::download);
    // The list reports only a job id; the action is added here so that cancelling goes through the
    // same jobAction as the jobs panel.
    connect(m_models, &RemoteModelList::cancelClicked, m_state,
            [this](const QString &jobId) { m_state->jobAction(JobAction::Cancel, jobId); });
    connect(m_jobs, &JobsPanel::jobActionRequested, m_state, &DownloadState::jobAction);
    connect(m_jobs, &JobsPanel::clearFinishedClicked, m_state, &DownloadState::clearFinished);

    connect(m_nearby, &NearbyPanel::refreshClicked, m_nearbyState, &NearbyState::refresh);
    connect(m_nearby, &NearbyPanel::addClicked, m_nearbyState, &NearbyState::add);
    connect(m_nearby, &NearbyPanel::addAddressClicked, m_nearbyState, &NearbyState::addAddress);
    connect(m_folders, &FolderPanel::addFolderClicked, m_editState, &SourceEditState::addFolder);
    connect(m_folders, &FolderPanel::exportClicked, m_editState, &SourceEditState::exportModels);
    connect(m_header, &ModelColumnHeader::removeClicked, this, &DownloadView::removeSelectedSource);
    // A nearby source that was added has two effects: the download state is told of it, and the
    // address field is cleared. The field is cleared on this signal and not on the press, so an
    // attempt that adds nothing does not clear it here.
    connect(m_nearbyState, &NearbyState::sourceAdded, m_state, &DownloadState::showAddedSource);
    connect(m_nearbyState, &NearbyState::sourceAdded, m_nearby, &NearbyPanel::clearAddress);
    connect(m_editState, &SourceEditState::sourceAdded, m_state, &DownloadState::showAddedSource);
    connect(m_editState, &SourceEditState::sourceRemoved, m_state,
            &DownloadState::forgetRemovedSource);
    // Jobs started by the edit state are handed to the download state, which supplies the jobs
    // this page draws.
    connect(m_editState, &SourceEditState::jobsStarted, m_state, &DownloadState::followJobs);

    connect(m_state, &DownloadState::changed, this, &DownloadView::redraw);
    connect(m_nearbyState, &NearbyState::changed, this, &DownloadView::redraw);
    connect(m_editState, &SourceEditState::changed, this, &DownloadView::redraw);
    // Drawn once by hand so the page starts from the states' initial values. It uses every panel,
    // so it must come after all of them are made. The states are opened last, when their changed
    // signals are already connected and none can be missed.
    redraw();
    m_state->open();
    m_nearbyState->open();
}

DownloadView::~DownloadView() = default;

// Runs on every change of any of the three states and sets everything again, without working out
// what changed. A new piece of state shown on the page therefore needs its line here, and no
// separate update elsewhere.
void DownloadView::redraw()
{
    m_scroll->setAccessibleName(T(QStringLiteral("dl.available")));
    m_sources->setSources(m_state->sources(), m_state->selectedSourceId());
    m_header->setSubtitle(m_state->subtitle());
    m_models->setModels(m_state->models());
    // Comes after setModels, so that jobs are looked up for the models just set. The list gets a
    // lookup by model id, not the jobs themselves.
    m_models->showJobs([this](const QString &modelId) { return m_state->activeJobFor(modelId); });
    m_body->setBody(m_state->body(), m_state->error().value_or(QString()));
    m_jobs->setJobs(m_state->jobs());
    m_nearby->draw(*m_nearbyState, m_state->sources());
    m_folders->setBusy(m_editState->busy());
    // The remove button needs both a selected source that is still in the list and one that the
    // edit state counts as removable.
    m_header->setRemovable(selectedSource() && SourceEditState::isRemovable(*selectedSource()));
    m_notice->setNotice(m_editState->notice());
}

// Finds the source by id in the current list on each call. The result is empty when nothing is
// selected or the selected id is not in the list; otherwise it is a copy, which stays valid if the
// list changes.
std::optional<SourceInfo> DownloadView::selectedSource() const
{
    const auto &id = m_state->selectedSourceId();
    for (const SourceInfo &source : m_state->sources()) {
        if (id && source.id == *id)
            return source;
    }
    return std::nullopt;
}

void DownloadView::removeSelectedSource()
{
    // The selection is looked up again at the time of the press; if it has gone, the press does
    // nothing.
    if (const auto source = selectedSource())
        m_editState->removeSource(*source);
}

void DownloadView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), OrvyColors::appBg());
}

// Visibility goes to the download and nearby states only; the edit state is not told. A state
// added to the page that should rest while hidden must be handled both here and in pageClosed.
void DownloadView::pageOpened()
{
    m_state->setVisible(true);
    m_nearbyState->setVisible(true);
}

void DownloadView::pageClosed()
{
    m_state->setVisible(false);
    m_nearbyState->setVisible(false);
}

} // namespace orvy
