#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace orvy {

// A checkable button that shows and hides a part of the page ("Details"):
// Qt would call it a check box, which says "checked". It reads as a button
// that is expandable and says whether it is expanded; pressing it is a click.
class DisclosureAccessible : public QAccessibleWidget
{
public:
    explicit DisclosureAccessible(QAbstractButton *button);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QAbstractButton *button() const;
};

// Makes the checkable `button` read as a disclosure, and tells readers each
// time it opens or closes. Set before the button is first shown.
void setAccessibleDisclosure(QAbstractButton *button);

// Whether setAccessibleDisclosure() was called for `widget`.
bool isAccessibleDisclosure(const QWidget *widget);

} // namespace orvy
