// Runs the built korvel tool: korvel fit, on point files whose answers are known.
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

using korvel::test::ProgramResult;

namespace {

// Each test gets its own temporary folder. Write puts a file in it and returns the path.
class KorvelFit : public ::testing::Test
{
protected:
    std::string Write(const std::string &name, const std::string &text) const
    {
        const std::string path = m_dir.File(name);
        // Binary mode writes "\n" exactly as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static ProgramResult Run(std::vector<std::string> args)
    {
        // Prepends the subcommand, so each test passes only fit's own arguments.
        args.insert(args.begin(), "fit");
        return korvel::test::RunKorvel(args);
    }

    korvel::test::TempDir m_dir;
};

// A bore of 40 mm diameter a metre out, touched by a 1 mm tip moving outwards: probe centres on
// a 38 mm circle, approach vectors pointing away from the centre.
std::string BoreFile()
{
    std::string text = "# bore, probe centres and approach\n";
    char line[200];
    // Eight points 45 degrees apart on a radius of 19 around (1000, -500, 250). Each line is x,y,z
    // followed by the approach vector (cos a, sin a, 0).
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        // %.17g keeps every digit of each double, so the fit sees the exact values.
        std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g,%.17g,0\n",
                      1000 + 19 * std::cos(a), -500 + 19 * std::sin(a), 250.0, std::cos(a),
                      std::sin(a));
        text += line;
    }
    return text;
}

double Field(const std::string &json, const std::string &name)
{
    const auto at = json.find("\"" + name + "\":");
    EXPECT_NE(at, std::string::npos) << name << " missing in " << json;
    // The number starts after the name's two quotes and the colon, which is the + 3, and stod
    // stops at the first character that is not part of it. A missing field fails the test above
    // and returns NaN, so the comparison fails too.
    return at == std::string::npos ? std::nan("") : std::stod(json.substr(at + name.size() + 3));
}

TEST_F(KorvelFit, FitsAndCompensatesABore)
{
    const std::string file = Write("bore.csv", BoreFile());
    // The 1 mm tip radius adds to the probe centres' radius of 19, giving 20, so the diameter is
    // 40.
    const ProgramResult r = Run({"circle", file, "--json", "--tip-radius", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NEAR(Field(r.out, "diameter"), 40, 1e-9);
    EXPECT_NEAR(Field(r.out, "rms"), 0, 1e-9);
    EXPECT_NE(r.out.find("\"centre\":[1000,-500,250]"), std::string::npos) << r.out;
    // Without compensation the probe centres' circle.
    const ProgramResult bare = Run({"circle", file, "--json"});
    EXPECT_NEAR(Field(bare.out, "diameter"), 38, 1e-9);
}

TEST_F(KorvelFit, RefusesABadFileWithItsLineNumber)
{
    const std::string file = Write("bad.csv", "1,2,3\n4,5,6\n\n7,8\n");
    const ProgramResult r = Run({"plane", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("error 5408"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 4"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

TEST_F(KorvelFit, ReportsDegeneratePointsAsANumberedError)
{
    // The points lie on one line, so no plane is defined.
    const std::string file = Write("line.csv", "0,0,0\n1,1,1\n2,2,2\n3,3,3\n");
    const ProgramResult r = Run({"plane", file, "--json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("error 5403 (Metrology)"), std::string::npos) << r.err;
    // The failure must print no NaN values on standard output.
    EXPECT_EQ(r.out.find("nan"), std::string::npos);
}

TEST_F(KorvelFit, UsageErrors)
{
    const std::string file = Write("bore.csv", BoreFile());
    // An unknown shape, a missing file, a negative tip radius and an unknown form all exit with 2;
    // help exits with 0.
    EXPECT_EQ(Run({"torus", file}).exitCode, 2);
    EXPECT_EQ(Run({"circle"}).exitCode, 2);
    EXPECT_EQ(Run({"circle", file, "--tip-radius", "-1"}).exitCode, 2);
    EXPECT_EQ(Run({"circle", file, "--form", "gaussian"}).exitCode, 2);
    EXPECT_EQ(Run({"--help"}).exitCode, 0);
}

TEST_F(KorvelFit, MinimumZoneFlatness)
{
    // Corners high, the middle low: a 0.004 mm zone, and the Gaussian range beside it.
    const std::string file
        = Write("face.csv",
                "0,0,0.002\n100,0,0.002\n0,100,0.002\n100,100,0.002\n50,50,-0.002\n"
                "25,50,0\n75,50,0.001\n");
    const ProgramResult r = Run({"plane", file, "--json", "--form", "minimum-zone"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NEAR(Field(r.out, "minimumZone"), 0.004, 1e-12);
    // The Gaussian range can be no narrower than the minimum zone.
    EXPECT_GE(Field(r.out, "gaussianRange"), 0.004);
}

} // namespace
