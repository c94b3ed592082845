/*
 * Connects the host to a FormController. Initialize wires in the host context, the callback, the
 * controller and a CommonData component, and Terminate unloads and releases them before telling
 * the callback. The request methods forward to the controller while one exists, each inside
 * Contained under its own name, and the Signal methods pass window events back to the host. A host
 * call can wait in an event loop while the host ends the teacher, so Initialize checks after each
 * such step that its controller is still current, and Terminate defers itself while a host call is
 * in flight.
 */
#include "server/Teacher.h"

#include "automation/ComponentRegistry.h"
#include "automation/MonitorEvent.h"
#include "automation/NumberedError.h"
#include "server/FormController.h"
#include "server/HostCalls.h"
#include "services/Contain.h"
#include "services/ErrorReport.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

namespace korvel {

Teacher::~Teacher()
{
    // The controller is still set only when Terminate never ran, because Terminate moves it out.
    if (m_controller) {
        Contained("Teacher.~Teacher", [&] { m_controller->Unload(); });
    }
}

bool Teacher::Initialize(std::shared_ptr<HostContext> context,
                         std::shared_ptr<TeacherCallback> callback)
{
    // Held here: a host call below waits in an event loop, and the host may end the teacher
    // meanwhile. What Terminate released is then not used again.
    auto self = shared_from_this();
    // The local copy is compared with m_controller after each host call: Terminate clears the
    // member, so a mismatch means the teacher was ended meanwhile.
    auto controller = std::make_shared<FormController>();
    try {
        m_context = context;
        m_callback = std::move(callback);
        m_controller = controller;
        if (!controller->Initialize(self)) {
            // Terminate also calls TeacherComplete on the callback just stored.
            Terminate();
            return false;
        }
        if (m_controller != controller)
            return false; // terminated during a host call
        auto commonData
            = ComponentRegistry::Instance().CreateAs<korvel::CommonData>(kCommonDataProgId);
        m_commonData = commonData;
        const int32_t process = context->CommonDataProcess();
        const int32_t handle = context->CommonDataHandle();
        if (m_controller != controller)
            return false;
        // Uses the parameter context, not m_context, which Terminate may already have reset.
        commonData->Initialize(process, handle);
        return m_controller == controller;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        // A half-started server must not go on ticking behind the host's back.
        if (m_controller == controller)
            Terminate();
        return false;
    }
}

void Teacher::Terminate()
{
    // Not inside a host call waiting for its answer: the code that made it still works on the
    // controller and the window. It runs once the call has returned.
    if (HostCallsInFlight() > 0) {
        // The deferred call holds only a weak pointer, so a teacher released meanwhile is neither
        // kept alive nor terminated.
        RunWhenNoHostCall([weak = weak_from_this()] {
            if (auto alive = weak.lock())
                alive->Terminate();
        });
        return;
    }
    // The host may drop its reference from inside TeacherComplete.
    auto self = weak_from_this().lock();
    // Moving the members out makes a second Terminate find nothing, so Unload and TeacherComplete
    // run at most once per Initialize. The host is told only after everything is released.
    if (auto controller = std::move(m_controller)) {
        Contained("Teacher.Terminate", [&] { controller->Unload(); });
    }
    m_commonData.reset();
    m_context.reset();
    if (auto callback = std::move(m_callback)) {
        Contained("Teacher.Terminate", [&] { callback->TeacherComplete(); });
    }
}

void Teacher::EditPart(const std::string &informationFile)
{
    Contained("Teacher.EditPart", [&] {
        if (m_controller)
            m_controller->RequestEditPart(informationFile);
    });
}

void Teacher::Measure()
{
    Contained("Teacher.Measure", [&] {
        if (m_controller)
            m_controller->RequestMeasure();
    });
}

void Teacher::RunMode()
{
    Contained("Teacher.RunMode", [&] {
        if (m_controller)
            m_controller->RequestRunMode();
    });
}

void Teacher::ClosePart()
{
    Contained("Teacher.ClosePart", [&] {
        if (m_controller)
            m_controller->RequestClosePart(false);
    });
}

void Teacher::CloseTeacher()
{
    Contained("Teacher.CloseTeacher", [&] {
        if (m_controller)
            m_controller->RequestCloseApp();
    });
}

void Teacher::TeacherShow()
{
    Contained("Teacher.TeacherShow", [&] {
        if (m_controller)
            m_controller->ShowTeacher();
    });
}

void Teacher::SignalEditStart(const std::string &)
{
    try {
        // The edit-start text is ignored; only an event without arguments is posted.
        if (!m_context)
            throw NumberedError(kGeneralError, "Teacher.SignalEditStart",
                                "The teacher has no host context.");
        m_context->MonitorEventPost();
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
}

void Teacher::SignalEditStop()
{
    try {
        if (!m_callback)
            throw NumberedError(kGeneralError, "Teacher.SignalEditStop",
                                "The teacher has no callback object.");
        m_callback->EditStop();
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
}

void Teacher::SignalExitRequest()
{
    try {
        // The host hears of the exit request only after the operator answers Yes; with no callback
        // nothing follows.
        if (Dialogs().MessageBox(GetResString(44225), kYesNo, GetResString(42178)) != kResultYes)
            return;
        if (m_callback)
            m_callback->TeacherExitRequest();
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
}

void Teacher::SignalShellShow()
{
    try {
        if (!m_context)
            throw NumberedError(kGeneralError, "Teacher.SignalShellShow",
                                "The teacher has no host context.");
        // Posts HostShown with a one-element array holding kHostShownKind.
        m_context->MonitorEventPost(ToId(MonitorEvent::HostShown),
                                    Variant::ArrayOf({Variant(kHostShownKind)}));
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
}

void Teacher::MonitorMessagePost(int16_t id, const Variant &data)
{
    // There is no Contained or try here, so an exception from the controller reaches the caller.
    if (m_controller)
        m_controller->MonitorMessagePost(id, data);
}

} // namespace korvel
