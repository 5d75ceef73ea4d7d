/*
 * Holds the page's notice. Both setters replace text, failure flag and next step together before
 * changed(), so a listener never sees a new text with an old button.
 */
#include "core/pages/page_state.h"

namespace orvy {

PageState::PageState(ShellController *controller, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
{
}

PageState::~PageState() = default;

void PageState::setNotice(std::optional<QString> notice)
{
    m_notice = std::move(notice);
    m_noticeIsFailure = false;
    m_noticeNextStep = NextStep::None;
    Q_EMIT changed();
}

void PageState::setFailureNotice(const QString &failure, NextStep next)
{
    m_notice = failure;
    m_noticeIsFailure = true;
    m_noticeNextStep = next;
    Q_EMIT changed();
}

} // namespace orvy
