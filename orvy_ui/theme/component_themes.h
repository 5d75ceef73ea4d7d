#pragma once

#include "core/tokens.h"
#include "theme/button_style.h"

#include <QColor>

namespace orvy {

// What each standard control takes from the theme, as plain values. The style
// sheet is generated from these, and our own painted controls read them at
// paint time through OrvyTokens::current().

struct OrvyTextButtonTheme
{
    QColor foreground, foregroundHovered, foregroundDisabled;
    QColor backgroundHovered;
    static constexpr int kMinHeight = 32, kPaddingX = 12, kRadius = 8;
    static OrvyTextButtonTheme from(const OrvyTokens &c);
};

struct OrvyIconButtonTheme
{
    QColor icon, hover;
    static constexpr int kMinSize = 32, kRadius = 8;
    static OrvyIconButtonTheme from(const OrvyTokens &c);
};

struct OrvySliderTheme
{
    QColor activeTrack, inactiveTrack, thumb;
    static constexpr int kThumbRadius = 7, kOverlayRadius = 16, kTrackHeight = 4;
    static OrvySliderTheme from(const OrvyTokens &c);
};

struct OrvySwitchTheme
{
    QColor thumbOn, thumbOff, trackOn, trackOff, outlineOn, outlineOff;
    // A disabled switch: as designed, the normal look at 38 % opacity; in
    // high contrast, opaque, a hollow track with outline and thumb in
    // `ghost`, which still reads at 3:1 and differs from an enabled one.
    qreal disabledOpacity = 0.38;
    std::optional<QColor> disabledTrack, disabledMark;
    static OrvySwitchTheme from(const OrvyTokens &c);
};

struct OrvyProgressTheme
{
    QColor indicator, linearTrack;
    static constexpr int kLinearMinHeight = 4;
    static OrvyProgressTheme from(const OrvyTokens &c);
};

// Tooltips and transient notices share the chip colours.
struct OrvyTooltipTheme
{
    QColor background, text;
    static constexpr int kRadius = 6, kTextSize = 12, kWakeUpDelayMs = 500;
    static constexpr qreal kLineHeight = 1.4;
    static OrvyTooltipTheme from(const OrvyTokens &c);
};

struct OrvyNoticeTheme
{
    QColor background, text;
    static constexpr int kRadius = 10, kTextSize = 13;
    static OrvyNoticeTheme from(const OrvyTokens &c);
};

struct OrvyDialogTheme
{
    QColor background, border, title, content;
    static constexpr int kRadius = 16;
    static OrvyDialogTheme from(const OrvyTokens &c);
};

struct OrvyMenuTheme
{
    QColor background, border, text;
    static constexpr int kRadius = 8;
    static OrvyMenuTheme from(const OrvyTokens &c);
};

struct OrvySegmentedTheme
{
    QColor backgroundSelected, foregroundSelected, foreground, border;
    static constexpr int kPaddingX = 14, kMinHeight = 36, kRadius = 8;
    static OrvySegmentedTheme from(const OrvyTokens &c);
};

struct OrvyTextFieldTheme
{
    QColor fill, border, focusedBorder, hint, helper, text;
    static constexpr int kPaddingX = 14, kPaddingY = 12, kRadius = 8;
    static constexpr qreal kFocusedBorderWidth = 1.4;
    static OrvyTextFieldTheme from(const OrvyTokens &c);
};

struct OrvyScrollBarTheme
{
    QColor thumb, thumbActive;
    static constexpr int kThickness = 8, kThumbRadius = 4, kMargin = 2;
    static OrvyScrollBarTheme from(const OrvyTokens &c);
};

struct OrvyCardTheme
{
    QColor background, border;
    static constexpr int kRadius = 12;
    static OrvyCardTheme from(const OrvyTokens &c);
};

} // namespace orvy
