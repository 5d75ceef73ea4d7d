#pragma once

namespace orvy {

// Chromium refuses to start as root with its sandbox on, and CI runs as root;
// so only for root, and only when the environment does not say otherwise, the
// engine's sandbox is switched off. A normal user always keeps it. Must run
// before the QApplication is made.
void relaxWebEngineSandboxForRoot();

} // namespace orvy
