#include "host_api/web_view.h"

namespace orvy {

OrvyWebView::~OrvyWebView() = default;

} // namespace orvy
