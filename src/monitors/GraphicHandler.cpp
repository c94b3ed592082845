#include "monitors/GraphicHandler.h"

#include "automation/NumberedError.h"
#include "services/Fields.h"
#include "services/RegEntry.h"

#include <array>

namespace korvel {

namespace {

constexpr std::array<double, 12> kIdentity = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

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
    PartDisplay *const display = Display();
    if (!display)
        return;
    switch (id) {
    case 1:
        if (data.At(0).ToInteger() == 3)
            display->ClearDisplay();
        break;
    case 2:
        if (data.At(0).ToInteger() == 0) {
            display->ClearDisplay();
            display->SetTransformation(kIdentity);
        }
        break;
    case 5: {
        const int16_t kind = data.At(0).ToInteger();
        if (kind == 1) {
            Variant name = data.At(1);
            display->RemoveFeature(name);
        } else if (kind == 2) {
            display->ClearDisplay();
        }
        break;
    }
    case 17:
        ShowFeatureGeometry(*display, data);
        break;
    case 18:
        if (data.At(0).ToInteger() == 106) {
            const int16_t count = data.At(1).ToInteger();
            if (count < 0)
                throw NumberedError::Vb(VbError::SubscriptOutOfRange, "GraphicHandler");
            VariantArray items;
            items.reserve(static_cast<size_t>(count));
            for (int16_t i = 0; i < count; ++i)
                items.push_back(data.At(static_cast<size_t>(i) + 2));
            display->SetItemList(count, Variant(std::move(items)));
        }
        break;
    case 21: {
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
    const int16_t kind = data.At(0).ToInteger();
    auto r = [&](size_t index) {
        return Real(data, index);
    };
    // Element (4) is the feature's label, handed over as it came.
    auto label = [&] {
        return data.At(4);
    };
    switch (kind) {
    case 100:
    case 101:
        display.ProbePosition(r(1), r(2), r(3));
        break;
    case 102:
    case 103:
        display.TouchPoint(r(1), r(2), r(3));
        break;
    case 104:
    case 105:
        display.ClearProbeMarkers();
        break;
    case 1: {
        Variant name = label();
        display.DrawPoint(r(1), r(2), r(3), name);
        break;
    }
    case 2: {
        Variant name = label();
        display.DrawPlane(r(1), r(2), r(3), name, r(5), r(6), r(7));
        break;
    }
    case 3: {
        Variant name = label();
        display.DrawLine(r(1), r(2), r(3), name, r(5), r(6), r(7));
        break;
    }
    case 4:
    case 5:
    case 6: {
        Variant name = label();
        display.DrawCircle(r(1), r(2), r(3), name, r(5), r(6), r(7), r(8));
        break;
    }
    case 7:
    case 8:
    case 9: {
        Variant name = label();
        display.DrawSphere(r(1), r(2), r(3), name, r(5));
        break;
    }
    case 10:
    case 11:
    case 12: {
        Variant name = label();
        display.DrawCylinder(r(1), r(2), r(3), name, r(5), r(6), r(7), r(8));
        break;
    }
    case 13:
    case 14:
    case 15: {
        Variant name = label();
        display.DrawCone(r(1), r(2), r(3), name, r(5), r(6), r(7), r(8));
        break;
    }
    case 16:
    case 17:
    case 18: {
        Variant name = label();
        display.DrawEllipse(r(1), r(2), r(3), name, r(5), r(6), r(7), r(8), r(9), r(10), r(11),
                            r(12));
        break;
    }
    case 20:
    case 21:
    case 22: {
        Variant name = label();
        display.DrawSlot(r(1), r(2), r(3), name, r(5), r(6), r(7), r(8), r(9), r(10), r(11));
        break;
    }
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28: {
        // These kinds carry no element (9).
        Variant name = label();
        display.DrawSlot(r(1), r(2), r(3), name, r(5), r(6), r(7), r(8), r(10), r(11), r(12));
        break;
    }
    case 99: {
        Variant name = label();
        const std::array<double, 5> reserved = {r(8), r(9), r(10), r(11), r(12)};
        display.DrawOutline(r(1), r(2), r(3), name, r(5), r(6), r(7), reserved);
        break;
    }
    default:
        // Distances (19) and unknown kinds have no picture.
        break;
    }
}

void GraphicHandler::ProcessMessage(int16_t id, const Variant &data)
{
    (void)data;
    if (id != 0)
        return;
    try {
        RegistryRefresh();
        SetGraphicsOCXProp();
    } catch (...) {
    }
}

void GraphicHandler::RegistryRefresh()
{
    try {
        RegEntry entry;
        entry.OpenKey(kSettingsKey);
        const std::string colors = entry.GetString("Colors");
        m_firstColor = BarFieldLong(colors, 0, kDefaultFirstColor);
        m_secondColor = BarFieldLong(colors, 1, kDefaultSecondColor);
    } catch (...) {
        // The colours stay as they were.
    }
}

void GraphicHandler::SetGraphicsOCXProp()
{
    PartDisplay *const display = Display();
    if (!display)
        return;
    display->SetFirstColor(PaletteNumber(m_firstColor, true));
    display->SetSecondColor(PaletteNumber(m_secondColor, false));
}

} // namespace korvel
