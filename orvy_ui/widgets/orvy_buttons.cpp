/*
 * Turns a button role into a property string for the style sheet and a colour source for the
 * symbol. Both factories apply the role through orvySetButtonRole(), which callers can also use on
 * an existing button; it restyles the button but leaves its icon as it was.
 */
#include "widgets/orvy_buttons.h"

#include "core/tokens.h"
#include "theme/icons/orvy_icon.h"

#include <QPushButton>
#include <QStyle>

namespace orvy {

namespace {

QString roleName(OrvyButtonRole role)
{
    switch (role) {
    case OrvyButtonRole::Filled:
        return QStringLiteral("filled");
    case OrvyButtonRole::Outlined:
        return QStringLiteral("outlined");
    case OrvyButtonRole::Text:
        return QStringLiteral("text");
    case OrvyButtonRole::Icon:
        return QStringLiteral("icon");
    case OrvyButtonRole::Danger:
        return QStringLiteral("danger");
    }
    // Reached only by a value outside the enum, which is then treated as outlined.
    return QStringLiteral("outlined");
}

// A function rather than a stored colour, so each call reads the tokens in force at that time.
QColor filledForeground()
{
    return OrvyTokens::current().onPrimary;
}

QColor dangerForeground()
{
    return OrvyTokens::onFill(OrvyTokens::current().danger);
}

// Returns the colour function itself, not its result, so the icon can look the colour up later.
OrvyColorRef symbolColour(OrvyButtonRole role)
{
    switch (role) {
    case OrvyButtonRole::Filled:
        return &filledForeground;
    case OrvyButtonRole::Danger:
        return &dangerForeground;
    case OrvyButtonRole::Outlined:
        return &OrvyColors::ink;
    case OrvyButtonRole::Text:
    case OrvyButtonRole::Icon:
        return &OrvyColors::muted;
    }
    return &OrvyColors::ink;
}

} // namespace

void orvySetButtonRole(QAbstractButton *button, OrvyButtonRole role)
{
    button->setProperty(kOrvyRoleProperty, roleName(role));
    // Style sheet rules that select on a property are matched at polish; setting the property
    // alone would leave the old look.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

QPushButton *orvyButton(OrvyButtonRole role, const QString &text, const QString &symbol,
                        QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    orvySetButtonRole(button, role);
    button->setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty()) {
        button->setIcon(OrvyIcon::icon(symbol, symbolColour(role)));
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

QPushButton *orvyIconButton(const QString &symbol, const QString &accessibleName, QWidget *parent,
                            int iconSize)
{
    auto *button = new QPushButton(parent);
    orvySetButtonRole(button, OrvyButtonRole::Icon);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(OrvyIcon::icon(symbol, symbolColour(OrvyButtonRole::Icon)));
    button->setIconSize(QSize(iconSize, iconSize));
    // The box stays 32×32 whatever iconSize is; the default icon of 18 leaves 7 on each side.
    button->setFixedSize(32, 32);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    return button;
}

} // namespace orvy
