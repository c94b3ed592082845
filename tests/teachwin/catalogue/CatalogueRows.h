#pragma once

// The catalogue as the operator's documentation lists it, row by row, written out by hand with
// whole command lines (default measure wizard unless a case says otherwise). The tests compare
// the catalogue against these rows; nothing here is assembled from pieces.

#include "teachwin/catalogue/TeachCatalogue.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace korvel::test {

struct Row
{
    std::string command;
    int32_t caption;
    int32_t tip;
    int16_t image;
    int16_t row;
    int16_t column;
    CommandKind kind = CommandKind::Push;
    bool initialState = false;
};

inline std::string Describe(const CatalogueEntry &e)
{
    return "\"" + e.command + "\" caption " + std::to_string(e.caption) + " tip "
        + std::to_string(e.tip) + " image " + std::to_string(e.image) + " at "
        + std::to_string(e.row) + "," + std::to_string(e.column)
        + (e.kind == CommandKind::Toggle ? (e.initialState ? " toggle latched" : " toggle released")
                                         : "");
}

inline CatalogueEntry ToEntry(const Row &r)
{
    CatalogueEntry e;
    e.command = r.command;
    e.caption = r.caption;
    e.tip = r.tip;
    e.image = r.image;
    e.row = r.row;
    e.column = r.column;
    e.kind = r.kind;
    e.initialState = r.initialState;
    return e;
}

// Compares row by row and names every row that differs.
inline void ExpectRows(const std::vector<CatalogueEntry> &actual, const std::vector<Row> &expected,
                       const std::string &what)
{
    SCOPED_TRACE(what);
    const size_t n = std::max(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        if (i >= actual.size()) {
            ADD_FAILURE() << "row " << i << " missing: " << Describe(ToEntry(expected[i]));
        } else if (i >= expected.size()) {
            ADD_FAILURE() << "row " << i << " extra: " << Describe(actual[i]);
        } else if (!(actual[i] == ToEntry(expected[i]))) {
            ADD_FAILURE() << "row " << i << "\n  is        " << Describe(actual[i])
                          << "\n  should be " << Describe(ToEntry(expected[i]));
        }
    }
}

inline CatalogueState StateFor(int mode, bool onLine = true, bool dcc = true, bool probeHead = true)
{
    CatalogueState s;
    s.mode = mode;
    s.measureWizard = "MeasureTasks.Measure";
    s.onLine = onLine;
    s.dcc = dcc;
    s.probeHead = probeHead;
    return s;
}

} // namespace korvel::test
