/*
 * Registers a factory under the scanner ProgID that makes a new VBScanComponent for each creation
 * request.
 */
#include "language/VBScanComponent.h"

#include "automation/ComponentRegistry.h"
#include "language/VBScan.h"

#include <memory>

namespace korvel {

void RegisterScannerComponent()
{
    ComponentRegistry::Instance().Register(kScannerProgId,
                                           [] { return std::make_shared<VBScanComponent>(); });
}

} // namespace korvel
