#pragma once

class QComboBox;
class QString;

namespace orvy {

// On Linux Qt names a combo box by the item it shows, as readers there expect,
// and leaves what the box is for to a "labelled by" relation, which it draws
// only from a QLabel whose buddy the box is, beside it. The labels the pages
// paint are no QLabel; this gives `combo` a hidden one reading `label`, kept
// beside the box wherever it moves, so a reader says "Language, English".
// The box's accessible name (which other platforms read) is set too.
void labelComboBox(QComboBox *combo, const QString &label);

} // namespace orvy
