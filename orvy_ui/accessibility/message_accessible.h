#pragma once

#include <QAccessibleWidget>

namespace orvy {

class OrvyMessage;

// A message card, named by its title with the detail as its description. A
// card in the danger colour is an error and reads as an alert; the others
// (notices, empty lists) are plain groups of text, except a report of a
// success, which is a status.
class MessageAccessible : public QAccessibleWidget
{
public:
    explicit MessageAccessible(OrvyMessage *message);

    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override;

private:
    OrvyMessage *message() const;
};

} // namespace orvy
