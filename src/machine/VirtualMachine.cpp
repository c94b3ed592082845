#include "machine/VirtualMachine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace korvel::machine {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint64_t Mix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// A uniform number in (0, 1) from a hash.
double Unit(uint64_t x)
{
    return (static_cast<double>(Mix(x) >> 11) + 0.5) / 9007199254740992.0;
}

uint64_t HashName(const std::string &name)
{
    uint64_t hash = 1469598103934665603ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// A number of micrometres as an integer, the key of a touch's noise.
uint64_t Key(double value, double resolution)
{
    return static_cast<uint64_t>(static_cast<int64_t>(std::llround(value / resolution)));
}

bool AllDigits(const std::string &text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

bool IsVirtualTipName(const std::string &name)
{
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return true;
    // A<angle>B<angle>
    if (name.size() < 4 || (name[0] != 'A' && name[0] != 'a'))
        return false;
    const size_t b = name.find_first_of("Bb", 1);
    if (b == std::string::npos)
        return false;
    return AllDigits(name.substr(1, b - 1)) && AllDigits(name.substr(b + 1));
}

VirtualMachine::VirtualMachine(std::string stateFile, uint64_t seed)
    : m_stateFile(std::move(stateFile))
    , m_seed(seed)
{
    LoadState();
}

bool VirtualMachine::InVolume(Vec3 p)
{
    const Vec3 lo = VolumeMinimum(), hi = VolumeMaximum();
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.x >= lo.x
        && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

double VirtualMachine::ActualTipRadius(const std::string &name)
{
    // 0.9980 .. 0.9990 mm: the probe triggers a little before the ball's nominal contact
    return NominalTipRadius() - 0.0010 - 0.0010 * Unit(HashName(name));
}

void VirtualMachine::ClearCalibrations()
{
    m_calibrations.clear();
    SaveState();
}

bool VirtualMachine::Fail(MachineErrorKind kind, const std::string &text)
{
    ReportError({kind, text});
    return false;
}

VirtualMachine::MotionScope::MotionScope(VirtualMachine &machine)
    : m_machine(machine)
{
    std::lock_guard lock(m_machine.m_abortMutex);
    ++m_machine.m_motions;
}

VirtualMachine::MotionScope::~MotionScope()
{
    std::lock_guard lock(m_machine.m_abortMutex);
    if (--m_machine.m_motions == 0)
        m_machine.m_abort = false;
}

void VirtualMachine::Abort()
{
    std::lock_guard lock(m_abortMutex);
    if (m_motions > 0)
        m_abort = true;
}

bool VirtualMachine::TakeAbort()
{
    std::lock_guard lock(m_abortMutex);
    return std::exchange(m_abort, false);
}

bool VirtualMachine::Check(Vec3 target, MachineError *error)
{
    MachineError failure;
    if (TakeAbort())
        failure = {MachineErrorKind::Aborted, "The motion was aborted"};
    else if (!m_homed)
        failure = {MachineErrorKind::NotHomed, "The machine is not homed"};
    else if (!InVolume(target))
        failure = {MachineErrorKind::OutOfVolume, "The target lies outside the machine volume"};
    else
        return true;
    if (error)
        *error = failure;
    return Fail(failure.kind, failure.text);
}

bool VirtualMachine::Home()
{
    MotionScope motion(*this);
    m_homed = true;
    m_position = {};
    ReportPosition(m_position);
    return true;
}

bool VirtualMachine::MoveTo(Vec3 target)
{
    MotionScope motion(*this);
    if (!Check(target))
        return false;
    m_position = target;
    ReportPosition(m_position);
    return true;
}

bool VirtualMachine::FirstContact(Vec3 start, Vec3 direction, double length, double radius,
                                  double &best) const
{
    bool found = false;
    best = length;
    for (const VirtualSurface &surface : m_part.Surfaces()) {
        // a surface whose bounding sphere the probe does not come near (before the contact
        // found so far) cannot be met first
        const double along = std::clamp(Dot(surface.boundCentre - start, direction), 0.0, best);
        const Vec3 off = start + direction * along - surface.boundCentre;
        const double near = surface.boundRadius + radius + 1e-3;
        if (Dot(off, off) > near * near)
            continue;
        double t = 0;
        double reach = length; // past this the surface can no longer be met
        if (surface.kind == VirtualSurface::Kind::Plane) {
            // A plane is met no sooner than where the probe comes within its radius and form
            // of the unbounded plane: the march starts there (or the plane is never met). Nor
            // later than where it has passed that band: from there on it is inside the
            // material's side, so a path through an opening is not marched to its end.
            const double height = Dot(start - surface.point, surface.axis);
            const double closing = -Dot(direction, surface.axis);
            const double form = std::fabs(surface.form);
            const double clear = height - radius - form;
            // never out of reach on the free side: it cannot be touched from there
            if (std::max(height, height - closing * best) <= radius - form)
                continue;
            if (clear > 0) {
                if (closing <= 0 || clear / closing > best)
                    continue;
                t = clear / closing;
            }
            if (closing > 0)
                reach = (height - radius + form) / closing + 1e-6;
        }
        double previous = 0;
        bool valid = surface.Distance(start + direction * t, previous);
        if (valid && previous <= radius) {
            if (t > 0) {
                // already within reach where the march would start: the contact is here
                found = true;
                best = t;
            }
            continue; // at the start: the probe starts in the material's side of this surface
        }
        // March along the path: the step is the gap to the surface (it cannot be crossed in
        // less), or a short step where the surface does not reach.
        for (int i = 0; i < 4000 && t <= best && t <= reach; ++i) {
            double gap = 0;
            const bool here = surface.Distance(start + direction * t, gap);
            if (here && gap - radius <= 1e-9) {
                if (!valid) {
                    // entered the surface's extent already past it: not a contact
                    break;
                }
                found = true;
                best = t;
                break;
            }
            valid = here;
            t += here ? std::max(gap - radius, 1e-6) : 0.05;
        }
    }
    return found;
}

double VirtualMachine::Noise(Vec3 target, Vec3 approach) const
{
    uint64_t key = Mix(m_seed);
    for (double v : {target.x, target.y, target.z})
        key = Mix(key ^ Key(v, 0.001));
    for (double v : {approach.x, approach.y, approach.z})
        key = Mix(key ^ Key(v, 0.001));
    // Box-Muller
    const double u1 = Unit(key), u2 = Unit(key + 1);
    return ProbeNoise() * std::sqrt(-2 * std::log(u1)) * std::cos(2 * kPi * u2);
}

TouchResult VirtualMachine::Touch(Vec3 target, Vec3 approach)
{
    MotionScope motion(*this);
    TouchResult result;
    if (Length(approach) < 1e-12 || !std::isfinite(Length(approach))) {
        result.error = {MachineErrorKind::Refused, "The touch has no approach direction"};
        ReportError(result.error);
        return result;
    }
    approach = Normalised(approach);
    result.approach = approach;
    const double nominal = Tip().radius;
    const Vec3 start = target - approach * (m_approach + nominal);
    const double length = m_approach + m_search;
    const Vec3 end = start + approach * length;
    if (!Check(start, &result.error) || !Check(end, &result.error)) {
        if (result.error.kind == MachineErrorKind::OutOfVolume)
            result.error.text = "The touch lies outside the machine volume";
        return result;
    }
    m_position = start;
    ReportPosition(m_position);
    double t = 0;
    if (!FirstContact(start, approach, length, ActualTipRadius(m_tip), t)) {
        ReportPosition(end);
        ReportPosition(m_position);
        result.error = {MachineErrorKind::NoSurface, "The probe found no surface"};
        ReportError(result.error);
        return result;
    }
    result.touched = true;
    result.centre = start + approach * (t + Noise(target, approach));
    ReportPosition(result.centre);
    ReportPosition(m_position);
    return result;
}

TipInfo VirtualMachine::Tip() const
{
    TipInfo tip;
    tip.name = m_tip;
    auto found = m_calibrations.find(m_tip);
    tip.calibrated = found != m_calibrations.end();
    tip.radius = tip.calibrated ? found->second : NominalTipRadius();
    return tip;
}

bool VirtualMachine::SelectTip(const std::string &name)
{
    if (!IsVirtualTipName(name))
        return Fail(MachineErrorKind::Refused, "There is no tip " + name);
    m_tip = name;
    return true;
}

bool VirtualMachine::SetTipCalibration(const std::string &name, double radius)
{
    if (!IsVirtualTipName(name) || !std::isfinite(radius) || radius <= 0 || radius > 25)
        return Fail(MachineErrorKind::Refused, "The calibration of tip " + name + " is refused");
    m_calibrations[name] = radius;
    SaveState();
    return true;
}

void VirtualMachine::SetSpeed(double speed)
{
    if (std::isfinite(speed) && speed > 0)
        m_speed = speed;
}

void VirtualMachine::SetTouchSpeed(double speed)
{
    if (std::isfinite(speed) && speed > 0)
        m_touchSpeed = speed;
}

void VirtualMachine::SetProbingDistances(double approach, double search)
{
    if (std::isfinite(approach) && approach > 0 && approach < 100)
        m_approach = approach;
    if (std::isfinite(search) && search > 0 && search < 100)
        m_search = search;
}

// The state file: a line "tip NAME RADIUS" per calibrated tip; other lines are ignored.
void VirtualMachine::LoadState()
{
    if (m_stateFile.empty())
        return;
    std::ifstream in(m_stateFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word, name;
        double radius = 0;
        if (fields >> word >> name >> radius && word == "tip" && IsVirtualTipName(name)
            && std::isfinite(radius) && radius > 0 && radius <= 25)
            m_calibrations[name] = radius;
    }
}

void VirtualMachine::SaveState() const
{
    if (m_stateFile.empty())
        return;
    // written beside and renamed over: a crash never leaves half a file
    const std::string temporary = m_stateFile + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "# tip calibrations of the virtual machine: tip NAME EFFECTIVE-RADIUS-MM\n";
        char buffer[64];
        for (const auto &[name, radius] : m_calibrations) {
            std::snprintf(buffer, sizeof buffer, "%.9f", radius);
            out << "tip " << name << " " << buffer << "\n";
        }
        out.flush();
        if (!out)
            return;
    }
    std::rename(temporary.c_str(), m_stateFile.c_str());
}

} // namespace korvel::machine
