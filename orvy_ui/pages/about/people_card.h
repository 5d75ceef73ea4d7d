#pragma once

#include "widgets/components/orvy_card.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvy {

class ImageLoadQueue;
class OrvyHint;
class OrvySectionTitle;
class PersonTile;

// A card of people: a section title, then their tiles in a wrapping row (20
// apart side by side, 12 between rows), or a hint when there is nobody. The
// contributors card and the thanks card are both this.
class PeopleCard : public OrvyCard
{
    Q_OBJECT
public:
    static constexpr int kPadding = 24;

    struct Person
    {
        QString name;
        QString caption;
        std::optional<QUrl> picture; // none: the "◎" avatar
    };

    // `emptyHint` shows instead of the tiles when `people` is empty; pictures
    // are asked for through `pictures` a few at a time.
    PeopleCard(const QString &title, const QString &subtitle, const QList<Person> &people,
               const QString &emptyHint, ImageLoadQueue *pictures, QWidget *parent = nullptr);

    OrvySectionTitle *sectionTitle() const { return m_title; }
    const QList<PersonTile *> &tiles() const { return m_tiles; }
    // None when there are people to show.
    OrvyHint *emptyHint() const { return m_hint; }

private:
    OrvySectionTitle *m_title;
    QList<PersonTile *> m_tiles;
    OrvyHint *m_hint = nullptr;
};

} // namespace orvy
