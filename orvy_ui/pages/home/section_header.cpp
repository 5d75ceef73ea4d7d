/*
 * Lays out a heading, a count pill and a refresh button in one row. The pill is replaced, not
 * updated, whenever the count changes, so a pointer from countPill() is good only until the next
 * change.
 */
#include "pages/home/section_header.h"

#include "accessibility/text_accessible.h"
#include "core/i18n.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orvy {

SectionHeader::SectionHeader(QWidget *parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    auto *title = new OrvyText(T(QStringLiteral("home.installed")),
                               OrvyTextLook { 15, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                               OrvyText::Mode::SingleLine, this);
    setAccessibleHeading(title, 2);
    m_row->addWidget(title, 0, Qt::AlignVCenter);
    m_row->addStretch(1);
    m_refresh
        = orvyIconButton(QStringLiteral("refresh"), T(QStringLiteral("common.refresh")), this);
    m_row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    connect(m_refresh, &QPushButton::clicked, this, &SectionHeader::refreshClicked);
    // m_shownCount starts at -1, so this 0 counts as a change and builds the first pill.
    setCount(0);
}

void SectionHeader::setCount(int count)
{
    if (count == m_shownCount)
        return;
    m_shownCount = count;
    if (m_count) {
        // deleteLater acts only once control is back in the event loop; hiding the old pill now
        // keeps the two from showing side by side.
        m_count->hide();
        m_count->deleteLater();
    }
    const QString label = TCount(QStringLiteral("home.count"), count);
    m_count = new OrvyPill(label, true, QString(), this);
    m_count->setAccessibleName(label);
    // Index 1 is the place between the title and the stretch, so the pill stays next to the title.
    m_row->insertWidget(1, m_count, 0, Qt::AlignVCenter);
}

} // namespace orvy
