#pragma once

#include "core/tokens.h"
#include "theme/button_style.h"
#include "theme/component_themes.h"
#include "theme/text_styles.h"

#include <QPalette>
#include <QString>

namespace orvy {

// One complete look for one brightness: what QApplication needs (palette, a
// style sheet for the standard widgets, the base font) plus the values our own
// painted controls use.
struct OrvyTheme
{
    OrvyBrightness brightness = OrvyBrightness::Dark;
    OrvyTokens colors;
    QPalette palette;
    QString styleSheet;
    OrvyTextStyles text;

    OrvyButtonStyle filledButton;
    OrvyButtonStyle outlinedButton;
    OrvyButtonStyle dangerButton;
    OrvyTextButtonTheme textButton;
    OrvyIconButtonTheme iconButton;
    OrvySliderTheme slider;
    OrvySwitchTheme switches;
    OrvyProgressTheme progress;
    OrvyTooltipTheme tooltip;
    OrvyNoticeTheme notice;
    OrvyDialogTheme dialog;
    OrvyMenuTheme menu;
    OrvySegmentedTheme segmented;
    OrvyTextFieldTheme textField;
    OrvyScrollBarTheme scrollBar;
    OrvyCardTheme card;
    QColor divider;
};

// Builds the look for `brightness` from the colour tokens, the accent and the
// contrast in force. Reads OrvyPalette::accent() and OrvyPalette::contrast();
// no other input, no side effect.
OrvyTheme buildOrvyTheme(OrvyBrightness brightness);

// The style sheet for the standard widgets; exposed for the builder and tests.
QString orvyStyleSheet(const OrvyTheme &theme);
QPalette orvyPalette(const OrvyTokens &colors);

} // namespace orvy
