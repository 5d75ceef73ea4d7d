#include "core/pages/home_state.h"

#include "core/i18n.h"
#include "core/pages/failure_text.h"
#include "core/pages/request_attempt.h"

#include <QPointer>

namespace orvy {

HomeState::HomeState(ShellController *controller, std::unique_ptr<ConfirmPrompt> prompt,
                     QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_prompt(std::move(prompt))
{
}

HomeState::~HomeState() = default;

PageBody HomeState::body() const
{
    if (m_loading)
        return PageBody::Loading;
    if (m_error)
        return PageBody::Error;
    if (m_models.isEmpty())
        return PageBody::Empty;
    return PageBody::Content;
}

int HomeState::enabledSourceCount() const
{
    const auto &settings = m_controller->settings();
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
    const auto &settings = m_controller->settings();
    return settings ? settings->memoryBudgetMb : 0;
}

QString HomeState::coverUrl(const ModelInfo &model) const
{
    return m_controller->api().previewUrl(model);
}

void HomeState::open()
{
    connect(m_controller, &ShellController::changed, this, &HomeState::onControllerChanged);
    m_seenRevision = m_controller->modelsRevision();
    load();
}

QCoro::Task<> HomeState::load()
{
    QPointer<HomeState> self(this);
    ++m_runningLoads;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();

    auto request = attemptRequest(m_controller->api().models());
    RequestAttempt<QList<ModelInfo>> outcome = co_await request;
    if (!self)
        co_return;
    // Each load applies its own outcome as it ends, so the one that ends last
    // decides the list and the error; the spinner stays while any still runs.
    --m_runningLoads;
    m_loading = m_runningLoads > 0;
    if (outcome.value) {
        m_models = std::move(*outcome.value);
        m_error.reset();
    } else {
        m_error = outcome.failure;
    }
    Q_EMIT changed();
}

QCoro::Task<> HomeState::launch(QString id)
{
    QPointer<HomeState> self(this);
    // Cleared first, so a second launch visibly replaces the first notice.
    setNotice(std::nullopt);
    std::optional<QString> outcome;
    try {
        auto request = m_controller->api().launchModel(id);
        const ActionResult result = co_await request;
        outcome = result.message;
    } catch (...) {
        outcome = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    setNotice(outcome);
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
    QPointer<HomeState> self(this);
    // A card only exists for a listed model; an id gone meanwhile has no card.
    const auto model = findModel(id);
    if (!model)
        co_return;
    try {
        auto request = m_controller->api().openFolder(model->directory);
        co_await request;
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (self)
            self->setNotice(text);
    }
}

QCoro::Task<> HomeState::deleteModel(QString id)
{
    QPointer<HomeState> self(this);
    const auto model = findModel(id);
    if (!model || !m_prompt)
        co_return;
    ConfirmPrompt::Question question;
    question.title = T(QStringLiteral("common.confirmTitle"));
    question.text = T(QStringLiteral("home.deleteConfirm"), { model->name });
    question.cancelText = T(QStringLiteral("common.cancel"));
    question.confirmText = T(QStringLiteral("common.delete"));
    auto asking = m_prompt->ask(question);
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;

    try {
        auto request = m_controller->api().deleteModel(model->id);
        co_await request;
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (self)
            self->setNotice(text);
        co_return;
    }
    if (!self)
        co_return;
    // No success message: the model simply disappears with the reload.
    auto reload = load();
    co_await reload;
}

QCoro::Task<> HomeState::onControllerChanged()
{
    const int revision = m_controller->modelsRevision();
    if (revision == m_seenRevision)
        co_return;
    m_seenRevision = revision;
    auto reload = load();
    co_await reload;
}

void HomeState::goToDownload()
{
    m_controller->goTo(kDownloadPage);
}

void HomeState::goToSettings()
{
    m_controller->goTo(kSettingsPage);
}

std::optional<ModelInfo> HomeState::findModel(const QString &id) const
{
    for (const ModelInfo &model : m_models) {
        if (model.id == id)
            return model;
    }
    return std::nullopt;
}

void HomeState::setNotice(std::optional<QString> notice)
{
    m_notice = std::move(notice);
    Q_EMIT changed();
}

} // namespace orvy
