#pragma once

namespace orvy {

// On Linux the browser engine keeps the pages it shows out of the
// accessibility tree unless the environment asks for them; the courseware
// and the models are what a class reads, so they are always asked for. A
// value already in the environment is left as it is. Must run before the
// engine starts.
void exposeWebPagesToScreenReaders();

} // namespace orvy
