#pragma once

#include "host_api/method_channel.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace orvy {

// The host's side of channel "orvy/window": the interface's title bar asks the
// host to act on the one window. Names are compared exactly; anything else,
// and any call after the window has gone, is not implemented.
namespace OrvyWindowChannel {

// Acts on `window` for one call and returns the reply. A null window (already
// destroyed) gets not-implemented and nothing happens. "setDisplaySize" takes
// the size in percent as its argument and answers how long the windows were
// away (milliseconds); a size that is not offered is an error.
OrvyMethodReply handle(QWidget *window, const QString &method, const QVariant &arguments = {});

// Installs the handler on `channel`. The window is held weakly, so the handler
// never keeps a closed window alive and answers not-implemented afterwards.
void install(OrvyMethodChannel &channel, QWidget *window);

} // namespace OrvyWindowChannel

} // namespace orvy
