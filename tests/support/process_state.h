#pragma once

namespace orvy {

namespace OrvyTest {

// Puts the interface's process-wide state back as a fresh process has it: the
// backend client's endpoint cache and tokens, the language (zh-CN), the accent
// and theme mode, and the dark brightness of the tokens. Tests of the
// interface call it before each test function, so no test sees another's
// leftovers.
void resetProcessState();

} // namespace OrvyTest

} // namespace orvy
