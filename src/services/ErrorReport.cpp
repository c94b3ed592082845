/*
 * Shows an error to the operator as an OK-only message box through Dialogs(); a failure while
 * showing it is contained and traced instead of thrown.
 */
#include "services/ErrorReport.h"

#include "automation/NumberedError.h"
#include "services/Contain.h"
#include "services/OperatorDialogs.h"

namespace korvel {

void ShowErrorReport(const NumberedError &error)
{
    Contained("ShowErrorReport", [&] {
        Dialogs().MessageBox(error.Description(), kOkOnly, "Error at: " + error.Source());
    });
}

void ShowErrorReport(const std::exception &error)
{
    // A NumberedError that arrives as a std::exception goes to the other overload, so its own
    // source titles the box.
    if (const auto *numbered = dynamic_cast<const NumberedError *>(&error)) {
        ShowErrorReport(*numbered);
        return;
    }
    Contained("ShowErrorReport",
              [&] { Dialogs().MessageBox(error.what(), kOkOnly, "Error at: KorvelTeacher"); });
}

} // namespace korvel
