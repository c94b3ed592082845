#include "results/ResultsLocation.h"
#include "results/ResultsRecord.h"

#include <gtest/gtest.h>

using namespace korvel::results;

TEST(ResultsLocation, PasswordsAreNeverShown)
{
    struct Row
    {
        const char *address;
        const char *shown;
    } rows[] = {
        {"postgresql://ann:s3cret@db.shop:5433/results",
         "postgresql://ann:***@db.shop:5433/results"},
        {"postgresql://ann:p%40ss@db/results?sslmode=require",
         "postgresql://ann:***@db/results?sslmode=require"},
        {"postgresql://ann@db/results?password=s3cret&sslmode=require",
         "postgresql://ann@db/results?password=***&sslmode=require"},
        {"host=db user=ann password=s3cret dbname=results",
         "host=db user=ann password=*** dbname=results"},
        {"host=db password = 'se cr\\'et' dbname=r", "host=db password = *** dbname=r"},
        {"postgresql://db/results", "postgresql://db/results"},
        {"/var/korvel/Results/results.sqlite3", "/var/korvel/Results/results.sqlite3"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(RedactPassword(row.address), row.shown) << row.address;
}

TEST(ResultsLocation, TheKindFollowsTheAddress)
{
    EXPECT_EQ(ParseLocation("").kind, ResultsLocation::Kind::None);
    EXPECT_EQ(ParseLocation("  ").kind, ResultsLocation::Kind::None);
    EXPECT_EQ(ParseLocation("postgresql://x/y").kind, ResultsLocation::Kind::Postgres);
    EXPECT_EQ(ParseLocation("PostgreSQL://x/y").kind, ResultsLocation::Kind::Postgres);
    EXPECT_EQ(ParseLocation("postgres://x/y").kind, ResultsLocation::Kind::Postgres);
    EXPECT_EQ(ParseLocation("r.sqlite3").kind, ResultsLocation::Kind::Sqlite);
    EXPECT_EQ(ParseLocation("postgresql://a:pw@x/y").Shown(), "postgresql://a:***@x/y");
}

TEST(ResultsOp, EncodingGivesBackTheSameWrite)
{
    ResultsOp op;
    op.kind = ResultsOp::Kind::AddFeature;
    op.header.uid = "abc";
    op.feature.seq = 3;
    op.feature.name = "CIR|CLE:1";
    op.feature.typeCode = 7;
    CharacteristicResult c;
    c.seq = 1;
    c.name = "D";
    c.nominal = 10;
    c.measured = 0.1 + 0.2; // no digit lost
    c.upper = 0.05;
    c.status = ToleranceStatus::Out;
    c.decimals = 4;
    op.feature.characteristics = {c, {}};
    const auto back = ResultsOp::Decode(op.Encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Encode(), op.Encode());
    EXPECT_EQ(back->feature.name, "CIR|CLE:1");
    EXPECT_EQ(*back->feature.characteristics[0].measured, 0.1 + 0.2);
    EXPECT_FALSE(back->feature.characteristics[0].lower);
    EXPECT_FALSE(ResultsOp::Decode(op.Encode() + "x"));
    EXPECT_FALSE(ResultsOp::Decode(op.Encode().substr(0, 20)));
    EXPECT_FALSE(ResultsOp::Decode("99999999999999999999:"));
}
