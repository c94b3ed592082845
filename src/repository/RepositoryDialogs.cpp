/*
 * Connects the repository entries of the operator dialogs to Qt forms. Each entry builds its form
 * on the stack, runs it until the operator closes it, and returns what it yields. Part selection
 * copies the caller's options onto the form and gives it a name check backed by the project store.
 * The utility and application lists catch a std::exception, report it and return an empty string.
 * InstallRepositoryDialogs hands one function-static instance to SetRepositoryDialogs.
 */
#include "repository/RepositoryDialogs.h"

#include "automation/ComponentRegistry.h"
#include "automation/ProjectStore.h"
#include "dialogs/QtOperatorDialogs.h"
#include "repository/FormAbout.h"
#include "repository/FormLaunchers.h"
#include "repository/FormPartInfo.h"
#include "repository/FormSelectPart.h"
#include "services/ErrorReport.h"
#include "services/RegEntry.h"

#include <memory>

namespace korvel {

namespace {

// The project store's name check; the store is created from "PartProjectManagerProgID" when
// first needed. A store that cannot be created accepts no name.
ProgramTest::NameValidator StoreValidator()
{
    // The store sits behind a second shared_ptr. Every copy of the returned std::function then
    // shares one slot, so a store created through one copy is seen by all the others.
    auto store = std::make_shared<std::shared_ptr<ProjectStore>>();
    return [store](const std::string &name) {
        // The store is created on the first name check, not when the dialog opens. While the slot
        // is still empty, each call tries again.
        if (!*store) {
            RegEntry settings;
            settings.OpenKey("Korvel\\Settings");
            *store = ComponentRegistry::Instance().CreateAs<ProjectStore>(
                settings.GetString("PartProjectManagerProgID"));
        }
        return (*store)->ValidatePartName(name);
    };
}

} // namespace

PartSelection RepositoryDialogs::SelectPart(const PartSelectionOptions &options)
{
    FormSelectPart form;
    form.SetMustExist(options.mustExist);
    form.SetExeRequired(options.executableRequired);
    form.SetSourceRequired(options.sourceRequired);
    form.SetRepositoryOnly(options.repositoryOnly);
    form.SetValidateName(options.validateName);
    // Each SelectPart builds a new validator, so a store created for one dialog is not reused by
    // the next.
    form.SetNameValidator(StoreValidator());
    if (!options.title.empty())
        form.SetTitle(options.title);
    if (options.helpId != 0)
        form.SetHelpId(options.helpId);
    PartSelection selection;
    selection.name = form.SelectPart();
    // An empty name counts as no choice. The folder is still read back from the form, whatever the
    // outcome.
    selection.chosen = !selection.name.empty();
    selection.folder = form.Folder();
    return selection;
}

bool RepositoryDialogs::PartInformation(const std::string &folder,
                                        const std::string &informationFile)
{
    FormPartInfo form;
    return form.Display(folder, informationFile);
}

std::string RepositoryDialogs::SelectUtility()
{
    try {
        FormCMMUtilities form;
        return form.SelectUtility();
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return {};
    }
}

std::string RepositoryDialogs::SelectApplication()
{
    try {
        FormRunApplications form;
        return form.SelectApplication();
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return {};
    }
}

void RepositoryDialogs::ShowAbout()
{
    FormAbout form;
    form.exec();
}

void InstallRepositoryDialogs()
{
    // The function-local static lives until the process ends, so the pointer given to
    // SetRepositoryDialogs stays valid. Calling this again passes the same object.
    static RepositoryDialogs dialogs;
    SetRepositoryDialogs(&dialogs);
}

} // namespace korvel
