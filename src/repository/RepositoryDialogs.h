#pragma once

#include "services/OperatorDialogs.h"

namespace korvel {

// The seam entries of the part-program repository answered by the real dialogs: part
// selection, part information, the utility and application lists and the About window.
// The other questions are answered as the console does; the Qt operator dialogs forward these
// five entries here once InstallRepositoryDialogs has run.
class RepositoryDialogs : public ConsoleOperatorDialogs
{
public:
    PartSelection SelectPart(const PartSelectionOptions &options) override;
    bool PartInformation(const std::string &folder, const std::string &informationFile) override;
    std::string SelectUtility() override;
    std::string SelectApplication() override;
    void ShowAbout() override;
};

// Hands one RepositoryDialogs to the Qt operator dialogs for the rest of the process. A
// program calls it after InstallQtOperatorDialogs.
void InstallRepositoryDialogs();

} // namespace korvel
