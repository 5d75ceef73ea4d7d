#pragma once

#include <QString>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace orvy {

// The button looks of the style sheet, picked with the orvyRole property.
// Danger is a filled button in the danger colour, for the confirming answer
// of a destructive question.
enum class OrvyButtonRole { Filled, Outlined, Text, Icon, Danger };

inline constexpr const char *kOrvyRoleProperty = "orvyRole";

// Gives `button` a role and re-polishes it, so the change shows at once even
// after the button is on screen.
void orvySetButtonRole(QAbstractButton *button, OrvyButtonRole role);

// A push button of the role with an optional symbol before the text. The
// symbol's colour follows the theme: on-fill on filled buttons, `ink` on
// outlined ones, `muted` on text and icon buttons, `faint` when disabled.
QPushButton *orvyButton(OrvyButtonRole role, const QString &text, const QString &symbol = {},
                        QWidget *parent = nullptr);

// A 32×32 icon-only button. Without words on it, `accessibleName` is what
// screen readers announce and what the tooltip shows.
QPushButton *orvyIconButton(const QString &symbol, const QString &accessibleName,
                            QWidget *parent = nullptr, int iconSize = 18);

} // namespace orvy
