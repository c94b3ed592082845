/*
 * Converts between the data array of event 17 and a GeometryRecord. Decode and Encode walk the
 * same layout switch in the same element order: the kind at 0, the position at 1 to 3, the label
 * at 4, then the fields of the layout. Reader reads elements as reals and Writer collects them
 * into an array. ElementCount gives the length of Encode's output for each layout.
 */
#include "automation/GeometryRecord.h"

namespace korvel {

namespace {

using L = GeometryLayout;

// Reads the elements of a record, each a real.
class Reader
{
public:
    explicit Reader(const Variant &data)
        : m_data(data)
    {
    }
    double Real(std::size_t index) const { return m_data.At(index).ToDouble(); }
    GeometryVector Vector(std::size_t first) const
    {
        return {Real(first), Real(first + 1), Real(first + 2)};
    }

private:
    // Only a reference is held, so a Reader must not outlive the Variant it was built on; Decode
    // keeps it local to the call.
    const Variant &m_data;
};

// Collects the elements of a record in order.
class Writer
{
public:
    // This overload takes the kind and the label, so the label is written back exactly as it was
    // decoded, without conversion.
    void Add(Variant value) { m_elements.push_back(std::move(value)); }
    void Add(double value) { m_elements.emplace_back(value); }
    void Add(const GeometryVector &v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    // The elements are moved out, so each Writer yields one record.
    Variant Take() { return Variant(std::move(m_elements)); }

private:
    VariantArray m_elements;
};

} // namespace

// Each count is the kind plus the layout's fields. A circle gives 9: the kind, three position
// values, the label, three normal values and the diameter. SlotSkip9 gives 13 because it includes
// its non-geometry element 9.
std::size_t GeometryRecord::ElementCount(GeometryLayout layout)
{
    switch (layout) {
    case L::None:
    case L::ClearMarkers:
        return 1;
    case L::ProbeMarker:
    case L::TouchMarker:
        return 4;
    case L::Point:
        return 5;
    case L::Sphere:
        return 6;
    case L::Plane:
    case L::Line:
        return 8;
    case L::Circle:
    case L::Cylinder:
    case L::Cone:
        return 9;
    case L::Slot:
        return 12;
    case L::Ellipse:
    case L::SlotSkip9:
    case L::Outline:
        return 13;
    }
    // Reached only for a value outside the enumeration, since the switch names every layout.
    return 1;
}

GeometryRecord GeometryRecord::Decode(const Variant &data)
{
    GeometryRecord record;
    // The layout comes from the kind, so an unknown code decodes as layout None and the record
    // keeps its kind alone.
    record.kind = data.At(0).ToLong();
    const GeometryLayout layout = record.Layout();
    if (layout == L::None || layout == L::ClearMarkers)
        return record;
    const Reader in(data);
    record.position = in.Vector(1);
    // Markers carry only a position; no label is read for them.
    if (layout == L::ProbeMarker || layout == L::TouchMarker)
        return record;
    record.label = data.At(4);
    switch (layout) {
    case L::Point:
        break;
    case L::Plane:
    case L::Line:
        record.direction = in.Vector(5);
        break;
    case L::Circle:
    case L::Cylinder:
    case L::Cone:
        record.direction = in.Vector(5);
        record.size = in.Real(8);
        break;
    case L::Sphere:
        record.size = in.Real(5);
        break;
    case L::Ellipse:
        record.direction = in.Vector(5);
        record.size = in.Real(8);
        record.size2 = in.Real(9);
        record.second = in.Vector(10);
        break;
    case L::Slot:
        record.direction = in.Vector(5);
        record.second = in.Vector(8);
        record.size = in.Real(11);
        break;
    case L::SlotSkip9:
        record.direction = in.Vector(5);
        // Element 9 is skipped: u, v and w come from elements 8, 10 and 11, and the width comes
        // from element 12.
        record.second = {in.Real(8), in.Real(10), in.Real(11)};
        record.size = in.Real(12);
        break;
    case L::Outline:
        record.direction = in.Vector(5);
        for (std::size_t i = 0; i < record.reserved.size(); ++i)
            record.reserved[i] = in.Real(8 + i);
        break;
    case L::None:
    case L::ProbeMarker:
    case L::TouchMarker:
    case L::ClearMarkers:
        break;
    }
    return record;
}

Variant GeometryRecord::Encode() const
{
    Writer out;
    // The kind is written as a 16-bit integer element, whatever the width of the field.
    out.Add(Variant(static_cast<int16_t>(kind)));
    const GeometryLayout layout = Layout();
    if (layout == L::None || layout == L::ClearMarkers)
        return out.Take();
    out.Add(position);
    if (layout == L::ProbeMarker || layout == L::TouchMarker)
        return out.Take();
    out.Add(label);
    switch (layout) {
    case L::Point:
        break;
    case L::Plane:
    case L::Line:
        out.Add(direction);
        break;
    case L::Circle:
    case L::Cylinder:
    case L::Cone:
        out.Add(direction);
        out.Add(size);
        break;
    case L::Sphere:
        out.Add(size);
        break;
    case L::Ellipse:
        out.Add(direction);
        out.Add(size);
        out.Add(size2);
        out.Add(second);
        break;
    case L::Slot:
        out.Add(direction);
        out.Add(second);
        out.Add(size);
        break;
    case L::SlotSkip9:
        out.Add(direction);
        // Writing u at 8, a placeholder at 9, then v and w at 10 and 11 mirrors the positions that
        // Decode reads.
        out.Add(second.x);
        out.Add(0.0); // element (9) is not geometry
        out.Add(second.y);
        out.Add(second.z);
        out.Add(size);
        break;
    case L::Outline:
        out.Add(direction);
        for (double value : reserved)
            out.Add(value);
        break;
    case L::None:
    case L::ProbeMarker:
    case L::TouchMarker:
    case L::ClearMarkers:
        break;
    }
    return out.Take();
}

} // namespace korvel
