#include "theme/component_themes.h"

namespace orvy {

OrvyTextButtonTheme OrvyTextButtonTheme::from(const OrvyThemeColors &c)
{
    return { c.muted, c.ink, c.faint, c.surfaceAlt };
}

OrvyIconButtonTheme OrvyIconButtonTheme::from(const OrvyThemeColors &c)
{
    return { c.muted, c.surfaceAlt };
}

OrvySliderTheme OrvySliderTheme::from(const OrvyThemeColors &c)
{
    return { c.accent, c.line, c.accent };
}

OrvySwitchTheme OrvySwitchTheme::from(const OrvyThemeColors &c)
{
    return { c.onFill, c.faint, c.fill, c.dark ? c.surfaceAlt : c.line, c.fill, c.lineStrong };
}

OrvyProgressTheme OrvyProgressTheme::from(const OrvyThemeColors &c)
{
    return { c.accent, c.dark ? c.surfaceAlt : c.line };
}

OrvyTooltipTheme OrvyTooltipTheme::from(const OrvyThemeColors &c)
{
    return { c.chip, c.onChip };
}

OrvyNoticeTheme OrvyNoticeTheme::from(const OrvyThemeColors &c)
{
    return { c.chip, c.onChip };
}

OrvyDialogTheme OrvyDialogTheme::from(const OrvyThemeColors &c)
{
    return { c.surface, c.line, c.ink, c.muted };
}

OrvyMenuTheme OrvyMenuTheme::from(const OrvyThemeColors &c)
{
    return { c.surfaceAlt, c.line, c.ink };
}

OrvySegmentedTheme OrvySegmentedTheme::from(const OrvyThemeColors &c)
{
    return { c.soft, c.ink, c.muted, c.lineStrong };
}

OrvyTextFieldTheme OrvyTextFieldTheme::from(const OrvyThemeColors &c)
{
    return { c.surfaceAlt, c.line, c.accent, c.faint, c.faint, c.ink };
}

OrvyScrollBarTheme OrvyScrollBarTheme::from(const OrvyThemeColors &c)
{
    return { c.lineStrong, c.faint };
}

OrvyCardTheme OrvyCardTheme::from(const OrvyThemeColors &c)
{
    return { c.surface, c.line };
}

} // namespace orvy
