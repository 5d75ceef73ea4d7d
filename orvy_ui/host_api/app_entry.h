#pragma once

#include "host_api/page_names.h"

#include <QString>

class QWidget;

namespace orvy {

class OrvyMethodChannel;
class OrvyPluginRegistry;

// What the host hands the interface library when it starts it.
struct OrvyHostContext
{
    QWidget *window = nullptr; // the frameless main window the interface fills
    OrvyMethodChannel *windowChannel = nullptr; // channel "orvy/window"
    OrvyPluginRegistry *plugins = nullptr;
    int initialPage = kHomePage; // the OrvyPageIndex shown first
    QString initialLesson; // a lesson to present at once (32 hex digits), or empty
    // The local backend's program, started when none is found; empty: never
    // start one (tests and tools that bring their own, or none on purpose).
    QString backendProgram;
};

// The one symbol the host resolves in App. Builds the interface into
// context->window and returns 0, or a non-zero code when it cannot start.
#define ORVY_APP_ENTRY_SYMBOL "orvyAppStart"
using OrvyAppStartFn = int (*)(const OrvyHostContext *context);

} // namespace orvy
