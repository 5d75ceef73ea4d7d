/*
 * Builds the frame the settings cards share: a body with a vertical layout whose first entry is
 * the title, so lines added by a subclass's constructor fall below it.
 */
#include "pages/settings/settings_card.h"

#include "widgets/components/orvy_section_title.h"

#include <QVBoxLayout>

namespace orvy {

namespace {

// The constructor casts this widget's layout to QVBoxLayout without a check, so the layout must
// stay of that type.
QWidget *cardBody()
{
    auto *body = new QWidget;
    auto *lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    return body;
}

} // namespace

SettingsCard::SettingsCard(SettingsState *state, const QString &title, QWidget *parent)
    : OrvyCard(cardBody(), Options {}, parent)
    , m_state(state)
    , m_lines(static_cast<QVBoxLayout *>(child()->layout()))
{
    m_title = new OrvySectionTitle(title);
    m_lines->addWidget(m_title);
}

} // namespace orvy
