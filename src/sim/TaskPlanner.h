#pragma once

#include "automation/Variant.h"
#include "controller/Controller.h"
#include "sim/SimPart.h"
#include "sim/SimTaskLine.h"

#include <functional>
#include <string>
#include <vector>

namespace korvel::sim {

// What a task component of the simulated workstation does: the controller command batches it
// sends, in order, and the code records it leaves in the instruction store when it completes.
struct TaskPlan
{
    std::string title; // shown in the workstation window
    std::string prompt; // what the operator is asked to do
    std::vector<std::vector<std::string>> batches;
    std::vector<Variant> records;
    std::string error; // not empty: the task cannot be carried out
    bool cancelled = false; // the operator declined: nothing is done, nothing recorded
};

// Builds the plan of a task line from the state of the controller simulator. One table maps the
// task ProgIDs (and the words of "MachineTasks.Agent") to their builders; every task measures
// on the simulated part, names its features with the controller's next feature number and
// honours "/NOCODE", "/MEASUREONLY", "/ACTUALSONLY", "/NOSKIPBLOCK", "/SETREFFRAME16" and the
// "//" options of its "/MEASURE=" wizard.
class TaskPlanner
{
public:
    // Asks the operator for a text (the controller command of TQSTRING); "" = cancelled.
    using AskText = std::function<std::string(const std::string &prompt)>;

    TaskPlanner(const controller::Controller &controller, AskText ask = {});

    TaskPlan Plan(const std::string &taskLine);
    // True when the ProgID names a task component of the simulated workstation.
    static bool IsTaskProgId(const std::string &progId);
    static std::vector<std::string> TaskProgIds();

private:
    struct Flags
    {
        bool code = true; // records are left
        bool actualsOnly = false;
    };
    using Builder = void (TaskPlanner::*)(const SimTaskLine &, TaskPlan &);

    static const std::vector<std::pair<std::string, Builder>> &Builders();
    static const std::vector<std::pair<std::string, Builder>> &MachineBuilders();

    // Measures the word's next part feature; returns its name.
    std::string Measure(const std::string &word, Flags flags, TaskPlan &plan);
    // Measures the part feature (machine coordinates); returns its name.
    std::string MeasureFeature(Feature machine, Flags flags, TaskPlan &plan);
    // The names of the last two features, measuring circles when fewer exist.
    std::vector<std::string> Sources(size_t count, Flags wizard, TaskPlan &plan);
    std::string NewName(const std::string &word);
    std::string Number(double value) const;
    std::string Point(Vec3 machine) const;
    // "VT x,y,z,i,j,k" of a touch (current coordinates and units).
    std::string VectorTouch(const TouchTarget &touch) const;
    void AddCommands(TaskPlan &plan, std::vector<std::string> batch, bool record, int kind = 2);
    Flags OwnFlags(const SimTaskLine &line) const;
    Flags WizardFlags(const SimTaskLine &line) const;
    int CountOf(const std::string &word) const;

    void MeasureTask(const SimTaskLine &line, TaskPlan &plan);
    void BoltCircleTask(const SimTaskLine &line, TaskPlan &plan);
    void ConstructTask(const SimTaskLine &line, TaskPlan &plan);
    void RelationTask(const SimTaskLine &line, TaskPlan &plan);
    void RefFrameTask(const SimTaskLine &line, TaskPlan &plan);
    void SelectTipTask(const SimTaskLine &line, TaskPlan &plan);
    void CalibrateTipTask(const SimTaskLine &line, TaskPlan &plan);
    void MachineTask(const SimTaskLine &line, TaskPlan &plan);
    void RecordMoveTask(const SimTaskLine &line, TaskPlan &plan);
    void WorkPlaneTask(const SimTaskLine &line, TaskPlan &plan);
    void FeatureDataTask(const SimTaskLine &line, TaskPlan &plan);

    void LocateSphere(const SimTaskLine &line, TaskPlan &plan);
    void ProbeAngle(const SimTaskLine &line, TaskPlan &plan);
    void SetOrigin(const SimTaskLine &line, TaskPlan &plan);
    void OffsetAngle(const SimTaskLine &line, TaskPlan &plan);
    void OffsetCoordinates(const SimTaskLine &line, TaskPlan &plan);
    void AutoLevel(const SimTaskLine &line, TaskPlan &plan);
    void SaveDatum(const SimTaskLine &line, TaskPlan &plan);
    void RecallDatum(const SimTaskLine &line, TaskPlan &plan);
    void DeleteDatum(const SimTaskLine &line, TaskPlan &plan);
    void Operator(const SimTaskLine &line, TaskPlan &plan);
    void UserInstruction(const SimTaskLine &line, TaskPlan &plan);
    void Identification(const SimTaskLine &line, TaskPlan &plan);
    void ReadPosition(const SimTaskLine &line, TaskPlan &plan);
    void TempComp(const SimTaskLine &line, TaskPlan &plan);
    void Park(const SimTaskLine &line, TaskPlan &plan);
    void DeleteFeature(const SimTaskLine &line, TaskPlan &plan);
    void TqString(const SimTaskLine &line, TaskPlan &plan);

    const controller::Controller &m_controller;
    AskText m_ask;
    int m_nextNumber = 1;
    std::vector<std::string> m_planned; // features measured earlier in this plan
    Flags m_flags;
};

} // namespace korvel::sim
