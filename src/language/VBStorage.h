#pragma once

#include "automation/Variant.h"

#include <string>

namespace korvel {

// A named variable of a running part program (made by DIM and FOR).
class VBStorage
{
public:
    const std::string &Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    const Variant &Value() const { return m_value; }
    void SetValue(Variant value) { m_value = std::move(value); }

private:
    std::string m_name;
    Variant m_value;
};

} // namespace korvel
