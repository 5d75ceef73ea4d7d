/*
 * Arranges a page's title and optional subtitle in a column that takes the spare width, with an
 * optional widget at its right.
 */
#include "widgets/components/orvy_page_header.h"

#include "accessibility/text_accessible.h"
#include "widgets/components/orvy_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvy {

OrvyPageHeader::OrvyPageHeader(const QString &title, const std::optional<QString> &subtitle,
                               QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    m_title = new OrvyText(title, { 22, QFont::DemiBold, -0.1, 1.3, &OrvyColors::ink });
    orvy::setAccessibleHeading(m_title, 1);
    column->addWidget(m_title);
    // An absent or empty subtitle creates no widget, so subtitleText() returns null and callers
    // must check it.
    if (subtitle && !subtitle->isEmpty()) {
        m_subtitle = new OrvyText(*subtitle, { 13, QFont::Normal, 0, 1.6, &OrvyColors::muted });
        column->addWidget(m_subtitle);
    }
    row->addLayout(column, 1);
    row->setAlignment(column, Qt::AlignTop);

    if (trailing) {
        auto *trailingBox = new QVBoxLayout;
        trailingBox->setContentsMargins(0, 2, 0, 0);
        trailingBox->addWidget(trailing);
        // The stretch takes the height left under the trailing widget, keeping it near the top
        // when the text column is taller.
        trailingBox->addStretch(1);
        row->addLayout(trailingBox);
    }
}

} // namespace orvy
