/*
 * Places a page header at the left and two icon buttons at the right, and forwards the buttons'
 * clicks. setSubtitle swaps in a whole new header, while setRemovable only shows or hides one
 * button. A pointer taken from header() is therefore out of date after a subtitle change and must
 * be fetched again.
 */
#include "pages/download/model_column_header.h"

#include "core/i18n.h"
#include "widgets/components/orvy_page_header.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

ModelColumnHeader::ModelColumnHeader(QWidget *parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    // Where a page header puts its trailing element: 16 from the text, 2
    // below the top of the title.
    m_row->setSpacing(16);
    m_header = new OrvyPageHeader(T(QStringLiteral("dl.available")), std::nullopt, nullptr, this);
    m_row->addWidget(m_header, 1, Qt::AlignTop);
    auto *trailing = new QVBoxLayout;
    trailing->setContentsMargins(0, 2, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    m_remove = orvyIconButton(QStringLiteral("delete_outline"),
                              T(QStringLiteral("dl.removeSource")), this);
    m_remove->hide();
    m_refresh
        = orvyIconButton(QStringLiteral("refresh"), T(QStringLiteral("common.refresh")), this);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_refresh);
    trailing->addLayout(buttons);
    trailing->addStretch(1);
    m_row->addLayout(trailing);
    connect(m_remove, &QPushButton::clicked, this, &ModelColumnHeader::removeClicked);
    connect(m_refresh, &QPushButton::clicked, this, &ModelColumnHeader::refreshClicked);
}

void ModelColumnHeader::setRemovable(bool removable)
{
    m_remove->setVisible(removable);
}

void ModelColumnHeader::setSubtitle(const std::optional<QString> &subtitle)
{
    // The stored subtitle starts as nullopt, matching the header built in the constructor. nullopt
    // and an empty string are different values here, so going from one to the other rebuilds the
    // header.
    if (subtitle == m_subtitle)
        return;
    m_subtitle = subtitle;
    auto *header = new OrvyPageHeader(T(QStringLiteral("dl.available")), subtitle, nullptr, this);
    // The new header goes in at index 0, ahead of the old one, which stays in the layout until it
    // is deleted. Hiding the old one stops it from taking up room in the meantime.
    m_row->insertWidget(0, header, 1, Qt::AlignTop);
    m_header->hide();
    m_header->deleteLater();
    m_header = header;
}

} // namespace orvy
