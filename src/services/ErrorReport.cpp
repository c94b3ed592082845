#include "services/ErrorReport.h"

#include "automation/NumberedError.h"
#include "services/OperatorDialogs.h"

namespace korvel {

void ShowErrorReport(const NumberedError &error)
{
    try {
        Dialogs().MessageBox(error.Description(), kOkOnly, "Error at: " + error.Source());
    } catch (...) {
    }
}

void ShowErrorReport(const std::exception &error)
{
    if (const auto *numbered = dynamic_cast<const NumberedError *>(&error)) {
        ShowErrorReport(*numbered);
        return;
    }
    try {
        Dialogs().MessageBox(error.what(), kOkOnly, "Error at: KorvelTeacher");
    } catch (...) {
    }
}

} // namespace korvel
