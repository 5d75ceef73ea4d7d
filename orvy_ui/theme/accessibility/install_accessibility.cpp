/*
 * Installs the accessible factory, then calls both singletons' instance() for its effect alone,
 * ignoring what it returns.
 */
#include "theme/accessibility/install_accessibility.h"

#include "theme/accessibility/accessible_factory.h"
#include "theme/keyboard/button_keys.h"
#include "theme/keyboard/focus_ring.h"

namespace orvy {

void installAccessibility()
{
    installAccessibleFactory();
    FocusRingTracker::instance();
    ButtonKeys::instance();
}

} // namespace orvy
