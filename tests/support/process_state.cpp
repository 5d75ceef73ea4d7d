/*
 * Overwrites language, palette mode, contrast, accent and colour brightness with fixed values
 * after resetting the API client, without looking at what was set before.
 */
#include "support/process_state.h"

#include "core/api/api_client.h"
#include "core/i18n.h"
#include "core/palette.h"

namespace orvy {

namespace OrvyTest {

void resetProcessState()
{
    OrvyApi::resetProcessState();
    I18n::setLanguage(QStringLiteral("zh-CN"));
    OrvyPalette::setMode(OrvyThemeMode::Dark);
    OrvyPalette::setContrast(OrvyContrast::Standard);
    OrvyPalette::setAccent(QColor::fromRgba(OrvyPalette::kDefaultAccent));
    OrvyColors::setDark(true);
}

} // namespace OrvyTest

} // namespace orvy
