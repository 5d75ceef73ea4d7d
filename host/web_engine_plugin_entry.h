#pragma once

class QWidget;

namespace orvy {

class OrvyWebView;

// The one symbol of the web-view plug-in library: a new view on top of the
// browser engine, owned by the caller. The host resolves it by name the first
// time a page asks for a web view, so the engine's libraries are mapped only
// then.
#define ORVY_WEB_ENGINE_ENTRY_SYMBOL "orvyCreateWebEngineView"
using OrvyCreateWebEngineViewFn = OrvyWebView *(*)(QWidget *parent);

} // namespace orvy
