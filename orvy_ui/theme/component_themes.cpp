/*
 * Maps the shared colour tokens to the few colours each control needs. Each from() depends on
 * nothing but the token table passed in, so a new table needs a new call. Most return a braced
 * list that fills the fields in the order the header declares them; swapping two QColor fields
 * there still compiles but swaps their colours.
 */
#include "theme/component_themes.h"

namespace orvy {

OrvyTextButtonTheme OrvyTextButtonTheme::from(const OrvyTokens &c)
{
    return { c.muted, c.ink, c.faint, c.surfaceAlt };
}

OrvyIconButtonTheme OrvyIconButtonTheme::from(const OrvyTokens &c)
{
    return { c.muted, c.surfaceAlt };
}

OrvySliderTheme OrvySliderTheme::from(const OrvyTokens &c)
{
    return { c.accent, c.line, c.accent };
}

OrvySwitchTheme OrvySwitchTheme::from(const OrvyTokens &c)
{
    // Filled by name, since the last three fields have defaults that stay in force outside high
    // contrast.
    OrvySwitchTheme theme;
    theme.thumbOn = c.onPrimary;
    theme.thumbOff = c.faint;
    theme.trackOn = c.primary;
    theme.trackOff = c.dark ? c.surfaceAlt : c.line;
    theme.outlineOn = c.primary;
    theme.outlineOff = c.lineStrong;
    // Setting the two optional colours goes with full opacity: the disabled state is then shown by
    // colour instead of fading. In other contrasts they stay empty and the opacity stays 0.38.
    if (c.contrast == OrvyContrast::High) {
        theme.disabledOpacity = 1.0;
        theme.disabledTrack = c.surface;
        theme.disabledMark = c.ghost;
    }
    return theme;
}

OrvyProgressTheme OrvyProgressTheme::from(const OrvyTokens &c)
{
    // The same dark and light choice as the switch's off track.
    return { c.accent, c.dark ? c.surfaceAlt : c.line };
}

OrvyTooltipTheme OrvyTooltipTheme::from(const OrvyTokens &c)
{
    return { c.chip, c.onChip };
}

OrvyNoticeTheme OrvyNoticeTheme::from(const OrvyTokens &c)
{
    return { c.chip, c.onChip };
}

OrvyDialogTheme OrvyDialogTheme::from(const OrvyTokens &c)
{
    return { c.surface, c.line, c.ink, c.muted };
}

OrvyMenuTheme OrvyMenuTheme::from(const OrvyTokens &c)
{
    return { c.surfaceAlt, c.line, c.ink };
}

OrvySegmentedTheme OrvySegmentedTheme::from(const OrvyTokens &c)
{
    return { c.accentSoft, c.ink, c.muted, c.lineStrong };
}

OrvyTextFieldTheme OrvyTextFieldTheme::from(const OrvyTokens &c)
{
    return { c.surfaceAlt, c.fieldLine, c.accent, c.faint, c.faint, c.ink };
}

OrvyScrollBarTheme OrvyScrollBarTheme::from(const OrvyTokens &c)
{
    return { c.lineStrong, c.faint };
}

OrvyCardTheme OrvyCardTheme::from(const OrvyTokens &c)
{
    return { c.surface, c.line };
}

} // namespace orvy
