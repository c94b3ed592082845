#include "server/ServerStartup.h"

#include "automation/Variant.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace korvel {

namespace {

// Rounded to a 16-bit integer; a screen wider than 32767 twips keeps the largest width instead
// of failing the start.
int16_t ToInt16(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = RoundHalfEven(value);
    return static_cast<int16_t>(std::clamp(rounded, -32768.0, 32767.0));
}

} // namespace

int32_t StartServerProcess(const ServerStartupEnvironment &environment)
{
    if (environment.enableDialogSizing)
        environment.enableDialogSizing();

    const int32_t language = ConfiguredLanguage();
    ApplyStartupLanguage(language);

    auto screenRes = std::make_unique<ScreenRes>();
    screenRes->Initialize(ToInt16(environment.screenWidthTwips),
                          ToInt16(environment.twipsPerPixel));
    screenRes->SetXAspect(1);
    screenRes->SetYAspect(1.3f);
    ScreenRes::SetShared(std::move(screenRes));
    return language;
}

} // namespace korvel
