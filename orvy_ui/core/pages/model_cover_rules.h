#pragma once

#include <QString>

namespace orvy {

// The big letter of a model's fallback cover: the first character of the name
// as a reader sees it (one grapheme cluster, so a letter with combining marks
// or an emoji sequence stays whole), or "◎" for an empty name.
QString modelInitial(const QString &name);

} // namespace orvy
