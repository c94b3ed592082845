#pragma once

#include "PostgresServer.h"
#include "results/ResultsLocation.h"
#include "results/ResultsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace korvel::test {

enum class EngineUnderTest { Sqlite, Postgres };

inline std::string EngineName(const testing::TestParamInfo<EngineUnderTest> &info)
{
    return info.param == EngineUnderTest::Sqlite ? "Sqlite" : "Postgres";
}

// One server for every test of the executable, started at the first test that wants it.
inline PostgresServer &SharedServer()
{
    static std::unique_ptr<PostgresServer> server = std::make_unique<PostgresServer>();
    return *server;
}

// A fresh, empty store of the engine under test: an SQLite file in a temporary folder, or a
// new database on the shared server.
class StoreTest : public testing::TestWithParam<EngineUnderTest>
{
protected:
    void SetUp() override
    {
        if (GetParam() == EngineUnderTest::Sqlite)
            m_location = dir.File("Results/results.sqlite3");
        else
            m_location = SharedServer().Address(SharedServer().CreateDatabase());
    }
    // The location as `korvel --results` takes it.
    const std::string &Location() const { return m_location; }
    std::unique_ptr<results::ResultsStore> OpenStore()
    {
        return results::OpenReader(results::ParseLocation(m_location));
    }

    TempDir dir;

private:
    std::string m_location;
};

} // namespace korvel::test
