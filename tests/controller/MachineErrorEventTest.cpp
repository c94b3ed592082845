// The error events of machine errors: each kind has its own number and text, and an emergency
// stop says so to the operator rather than a general failure.
#include "controller/Controller.h"
#include "machine/VirtualMachine.h"
#include "services/StringRes.h"

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::controller;
using machine::MachineError;
using machine::MachineErrorKind;

namespace {

// A virtual machine whose next motion ends with the given error.
class FailingMachine : public machine::VirtualMachine
{
public:
    // While its kind is None, MoveTo passes through to the real motion; once set, every later
    // MoveTo reports this error and fails, because it is never cleared.
    MachineError next;
    bool MoveTo(machine::Vec3 target) override
    {
        if (next.kind == MachineErrorKind::None)
            return VirtualMachine::MoveTo(target);
        ReportError(next);
        return false;
    }
};

TEST(MachineErrorEvent, EachKindHasItsNumberAndText)
{
    // The resource folder and language are set before any text is built, since the expected texts
    // below are compared character for character.
    SetProgramFolder(KORVEL_BIN_DIR);
    SetResLanguage(1033);
    struct Case
    {
        MachineErrorKind kind;
        const char *text;
        int32_t number;
        std::string shown;
    };
    const Case cases[] = {
        {MachineErrorKind::EmergencyStop, "The machine reports by itself: Emergency stop", 1018,
         "Emergency stop on the machine (The machine reports by itself: Emergency stop). "
         "Release it and make the machine safe before going on."},
        {MachineErrorKind::Aborted, "", 1014, "The motion was aborted"},
        {MachineErrorKind::Link, "The machine at 10.0.0.7 did not answer", 1016,
         "The machine failed: The machine at 10.0.0.7 did not answer"},
        {MachineErrorKind::Refused, "There is no tip 12", 1017,
         "The machine refused the request: There is no tip 12"},
    };
    for (const Case &c : cases) {
        FailingMachine machine;
        Controller controller(machine);
        // Notices from building the controller are drained first, so only those caused by the
        // failing command are counted.
        controller.TakeNotices();
        // The error is armed only after construction, so the move of the AM command is what meets
        // it.
        machine.next = {c.kind, c.text};
        controller.Execute("AM 10,10,-10");
        std::vector<std::pair<int32_t, std::string>> errors;
        // Only Error events are kept: field 0 holds the number and field 2 the text shown to the
        // operator.
        for (const ControllerNotice &notice : controller.TakeNotices())
            if (notice.kind == ControllerNotice::Kind::Event && notice.event == MonitorEvent::Error)
                errors.emplace_back(notice.data.At(0).ToLong(), notice.data.At(2).ToString());
        // Streaming the number names the failing case if the count is not exactly one.
        ASSERT_EQ(errors.size(), 1u) << c.number;
        EXPECT_EQ(errors[0].first, c.number);
        EXPECT_EQ(errors[0].second, c.shown);
        // The free functions must agree with the event: for Aborted with an empty text the result
        // is just "The motion was aborted", with no colon part.
        EXPECT_EQ(MachineErrorNumber(c.kind), c.number);
        EXPECT_EQ(MachineErrorDescription({c.kind, c.text}), c.shown);
    }
}

} // namespace
