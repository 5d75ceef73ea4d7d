/*
 * Loads the installed models from the backend and carries out what the page offers on them, from
 * starting one to deleting it. open() has to run first, since it connects the controller's signal
 * and starts the first load; later a new models revision or a differing library revision leads
 * back to load(). Overlapping loads are told apart by tickets. Starts go through startModel(),
 * which remembers the id and the screen so that takeNextStep() can repeat the start or reinstall
 * that model.
 */
#include "core/pages/home_state.h"

#include "core/i18n.h"
#include "core/presentation_screen.h"

namespace orvy {

namespace {

// A start's outcome with what the page may offer when it failed.
struct StartOutcome
{
    // Set on success only; without it `failure` and `next` apply.
    std::optional<ActionResult> result;
    QString failure;
    NextStep next = NextStep::None;
};

// Catches the failure here, where the exception itself is at hand: nextStepAfterLaunch() needs it,
// while a failure handler given to run() gets only the text.
QCoro::Task<StartOutcome> startOutcome(QCoro::Task<ActionResult> request)
{
    StartOutcome outcome;
    try {
        outcome.result = co_await request;
    } catch (...) {
        outcome.failure = failureText(std::current_exception());
        outcome.next = nextStepAfterLaunch(std::current_exception());
    }
    co_return outcome;
}

} // namespace

HomeState::HomeState(ShellController *controller, std::unique_ptr<ConfirmPrompt> prompt,
                     QObject *parent)
    : PageState(controller, parent)
    , m_prompt(std::move(prompt))
{
}

HomeState::~HomeState() = default;

PageBody HomeState::body() const
{
    // Tested first, so a reload hides the previous list, although m_models keeps the old models
    // until the new ones arrive.
    if (loading())
        return PageBody::Loading;
    if (m_error)
        return PageBody::Error;
    if (m_models.isEmpty())
        return PageBody::Empty;
    return PageBody::Content;
}

int HomeState::enabledSourceCount() const
{
    const auto &settings = controller()->settings();
    if (!settings)
        return 0;
    int count = 0;
    for (const SourceInfo &source : settings->sources) {
        if (source.enabled)
            ++count;
    }
    return count;
}

int HomeState::memoryBudgetMb() const
{
    const auto &settings = controller()->settings();
    return settings ? settings->memoryBudgetMb : 0;
}

QString HomeState::coverUrl(const ModelInfo &model) const
{
    return api().previewUrl(model);
}

void HomeState::open()
{
    connect(controller(), &ShellController::changed, this, &HomeState::onControllerChanged);
    // Taken as seen before the load, so a later changed() that leaves the revision alone does not
    // read the list a second time.
    m_seenRevision = controller()->modelsRevision();
    load();
}

void HomeState::pageShown()
{
    checkLibrary();
}

QCoro::Task<> HomeState::load()
{
    const ReadTracker::Ticket ticket = m_loads.begin();
    m_error.reset();
    Q_EMIT changed();

    // Read before the list: a change between the two reads then makes the
    // list newer than its revision, never older, and costs one more load.
    // Without it the load goes on, and the next check loads once more.
    auto revisionWait = run(attempt(api().libraryRevision()));
    const auto revision = co_await revisionWait;
    // A failed read comes back as a result with an empty value, so no result at all means the page
    // has closed.
    if (!revision)
        co_return;
    // Only the newest load's outcome is shown, and only its end stops the
    // spinner; an older one that ends later is older news.
    auto failed = [this, ticket](const QString &failure) {
        if (m_loads.end(ticket)) {
            m_error = failure;
            Q_EMIT changed();
        }
    };
    auto modelsWait = run(api().models(), failed);
    auto models = co_await modelsWait;
    // On failure `failed` has already ended the ticket. On success it is ended here, and a load
    // overtaken by a newer one leaves the list and its revision alone.
    if (!models || !m_loads.end(ticket))
        co_return;
    m_models = std::move(*models);
    m_shownLibraryRevision = revision->value;
    m_error.reset();
    Q_EMIT changed();
}

QCoro::Task<> HomeState::checkLibrary()
{
    // A load on its way brings the newest list anyway.
    if (loading())
        co_return;
    auto libraryRevisionWait = run(api().libraryRevision());
    auto revision = co_await libraryRevisionWait;
    // loading() is asked again because a load may have begun during the read. With revision 7
    // shown, a 7 ends here and an 8 reloads; with none shown yet, whatever number was read
    // reloads.
    if (!revision || loading() || revision == m_shownLibraryRevision)
        co_return;
    auto reload = load();
    co_await reload;
}

QCoro::Task<> HomeState::launch(QString id)
{
    auto starting = startModel(id, std::nullopt);
    co_await starting;
}

QCoro::Task<> HomeState::present(QString id, QString windowScreen)
{
    auto starting = startModel(id, PresentationScreen::chooseNow(windowScreen));
    co_await starting;
}

QCoro::Task<> HomeState::startModel(QString id, std::optional<QString> presentOn)
{
    // Kept before the request goes out, because the button beside a failed start acts on this id,
    // and a retry uses the same screen instead of choosing anew.
    m_startedId = id;
    m_startedOn = presentOn;
    // Cleared first, so a second launch visibly replaces the first notice.
    setNotice(std::nullopt);
    auto startWait = run(startOutcome(api().launchModel(id, presentOn)));
    const auto outcome = co_await startWait;
    if (!outcome)
        co_return;
    if (outcome->result)
        setNotice(outcome->result->message);
    else
        setFailureNotice(outcome->failure, outcome->next);
}

QCoro::Task<> HomeState::takeNextStep()
{
    switch (noticeNextStep()) {
    case NextStep::Retry: {
        auto starting = startModel(m_startedId, m_startedOn);
        co_await starting;
        break;
    }
    case NextStep::Reinstall: {
        auto reinstalling = reinstall(m_startedId);
        co_await reinstalling;
        break;
    }
    case NextStep::OpenDownloadPage:
        goToDownload();
        break;
    case NextStep::None:
        break;
    }
}

// Goes through the sources in the order the backend lists them, one read at a time, up to the
// first that offers the id: with the first disabled and the second unreadable, the third is used.
QCoro::Task<> HomeState::reinstall(QString id)
{
    const auto model = findModel(id);
    const QString name = model ? model->name : id;
    auto sourcesWait = runWithNotice(api().sources());
    const auto sources = co_await sourcesWait;
    if (!sources)
        co_return;
    for (const SourceInfo &source : *sources) {
        if (!source.enabled)
            continue;
        // A source that cannot be read now is passed over.
        auto indexWait = run(attempt(api().remoteModels(source.id)));
        const auto index = co_await indexWait;
        if (!index)
            co_return;
        if (!index->value)
            continue;
        for (const RemoteModelInfo &offered : index->value->models) {
            if (offered.id != id)
                continue;
            auto downloadWait = runWithNotice(api().startDownload(source.id, id));
            if (co_await downloadWait)
                setNotice(T(QStringLiteral("notice.reinstalling"), { name }));
            // Ends the search whether or not the download could be started; after a refusal the
            // remaining sources are not tried.
            co_return;
        }
    }
    setFailureNotice(T(QStringLiteral("notice.notInSource"), { name }), NextStep::OpenDownloadPage);
}

QCoro::Task<> HomeState::launchFirst()
{
    if (m_models.isEmpty())
        co_return;
    auto launching = launch(m_models.first().id);
    co_await launching;
}

QCoro::Task<> HomeState::openFolder(QString id)
{
    // A card only exists for a listed model; an id gone meanwhile has no card.
    const auto model = findModel(id);
    if (!model)
        co_return;
    auto openFolderWait = runWithNotice(api().openFolder(model->directory));
    co_await openFolderWait;
}

QCoro::Task<> HomeState::deleteModel(QString id)
{
    // A copy, so the name and id asked about stay the same even if the list is reloaded while the
    // prompt is open.
    const auto model = findModel(id);
    if (!model || !m_prompt)
        co_return;
    ConfirmPrompt::Question question;
    question.title = T(QStringLiteral("common.confirmTitle"));
    question.text = T(QStringLiteral("home.deleteConfirm"), { model->name });
    question.cancelText = T(QStringLiteral("common.cancel"));
    question.confirmText = T(QStringLiteral("common.delete"));
    question.destructive = true;
    auto askingWait = run(m_prompt->ask(question));
    const auto confirmed = co_await askingWait;
    // The outer optional is empty when the page closed during the question; the inner value is
    // false when the user declined.
    if (!confirmed || !*confirmed)
        co_return;
    auto deleteModelWait = runWithNotice(api().deleteModel(model->id));
    if (!co_await deleteModelWait)
        co_return;
    // No success message: the model simply disappears with the reload.
    auto reload = load();
    co_await reload;
}

QCoro::Task<> HomeState::onControllerChanged()
{
    const int revision = controller()->modelsRevision();
    if (revision == m_seenRevision)
        co_return;
    // Noted before the load, so another signal with the same revision does not start a second one.
    m_seenRevision = revision;
    auto reload = load();
    co_await reload;
}

void HomeState::goToDownload()
{
    controller()->goTo(kDownloadPage);
}

void HomeState::goToSettings()
{
    controller()->goTo(kSettingsPage);
}

std::optional<ModelInfo> HomeState::findModel(const QString &id) const
{
    for (const ModelInfo &model : m_models) {
        if (model.id == id)
            return model;
    }
    return std::nullopt;
}

} // namespace orvy
