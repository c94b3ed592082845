#pragma once

#include "RepositoryFixture.h"
#include "dialogs/DialogTest.h"
#include "repository/FormSelectPart.h"
#include "services/RegEntry.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"
#include "support/qt/ModalHelpers.h"
#include "support/qt/PartSelection.h"

namespace korvel {

// Dialog tests of the repository: the build's string tables, a 1024-pixel screen, a
// configuration store of their own whose repository root is a fresh folder, and scripted
// answers for every question the dialogs ask through the seam.
class RepositoryDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        test::MakeFolder(repository);
        RegEntry settings;
        settings.CreateKey("Korvel\\Settings");
        settings.SetString("RepositoryRoot", repository + "/");
    }

    void SetTouchScreen(bool on)
    {
        RegEntry settings;
        settings.CreateKey("Korvel\\Settings");
        settings.SetBoolean("Touchscreen", on);
    }

    test::TempRegistry registry;
    test::TempDir dir;
    std::string repository = dir.File("Programs");
    test::ScriptedOperatorDialogs dialogs;
};

} // namespace korvel
