/*
 * Installs a margin-free layout on the owner to hold the new card, so the owner must not have a
 * layout of its own beforehand.
 */
#include "pages/common/card_frame.h"

#include "widgets/components/orvy_card.h"

#include <QVBoxLayout>

namespace orvy {

OrvyCard *frameInCard(QWidget *owner, QLayout *content, const QMargins &padding)
{
    OrvyCard::Options options;
    options.padding = padding;
    options.clip = false;
    auto *card = new OrvyCard(content, options, owner);
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    return card;
}

} // namespace orvy
