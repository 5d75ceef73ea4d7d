/*
 * Builds the card's whole content once, in the constructor: a title, then either a hint or one
 * tile per person. The children hang from the plain widget given to the card base, reached again
 * through child(). Each tile receives the shared picture queue for its avatar.
 */
#include "pages/about/people_card.h"

#include "pages/about/person_tile.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/controls/orvy_wrap_layout.h"

#include <QVBoxLayout>

namespace orvy {

namespace {

OrvyCard::Options cardOptions()
{
    OrvyCard::Options options;
    options.padding = QMargins(PeopleCard::kPadding, PeopleCard::kPadding, PeopleCard::kPadding,
                               PeopleCard::kPadding);
    options.clip = false;
    return options;
}

} // namespace

PeopleCard::PeopleCard(const QString &title, const QString &subtitle, const QList<Person> &people,
                       const QString &emptyHint, ImageLoadQueue *pictures, QWidget *parent)
    : OrvyCard(new QWidget, cardOptions(), parent)
{
    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_title = new OrvySectionTitle(title, subtitle, nullptr, child());
    column->addWidget(m_title);

    if (people.isEmpty()) {
        m_hint = new OrvyHint(emptyHint, child());
        column->addWidget(m_hint);
        // With nobody to show, m_tiles stays empty and m_hint is set; otherwise m_hint keeps its
        // null default, so callers can tell the two cases apart.
        return;
    }
    auto *tileBox = new QWidget(child());
    auto *tiles = new OrvyWrapLayout(tileBox, 20, 12);
    tiles->setContentsMargins(0, 0, 0, 0);
    for (const Person &person : people) {
        auto *tile = new PersonTile(person.name, person.caption, person.picture, pictures, tileBox);
        m_tiles << tile;
        tiles->addWidget(tile);
    }
    column->addWidget(tileBox);
}

} // namespace orvy
