#pragma once

#include "core/tokens.h"

#include <QColor>

#include <optional>

namespace orvy {

// The look of one kind of push button, as plain colours per state so it can be
// checked without any widget. Fixed parts: labelLarge text, 18 of padding left
// and right, at least 40 high, corners of radius 8, no elevation or ripple.
struct OrvyButtonStyle
{
    struct Look
    {
        QColor background;
        QColor foreground;
        // No value: the button is drawn without a border at all.
        std::optional<QColor> border;
    };

    // What the button is showing; several flags may hold at once.
    struct State
    {
        bool disabled = false;
        bool pressed = false;
        bool hovered = false;
        bool focused = false;
    };

    Look normal;
    Look hovered;
    Look focused;
    Look pressed;
    Look disabled;

    static constexpr int kPaddingX = 18;
    static constexpr int kMinHeight = 40;
    static constexpr int kRadius = 8;

    // The look for any combination of states; background: disabled, then
    // pressed, then hovered or focused, then normal (first match wins); border:
    // disabled, then hovered, then the given border.
    Look resolve(State state) const;
};

struct OrvyButtonParams
{
    QColor background;
    QColor foreground;
    std::optional<QColor> border;
    // Outlined buttons: no fill of their own, surface tints on hover and press.
    bool transparent = false;
};

OrvyButtonStyle buttonStyle(const OrvyTokens &colors, const OrvyButtonParams &params);

// The button looks the theme hands to pages.
OrvyButtonStyle orvyFilledButtonStyle(const OrvyTokens &colors);
OrvyButtonStyle orvyOutlinedButtonStyle(const OrvyTokens &colors);
// A filled button in `danger`, for the confirming answer of a destructive question.
OrvyButtonStyle orvyDangerButtonStyle(const OrvyTokens &colors);

} // namespace orvy
