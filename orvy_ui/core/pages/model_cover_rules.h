#pragma once

#include <QString>

namespace orvy {

// The big letter of a model's fallback cover: the first character of the name
// as a reader sees it (one grapheme cluster, so a letter with combining marks
// or an emoji sequence stays whole), or "◎" for an empty name.
QString modelInitial(const QString &name);

// The width, in physical pixels, a cover picture is decoded at: the window's
// width times the display's pixel ratio, kept between 320 and 900. Wider is
// never drawn sharper on a card; narrower would blur on a wide window.
int coverDecodeWidth(int windowWidth, double devicePixelRatio);

} // namespace orvy
