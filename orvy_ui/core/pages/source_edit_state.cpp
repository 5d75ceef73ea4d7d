/*
 * Runs the three operations on model sources: adding a folder, removing a source and exporting
 * models. Each public method claims m_busy through begin(), starts its private coroutine and wraps
 * it in finish(), which releases the flag. The coroutines ask through the prompts, call the
 * backend, and announce success by signal; a cancelled prompt ends them quietly.
 */
#include "core/pages/source_edit_state.h"

#include "core/i18n.h"

#include <QDir>
#include <QUrl>

namespace orvy {

SourceEditState::SourceEditState(ShellController *controller, Prompts prompts, QObject *parent)
    : PageState(controller, parent)
    , m_prompts(std::move(prompts))
{
}

SourceEditState::~SourceEditState() = default;

bool SourceEditState::isRemovable(const SourceInfo &source)
{
    return !source.builtIn && source.id != u"samples";
}

QCoro::Task<> SourceEditState::addFolder()
{
    // The claim comes first because a QCoro task starts running as soon as it is called. A second
    // call while one is busy gets a task that is already done.
    if (!begin())
        return nothing();
    return finish(addFolderNow());
}

QCoro::Task<> SourceEditState::removeSource(SourceInfo source)
{
    // The order matters: a source that cannot be removed must not claim m_busy, since nothing()
    // would never release it.
    if (!isRemovable(source) || !begin())
        return nothing();
    return finish(removeNow(std::move(source)));
}

QCoro::Task<> SourceEditState::exportModels()
{
    if (!begin())
        return nothing();
    return finish(exportNow());
}

bool SourceEditState::begin()
{
    if (m_busy)
        return false;
    m_busy = true;
    setNotice(std::nullopt);
    return true;
}

QCoro::Task<> SourceEditState::finish(QCoro::Task<> operation)
{
    // The operation checks for the page itself; this only needs to know
    // whether there is still a page to tell that it is over.
    auto operating = whileAlive(this, std::move(operation));
    // Without an outcome the state may be gone, so no member is touched. An operation that
    // returned early, for instance after a cancelled prompt, still arrives here and frees the
    // flag.
    if (!co_await operating)
        co_return;
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<> SourceEditState::nothing()
{
    co_return;
}

QCoro::Task<> SourceEditState::addFolderNow()
{
    auto choosing = run(m_prompts.folder->chooseFolder(T(QStringLiteral("dl.addFolderTitle"))));
    const auto folder = co_await choosing;
    // Two optionals are nested: the outer one comes from run(), the inner one is the prompt's
    // answer.
    if (!folder || !*folder)
        co_return;
    const QString path = QDir::cleanPath(**folder);
    NewSource source;
    // A root directory has no name, so its path serves instead: "/home/models" is named "models",
    // while "/" stays "/".
    source.name = QDir(path).dirName().isEmpty() ? path : QDir(path).dirName();
    source.url = QUrl::fromLocalFile(path).toString();
    auto adding = runWithNotice(api().addSource(source));
    const auto added = co_await adding;
    if (!added)
        co_return;
    Q_EMIT sourceAdded(added->id);
}

// The source is taken by value, so its id and name outlast the waits for the prompt and the
// backend.
QCoro::Task<> SourceEditState::removeNow(SourceInfo source)
{
    ConfirmPrompt::Question question;
    question.title = T(QStringLiteral("common.confirmTitle"));
    question.text = T(QStringLiteral("dl.removeSourceConfirm"), { source.name });
    question.cancelText = T(QStringLiteral("common.cancel"));
    question.confirmText = T(QStringLiteral("dl.removeSource"));
    auto asking = run(m_prompts.confirm->ask(question));
    const auto confirmed = co_await asking;
    if (!confirmed || !*confirmed)
        co_return;
    auto removing = runWithNotice(api().removeSource(source.id));
    if (!co_await removing)
        co_return;
    Q_EMIT sourceRemoved(source.id);
}

QCoro::Task<> SourceEditState::exportNow()
{
    auto reading = runWithNotice(api().models());
    const auto models = co_await reading;
    if (!models)
        co_return;
    if (models->isEmpty()) {
        setNotice(T(QStringLiteral("dl.exportNothing")));
        co_return;
    }
    ModelPickPrompt::Question question;
    question.title = T(QStringLiteral("dl.exportTitle"));
    question.text = T(QStringLiteral("dl.exportPick"));
    // Version "3" and size "40 MB" read "v3 · 40 MB".
    for (const ModelInfo &model : *models)
        question.choices.append({ model.id, model.name,
                                  QStringLiteral("v%1 · %2").arg(model.version, model.sizeText) });
    question.cancelText = T(QStringLiteral("common.cancel"));
    question.confirmText = T(QStringLiteral("dl.exportChooseFolder"));
    auto picking = run(m_prompts.models->pick(question));
    const auto picked = co_await picking;
    // Confirming with no model picked counts as cancelling, so no folder is asked for.
    if (!picked || !*picked || (*picked)->isEmpty())
        co_return;
    auto choosing = run(m_prompts.folder->chooseFolder(T(QStringLiteral("dl.exportFolderTitle"))));
    const auto folder = co_await choosing;
    if (!folder || !*folder)
        co_return;
    auto exporting = runWithNotice(api().exportModels(**picked, **folder));
    const auto started = co_await exporting;
    if (!started)
        co_return;
    // The count comes from the jobs the backend started, not from the number of models picked.
    setNotice(TCount(QStringLiteral("dl.exportStarted"), started->jobs.size(), { **folder }));
    Q_EMIT jobsStarted(started->jobs);
}

} // namespace orvy
