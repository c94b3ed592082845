#pragma once

#include "server/TeachJournal.h"
#include "server/TeachSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class AgentHost;
class CommandQueue;
class CommonData;
class HostContext;
class MainWindow;
class ProjectStore;

// The part program in hand: the scratch program, opening for edit, Measure and Run mode, saving
// and saving under a new name, the header that edit initialisation writes into a new program,
// and the runs of fixture programs, utilities and applications.
class ProgramSession
{
public:
    // Starts a program as a new process (never through a shell); false when it cannot start.
    using ProcessStarter = std::function<bool(const std::string &program,
                                              const std::vector<std::string> &arguments)>;

    // What the session reaches outside itself.
    struct Links
    {
        std::function<HostContext *()> host; // nullptr when there is none
        std::function<MainWindow *()> window; // nullptr when there is none
        std::function<std::shared_ptr<CommonData>()> commonData;
        std::function<void(const std::string &)> commandPost; // the controller's CommandPost
    };

    // The queue is asked whether the end of the work waits; the agent host carries the
    // commands of edit initialisation and runs.
    ProgramSession(Links links, CommandQueue &queue, AgentHost &agents);
    ~ProgramSession();

    // ---- The scratch program
    // Reads the folders and the operator's settings, empties the scratch folder (keeping
    // unsaved taught work aside), creates the scratch project and its information file.
    // Throws what fails.
    void PrepareScratch();
    // True while unsaved teach work that an earlier run left behind is still to be offered.
    bool HasLeftWork() const { return !m_leftWork.empty(); }
    // Offers the newest left work back (text 44910): Yes restores it into the editor as the
    // scratch program, changed and unsaved; No, and every older left work, is kept as a part
    // program in "Recovered" of the repository. Nothing is deleted.
    void OfferLeftWork();
    const std::string &ScratchInformationFile() const { return m_scratchInformationFile; }
    // Common\RepositoryRoot as read by PrepareScratch.
    const std::string &RepositoryRoot() const { return m_repositoryRoot; }
    bool IsScratch(const std::string &informationFile) const;
    // Lets the project store go.
    void Close();

    // ---- The program in hand
    const std::string &CurrentInformationFile() const { return m_currentInformationFile; }
    // The host's program information file becomes `informationFile`, and so the current one;
    // `source` names the step in an error.
    void SetCurrent(const std::string &informationFile, const char *source);
    // Offers to save a changed program; false when the operator cancelled or the save failed
    // (then a queued end of the work is dropped, after text 44980).
    bool PromptSaveChanges();
    // Each returns false after the error report box.
    // OpenForEdit of the scratch program clears it and writes its header unless `initialise` is
    // false (the scratch files already hold the program, as after a restore).
    bool OpenForEdit(const std::string &informationFile, bool initialise = true);
    bool StartMeasureMode();
    bool StartRunMode(const std::string &informationFile);
    bool SaveProgram();
    bool SaveProgramAs();
    // The information file the operator chose; "" when nothing was chosen.
    std::string SelectProgramToOpen();
    std::string SelectProgramToRun();

    // ---- Edit initialisation
    // Clears the program and writes its header from the machine and the operator's settings.
    void EditInit();
    // Offers to set the machine zeros once the readout asked for it.
    void EditCheckZeros();
    void SendDisplayMode();
    const std::string &DisplayModeCommandText() const { return m_displayModeCommand; }
    void CheckReferenceFrame16();
    void EstablishReferenceFrame16();

    // ---- Runs
    // Runs a fixture program: isAgent true when it is a compiled task to be posted; the file
    // is cleared when the program exists in no runnable form.
    void RunFixturePP(std::string &informationFile, bool &isAgent);
    // "@" + information file + "@" enters Run mode with that program, anything else with the
    // utility of that ProgID; false after the error report box.
    bool RunUtilityOrProgram(const std::string &text);
    void LaunchUtility();
    void LaunchApplication();
    void SetProcessStarter(ProcessStarter starter) { m_startProcess = std::move(starter); }

private:
    MainWindow &Window(const char *source) const;
    HostContext &Host(const char *source) const;
    void PostHeaderLine(const std::string &command, const std::string &line);
    void StartProcess(const std::string &program, const std::vector<std::string> &arguments);

    Links m_links;
    CommandQueue &m_queue;
    AgentHost &m_agents;
    std::shared_ptr<ProjectStore> m_projectStore;
    std::string m_scratchInformationFile;
    std::string m_scratchFolder;
    std::string m_repositoryRoot;
    std::string m_currentInformationFile;
    std::vector<TeachJournalEntry> m_leftWork;
    TeachSettings m_settings;
    std::string m_displayModeCommand;
    ProcessStarter m_startProcess;
};

} // namespace korvel
