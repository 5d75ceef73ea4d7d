#include "pages/settings/settings_header.h"

#include "accessibility/announce.h"
#include "core/i18n.h"
#include "widgets/components/orvy_page_header.h"
#include "widgets/components/orvy_pill.h"

#include <QVBoxLayout>

namespace orvy {

SettingsHeader::SettingsHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

void SettingsHeader::setNotice(const std::optional<QString> &notice, bool failure)
{
    // The same notice again keeps its pill: making it anew would blink.
    if (notice == m_notice && failure == m_failure)
        return;
    m_notice = notice;
    m_failure = failure;
    build();
    // A notice is the outcome of what the user just did: read it out.
    if (m_pill)
        announce(m_pill);
}

void SettingsHeader::build()
{
    if (m_header) {
        m_header->hide();
        m_header->deleteLater();
    }
    m_pill = m_notice
        ? new OrvyPill(*m_notice, m_failure ? OrvyOutcome::Failure : OrvyOutcome::Success)
        : nullptr;
    m_header = new OrvyPageHeader(T(QStringLiteral("set.title")), T(QStringLiteral("set.subtitle")),
                                  m_pill, this);
    layout()->addWidget(m_header);
}

} // namespace orvy
