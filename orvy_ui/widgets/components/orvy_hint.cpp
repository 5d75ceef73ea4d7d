/*
 * Fixes the text look and wrapping mode for paragraphs of explanation.
 */
#include "widgets/components/orvy_hint.h"

namespace orvy {

OrvyHint::OrvyHint(const QString &text, QWidget *parent)
    : OrvyText(text, { 12, QFont::Normal, 0, 1.6, &OrvyColors::faint }, Mode::Wrap, parent)
{
}

} // namespace orvy
