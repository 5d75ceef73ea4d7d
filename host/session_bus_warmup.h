#pragma once

namespace orvy {

// Qt's screen-reader bridge connects to the desktop's session bus the moment
// the first widget is given an accessible name, and the main thread waits for
// that connection (where no bus address is set, the bus library even starts a
// helper program to find one). Begun on a worker right after the application
// object exists, the connection is made while the interface library loads, and
// the bridge finds it ready. Call once, after QApplication is made.
void connectSessionBusAhead();

} // namespace orvy
