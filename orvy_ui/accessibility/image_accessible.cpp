/*
 * Describes a network image as a graphic whose busy flag follows the loading state each time it is
 * asked.
 */
#include "accessibility/image_accessible.h"

#include "widgets/controls/orvy_network_image.h"

namespace orvy {

ImageAccessible::ImageAccessible(OrvyNetworkImage *image)
    : QAccessibleWidget(image, QAccessible::Graphic)
{
}

QAccessible::State ImageAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.busy
        = static_cast<OrvyNetworkImage *>(widget())->state() == OrvyNetworkImage::State::Loading;
    return state;
}

void *ImageAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Qt reaches the image methods only through this cast. The static_cast is needed because the
    // image base is a second base class at its own offset, which a void pointer cannot correct
    // later.
    if (type == QAccessible::ImageInterface)
        return static_cast<QAccessibleImageInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ImageAccessible::imageDescription() const
{
    return text(QAccessible::Description);
}

QSize ImageAccessible::imageSize() const
{
    return widget()->size();
}

QPoint ImageAccessible::imagePosition() const
{
    // rect() is in screen coordinates, so this is a screen position.
    return rect().topLeft();
}

} // namespace orvy
