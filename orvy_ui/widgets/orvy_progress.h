#pragma once

class QProgressBar;

namespace orvy {

// Linear progress bars are 4 high by default; pages that want the thin
// (2) or the thick (6) bar ask for it here, so the style sheet keeps the look.
void orvySetProgressHeight(QProgressBar *bar, int height);

} // namespace orvy
