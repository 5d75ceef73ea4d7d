#pragma once

namespace orvy {

// Everything that makes the interface usable without a mouse and without
// sight, for the whole application: the accessible factory, the accent focus
// ring and Enter on buttons. Called once by the application (and by tools and
// tests that show the widgets), after the QApplication exists; later calls
// change nothing.
void installAccessibility();

} // namespace orvy
