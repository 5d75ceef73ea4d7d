#pragma once

#include <QMargins>

class QLayout;
class QWidget;

namespace orvy {

class OrvyCard;

// The paddings of the cards the pages are built from, by the kind of card.
namespace CardPadding {
// A section of the account page (header, login, fortune, pick, colours).
inline constexpr QMargins kSection { 24, 22, 24, 22 };
// The model library's hero.
inline constexpr QMargins kHero { 24, 24, 24, 24 };
// An empty list's card, with room above and below its message.
inline constexpr QMargins kEmptyState { 24, 40, 24, 40 };
// The download page's narrow source column.
inline constexpr QMargins kSidePanel { 16, 16, 16, 16 };
// The download page's job list.
inline constexpr QMargins kJobsPanel { 20, 16, 20, 18 };
} // namespace CardPadding

// Makes `owner` a card holding `content`: the card, padded by `padding` and
// not clipping its children, fills the owner edge to edge.
OrvyCard *frameInCard(QWidget *owner, QLayout *content, const QMargins &padding);

} // namespace orvy
