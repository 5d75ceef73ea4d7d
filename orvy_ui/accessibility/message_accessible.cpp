/*
 * Derives a message's name, description and role from the widget on each call, so later changes to
 * it show in the next answer.
 */
#include "accessibility/message_accessible.h"

#include "widgets/components/orvy_message.h"
#include "widgets/components/orvy_text.h"

namespace orvy {

MessageAccessible::MessageAccessible(OrvyMessage *message)
    : QAccessibleWidget(message, QAccessible::Grouping)
{
}

OrvyMessage *MessageAccessible::message() const
{
    return static_cast<OrvyMessage *>(widget());
}

QString MessageAccessible::text(QAccessible::Text kind) const
{
    // An accessible name set on the widget sends every kind of text to the base class, so the
    // detail text is then not used as the description.
    if (!widget()->accessibleName().isEmpty()
        || (kind != QAccessible::Name && kind != QAccessible::Description))
        return QAccessibleWidget::text(kind);
    if (kind == QAccessible::Name)
        return message()->titleText()->text();
    // The detail text may be null, which gives an empty description.
    return message()->detailText() ? message()->detailText()->text() : QString();
}

QAccessible::Role MessageAccessible::role() const
{
    if (message()->isError())
        return QAccessible::AlertMessage;
    return message()->isSuccess() ? QAccessible::StatusBar : QAccessible::Grouping;
}

} // namespace orvy
