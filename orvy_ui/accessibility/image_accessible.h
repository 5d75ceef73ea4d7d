#pragma once

#include <QAccessibleWidget>

namespace orvy {

class OrvyNetworkImage;

// A picture fetched from an address: a graphic named by its accessible name
// (what it shows), busy while it is being fetched.
class ImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit ImageAccessible(OrvyNetworkImage *image);

    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QString imageDescription() const override;
    QSize imageSize() const override;
    QPoint imagePosition() const override;
};

} // namespace orvy
