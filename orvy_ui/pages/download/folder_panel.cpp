/*
 * Builds a card with two stacked buttons and passes their clicks on as the panel's own signals,
 * doing no folder work itself. The constructor makes the buttons, frames the column and then
 * connects them, while setBusy switches both together so they cannot end up in different states.
 */
#include "pages/download/folder_panel.h"

#include "core/i18n.h"
#include "pages/common/card_frame.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/orvy_buttons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

FolderPanel::FolderPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(new OrvySectionTitle(T(QStringLiteral("dl.folders"))));
    column->addSpacing(4);
    column->addWidget(new OrvyHint(T(QStringLiteral("dl.foldersHint"))));
    column->addSpacing(12);
    m_addFolder = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("dl.addFolder")),
                             QStringLiteral("create_new_folder"));
    m_export = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("dl.export")),
                          QStringLiteral("save_alt"));
    // Expanding with Fixed stretches both buttons to the column's width, whatever the length of
    // their labels, and keeps their natural height. The gap follows the last button too, so the
    // column ends with 8 spare pixels.
    for (QPushButton *button : { m_addFolder, m_export }) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(button);
        column->addSpacing(8);
    }

    frameInCard(this, column, CardPadding::kSidePanel);
    connect(m_addFolder, &QPushButton::clicked, this, &FolderPanel::addFolderClicked);
    connect(m_export, &QPushButton::clicked, this, &FolderPanel::exportClicked);
}

void FolderPanel::setBusy(bool busy)
{
    m_addFolder->setEnabled(!busy);
    m_export->setEnabled(!busy);
}

} // namespace orvy
