#pragma once

#include <QAccessibleWidget>

namespace orvy {

class OrvyDialog;

// The in-window dialog: a modal dialog named by its title, its text as the
// description, so a reader says what is asked when the focus moves into it.
class DialogAccessible : public QAccessibleWidget
{
public:
    explicit DialogAccessible(OrvyDialog *dialog);

    QAccessible::State state() const override;
};

} // namespace orvy
