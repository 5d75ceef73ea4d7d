#include "widgets/components/orvy_section_title.h"

#include "accessibility/text_accessible.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvy {

OrvySectionTitle::OrvySectionTitle(const QString &title, const std::optional<QString> &subtitle,
                                   QAbstractButton *action, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    m_title = new OrvyText(title, { 15, QFont::DemiBold, 0, 1.4, &OrvyColors::ink });
    orvy::setAccessibleHeading(m_title, 2);
    column->addWidget(m_title);
    // Only an absent subtitle is left out: an empty one keeps its line, so
    // headings that fill it in later do not shift the card.
    if (subtitle) {
        m_subtitle = new OrvyText(*subtitle, { 12, QFont::Normal, 0, 1.5, &OrvyColors::faint });
        column->addWidget(m_subtitle);
    }
    row->addLayout(column, 1);

    if (action) {
        if (action->property(kOrvyRoleProperty).isNull())
            orvySetButtonRole(action, OrvyButtonRole::Text);
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
}

} // namespace orvy
