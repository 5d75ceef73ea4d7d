#pragma once

namespace orvy {

// How a row of cards divides the width it is given: as many columns of at
// least kMinCardWidth as fit, between 1 and maxColumns, with kSpacing between
// cards and between rows. Used by every page that shows its items as cards.
struct CardGridMetrics
{
    static constexpr int kMinCardWidth = 320;
    static constexpr int kMaxColumns = 4;
    static constexpr int kSpacing = 16;

    int columns = 1;
    int cardWidth = 0;

    static CardGridMetrics forWidth(int width, int maxColumns = kMaxColumns);
    // The x of the card in `column`.
    int left(int column) const { return column * (cardWidth + kSpacing); }
};

} // namespace orvy
