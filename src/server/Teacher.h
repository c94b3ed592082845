#pragma once

#include "automation/HostContext.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class FormController;

// The teach server's public class: the host creates it, hands it the host context and a
// callback, and drives it with requests that become text commands of the controller. Members in
// the order of its automation interface. Create it with std::make_shared.
class Teacher : public virtual AutomationObject, public std::enable_shared_from_this<Teacher>
{
public:
    static constexpr const char *kCommonDataProgId = "TqbCoreData.TqbCoreData";

    Teacher() = default;
    ~Teacher() override;

    // 1. Creates the controller and the common data object; false (the host must then not use
    // the object) when either fails.
    bool Initialize(std::shared_ptr<HostContext> context,
                    std::shared_ptr<TeacherCallback> callback);
    // 2. Unloads the controller, releases everything and calls the callback's TeacherComplete.
    void Terminate();
    // 3. to 7. Requests; each only posts text commands, errors are ignored.
    void EditPart(const std::string &informationFile);
    void Measure();
    void RunMode();
    void ClosePart();
    void CloseTeacher();
    // 8., 9. Always true.
    bool TeacherActive() const { return true; }
    bool ReadyToClose() const { return true; }
    // 10. Posts "SHOWTEACHER".
    void TeacherShow();
    // 11. The argument-less MonitorEventPost of the context; the name is not passed on.
    void SignalEditStart(const std::string &name);
    // 12. The callback's EditStop.
    void SignalEditStop();
    // 13. Asks text 44225; on Yes the callback's TeacherExitRequest.
    void SignalExitRequest();
    // 14. Monitor event 8 with the one-element array (4).
    void SignalShellShow();
    // 15., 16.
    std::shared_ptr<HostContext> Context() const { return m_context; }
    std::shared_ptr<korvel::CommonData> CommonData() const { return m_commonData; }
    // 17. Passed through the controller and the window to the monitor's ProcessMessage.
    void MonitorMessagePost(int16_t id, const Variant &data);

    // The controller (nullptr before Initialize and after Terminate).
    std::shared_ptr<FormController> Controller() const { return m_controller; }

private:
    std::shared_ptr<HostContext> m_context;
    std::shared_ptr<TeacherCallback> m_callback;
    std::shared_ptr<korvel::CommonData> m_commonData;
    std::shared_ptr<FormController> m_controller;
};

} // namespace korvel
