#pragma once

#include "language/VBToken.h"

namespace korvel {

// The token scanner component registered as "DIDizi.Scanner": the language's own scanner
// (VBTokenScanner) as an outside component, so that VBScan creates it by ProgID like any
// replacement a site might register instead.
class VBScanComponent final : public VBTokenScanner
{
};

// Registers "DIDizi.Scanner" in the component registry (replacing an earlier registration).
// Called once at program start; static libraries never register anything on their own.
void RegisterScannerComponent();

} // namespace korvel
