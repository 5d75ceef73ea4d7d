/*
 * Installs the factory, then calls instance() on the two keyboard singletons and discards what
 * they return.
 */
#include "accessibility/install_accessibility.h"

#include "accessibility/accessible_factory.h"
#include "keyboard/button_keys.h"
#include "keyboard/focus_ring.h"

namespace orvy {

void installAccessibility()
{
    installAccessibleFactory();
    FocusRingTracker::instance();
    ButtonKeys::instance();
}

} // namespace orvy
