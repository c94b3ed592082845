#pragma once

#include "RepositoryFixture.h"
#include "dialogs/DialogTest.h"
#include "repository/FormSelectPart.h"
#include "services/RegEntry.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"
#include "support/qt/ModalHelpers.h"

#include <QPointer>
#include <QTimer>

#include <functional>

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

    // Runs the action on the part selection dialog once it is up and its scan has ended.
    static void WhenReady(std::function<void(FormSelectPart *)> action)
    {
        test::WhenModal([action](QWidget *dialog) {
            ActWhenIdle(qobject_cast<FormSelectPart *>(dialog), action);
        });
    }
    static void ActWhenIdle(QPointer<FormSelectPart> form,
                            std::function<void(FormSelectPart *)> action)
    {
        if (!form)
            return;
        if (form->Scanning() || !form->Activated()) {
            QTimer::singleShot(5, [form, action] { ActWhenIdle(form, action); });
            return;
        }
        action(form);
    }

    test::TempRegistry registry;
    test::TempDir dir;
    std::string repository = dir.File("Programs");
    test::ScriptedOperatorDialogs dialogs;
};

} // namespace korvel
