#pragma once

#include "dialogs/DialogScreen.h"
#include "services/StringRes.h"

#include <gtest/gtest.h>

namespace korvel {

// Dialog tests run with the English string tables of the build and a 1024 × 768 screen at
// 15 twips per pixel, whatever the machine has.
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CloseResStrings();
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
        SetDialogScreen(DialogScreenSize {1024, 768, 15});
    }
    void TearDown() override
    {
        SetDialogScreen(std::nullopt);
        SetResLanguage(0);
        SetProgramFolder("");
    }
};

} // namespace korvel
