/*
 * Registers each component group of the teach program, one call per group: server components,
 * monitor, report engine, part display, scanner and project store, in that order.
 */
#include "teachwin/TeachComponents.h"

#include "components/ProjectStoreComponent.h"
#include "components/TqbReportEngine.h"
#include "components/ui/PartDisplayGraphics.h"
#include "language/VBScanComponent.h"
#include "monitors/Monitor.h"
#include "server/ServerComponents.h"

namespace korvel {

void RegisterTeachComponents()
{
    RegisterServerComponents();
    RegisterMonitorComponent();
    RegisterReportEngine();
    RegisterPartDisplay();
    RegisterScannerComponent();
    RegisterProjectStore();
}

} // namespace korvel
