/*
 * Works out button colours in two steps. buttonStyle() derives a look for each state from the
 * tokens and a few parameters, and the filled, danger and outlined variants adjust or feed it.
 * OrvyButtonStyle::resolve() later merges those looks into one for the flags that hold at the
 * moment. No widget is involved, so the results are plain values.
 */
#include "theme/button_style.h"

#include "core/color_math.h"

namespace orvy {

namespace {

// Shade a colour toward white in the dark theme and toward black in the light
// one, so a state change always moves away from the page background.
QColor shade(const OrvyTokens &colors, const QColor &c, double t)
{
    return OrvyColorMath::blend(c, colors.dark ? QColor(Qt::white) : QColor(Qt::black), t);
}

} // namespace

OrvyButtonStyle::Look OrvyButtonStyle::resolve(State state) const
{
    // Starts from the normal look and swaps single parts, so the text colour stays the normal one
    // unless the button is disabled.
    Look look = normal;
    if (state.disabled)
        look = disabled;
    else if (state.pressed)
        look.background = pressed.background;
    else if (state.hovered || state.focused)
        look.background = hovered.background;

    // The border is chosen apart from the background: pressed and hovered together give the
    // pressed fill with the hovered border. A button without a normal border gains none on hover.
    if (!state.disabled && normal.border) {
        look.border = state.hovered ? hovered.border : normal.border;
    }
    return look;
}

OrvyButtonStyle buttonStyle(const OrvyTokens &colors, const OrvyButtonParams &params)
{
    const QColor clear(0, 0, 0, 0);
    const QColor base = params.transparent ? clear : params.background;
    // A transparent button ignores params.background and takes surface tokens. A filled one shifts
    // its own colour by 7 % on hover and twice that on press.
    const QColor hover
        = params.transparent ? colors.surfaceAlt : shade(colors, params.background, 0.07);
    const QColor press
        = params.transparent ? colors.surfaceHover : shade(colors, params.background, 0.14);
    const QColor off = params.transparent ? clear : shade(colors, params.background, 0.04);

    OrvyButtonStyle style;
    style.normal = { base, params.foreground, params.border };
    style.hovered = { hover, params.foreground,
                      params.border ? std::optional(colors.lineStrong) : std::nullopt };
    style.focused = { hover, params.foreground, params.border };
    style.pressed = { press, params.foreground, params.border };
    style.disabled
        = { off, colors.faint, params.border ? std::optional(colors.line) : std::nullopt };
    return style;
}

OrvyButtonStyle orvyFilledButtonStyle(const OrvyTokens &colors)
{
    // The border equals the fill, so it becomes visible on hover, when lineStrong replaces it.
    OrvyButtonStyle style
        = buttonStyle(colors, { colors.primary, colors.onPrimary, colors.primary, false });
    // The tokens say what a disabled fill is, so its text reads in every table.
    style.disabled.background = colors.disabledFill;
    return style;
}

OrvyButtonStyle orvyDangerButtonStyle(const OrvyTokens &colors)
{
    OrvyButtonStyle style = buttonStyle(
        colors, { colors.danger, OrvyTokens::onFill(colors.danger), colors.danger, false });
    // Replaces the 4 % shade of the danger colour that buttonStyle() put there, so a disabled
    // danger button has the same fill as a disabled filled one.
    style.disabled.background = colors.disabledFill;
    return style;
}

OrvyButtonStyle orvyOutlinedButtonStyle(const OrvyTokens &colors)
{
    return buttonStyle(colors, { QColor(0, 0, 0, 0), colors.ink, colors.lineStrong, true });
}

} // namespace orvy
