/*
 * Drives a PartDisplay from monitor events and two colour settings. ProcessEvent looks up the
 * display on each call and does nothing without one; geometry events are decoded into a
 * GeometryRecord and dispatched by layout to the matching draw call. RegistryRefresh reads the raw
 * colour values from the settings key and SetGraphicsOCXProp converts them to palette numbers for
 * the display; message 0 runs both in that order, so a changed setting reaches the display only
 * after a refresh.
 */
#include "monitors/GraphicHandler.h"

#include "automation/GeometryRecord.h"
#include "automation/MonitorEvent.h"
#include "automation/NumberedError.h"
#include "services/Contain.h"
#include "services/Fields.h"
#include "services/RegEntry.h"

#include <array>

namespace korvel {

namespace {

// The first three values are zero and the remaining nine form a 3×3 identity, in the same 12-value
// form as event 21 sends.
constexpr std::array<double, 12> kIdentity = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

// Reads element index as a double; used to gather the twelve transformation values.
double Real(const Variant &data, size_t index)
{
    return data.At(index).ToDouble();
}

} // namespace

bool GraphicHandler::Initialize(GraphicWindow *window)
{
    m_window = window;
    return true;
}

void GraphicHandler::Terminate()
{
    m_window = nullptr;
}

PartDisplay *GraphicHandler::Display() const
{
    return m_window ? m_window->PartDisplayControl() : nullptr;
}

int32_t GraphicHandler::PaletteNumber(int32_t color, bool firstColor)
{
    // Only exact values match. The defaults map as 65280 (0xFF00) to 2 and 255 (0xFF) to 1, so the
    // fallback gives each colour the same number as its default.
    switch (color) {
    case 0xFF:
        return 1;
    case 0xFF00:
        return 2;
    case 0xFF0000:
        return 3;
    case 0xFF00FF:
        return 4;
    case 0xFFFF00:
        return 5;
    case 0xFFFFFF:
        return 6;
    case 0xFFFF:
        return 7;
    default:
        return firstColor ? 2 : 1;
    }
}

void GraphicHandler::ProcessEvent(int16_t id, const Variant &data)
{
    // Fetched per event, so a window without a display control turns every event into a no-op.
    PartDisplay *const display = Display();
    if (!display)
        return;
    switch (static_cast<MonitorEvent>(id)) {
    case MonitorEvent::Clear:
        if (data.At(0).ToInteger() == kClearAllKind)
            display->ClearDisplay();
        break;
    case MonitorEvent::Run:
        if (data.At(0).ToInteger() == ToId(RunKind::Start)) {
            display->ClearDisplay();
            // Resetting to kIdentity keeps a previous run's part transformation from applying to
            // the new run.
            display->SetTransformation(kIdentity);
        }
        break;
    case MonitorEvent::Feature: {
        const int16_t kind = data.At(0).ToInteger();
        if (kind == ToId(FeatureEventKind::Removed)) {
            // The name goes to the display as received, not trimmed as the feature list does.
            Variant name = data.At(1);
            display->RemoveFeature(name);
        } else if (kind == ToId(FeatureEventKind::AllRemoved)) {
            display->ClearDisplay();
        }
        break;
    }
    case MonitorEvent::Geometry:
        ShowFeatureGeometry(*display, data);
        break;
    case MonitorEvent::ItemList:
        if (data.At(0).ToInteger() == kItemListKind) {
            const int16_t count = data.At(1).ToInteger();
            // A negative count raises a subscript error; count N copies elements 2 to N + 1, e.g.
            // count 3 copies elements 2, 3 and 4.
            if (count < 0)
                throw NumberedError::Vb(VbError::SubscriptOutOfRange, "GraphicHandler");
            VariantArray items;
            items.reserve(static_cast<size_t>(count));
            for (int16_t i = 0; i < count; ++i)
                items.push_back(data.At(static_cast<size_t>(i) + 2));
            display->SetItemList(count, Variant(std::move(items)));
        }
        break;
    case MonitorEvent::Transformation: {
        // Elements 0 to 11 of the data are copied in order.
        std::array<double, 12> transformation {};
        for (size_t i = 0; i < transformation.size(); ++i)
            transformation[i] = Real(data, i);
        display->SetTransformation(transformation);
        break;
    }
    default:
        break;
    }
}

void GraphicHandler::ShowFeatureGeometry(PartDisplay &display, const Variant &data)
{
    // The layout decides which record fields are used: a sphere takes position, label and size,
    // while an ellipse also takes size2 and the second vector.
    GeometryRecord g = GeometryRecord::Decode(data);
    const GeometryVector &p = g.position;
    const GeometryVector &d = g.direction;
    const GeometryVector &s = g.second;
    switch (g.Layout()) {
    case GeometryLayout::ProbeMarker:
        display.ProbePosition(p.x, p.y, p.z);
        break;
    case GeometryLayout::TouchMarker:
        display.TouchPoint(p.x, p.y, p.z);
        break;
    case GeometryLayout::ClearMarkers:
        display.ClearProbeMarkers();
        break;
    case GeometryLayout::Point:
        display.DrawPoint(p.x, p.y, p.z, g.label);
        break;
    case GeometryLayout::Plane:
        display.DrawPlane(p.x, p.y, p.z, g.label, d.x, d.y, d.z);
        break;
    case GeometryLayout::Line:
        display.DrawLine(p.x, p.y, p.z, g.label, d.x, d.y, d.z);
        break;
    case GeometryLayout::Circle:
        display.DrawCircle(p.x, p.y, p.z, g.label, d.x, d.y, d.z, g.size);
        break;
    case GeometryLayout::Sphere:
        display.DrawSphere(p.x, p.y, p.z, g.label, g.size);
        break;
    case GeometryLayout::Cylinder:
        display.DrawCylinder(p.x, p.y, p.z, g.label, d.x, d.y, d.z, g.size);
        break;
    case GeometryLayout::Cone:
        display.DrawCone(p.x, p.y, p.z, g.label, d.x, d.y, d.z, g.size);
        break;
    case GeometryLayout::Ellipse:
        display.DrawEllipse(p.x, p.y, p.z, g.label, d.x, d.y, d.z, g.size, g.size2, s.x, s.y, s.z);
        break;
    case GeometryLayout::Slot:
    // Both slot layouts draw with the same call and arguments.
    case GeometryLayout::SlotSkip9:
        display.DrawSlot(p.x, p.y, p.z, g.label, d.x, d.y, d.z, s.x, s.y, s.z, g.size);
        break;
    case GeometryLayout::Outline:
        display.DrawOutline(p.x, p.y, p.z, g.label, d.x, d.y, d.z, g.reserved);
        break;
    case GeometryLayout::None:
        // Distances (19) and unknown kinds have no picture.
        break;
    }
}

void GraphicHandler::ProcessMessage(int16_t id, const Variant &data)
{
    (void)data;
    // Only message 0 is acted on; data is never read.
    if (id != 0)
        return;
    // Refresh comes first so the display gets the newly read colours, not the old ones.
    Contained("GraphicHandler.ProcessMessage", [&] {
        RegistryRefresh();
        SetGraphicsOCXProp();
    });
}

void GraphicHandler::RegistryRefresh()
{
    // The colours stay as they were.
    Contained("GraphicHandler.RegistryRefresh", [&] {
        RegEntry entry;
        entry.OpenKey(kSettingsKey);
        const std::string colors = entry.GetString("Colors");
        // Fields 0 and 1 of the Colors string, each falling back to its default when absent.
        m_firstColor = BarFieldLong(colors, 0, kDefaultFirstColor);
        m_secondColor = BarFieldLong(colors, 1, kDefaultSecondColor);
    });
}

void GraphicHandler::SetGraphicsOCXProp()
{
    PartDisplay *const display = Display();
    if (!display)
        return;
    // Only the display sees palette numbers; the members keep the raw colour values.
    display->SetFirstColor(PaletteNumber(m_firstColor, true));
    display->SetSecondColor(PaletteNumber(m_secondColor, false));
}

} // namespace korvel
