/*
 * Exercises PumpUntil and PumpWhile, which process queued events while a condition holds, using a
 * counting clock or the steady one. PumpUntil returns true once done holds and false once its
 * clock reaches the timeout. A done that already holds returns before any event runs.
 */
#include "server/Pump.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(PumpTest, DeliversEventsUntilDone)
{
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    int64_t now = 0;
    EXPECT_TRUE(PumpUntil([&fired] { return fired; }, 30000, [&now] { return now += 1; }));
    EXPECT_TRUE(fired);
}

TEST(PumpTest, GivesUpAtTheDeadlineOfItsClock)
{
    int64_t now = 0;
    int reads = 0;
    // Each reading adds 1000 ms, so the 10000 ms deadline is reached after about ten readings,
    // well under 20.
    EXPECT_FALSE(PumpUntil([] { return false; }, 10000,
                           [&] {
                               ++reads;
                               return now += 1000;
                           }));
    EXPECT_GE(now, 10000);
    EXPECT_LT(reads, 20);
}

TEST(PumpTest, DoneBeforeTheFirstRoundPumpsNothing)
{
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    EXPECT_TRUE(PumpUntil([] { return true; }, 0, SteadyMillisecondClock()));
    EXPECT_FALSE(fired);
    PumpWhile([&fired] { return !fired; });
    EXPECT_TRUE(fired);
}

TEST(PumpTest, SteadyClockAdvances)
{
    const MillisecondClock clock = SteadyMillisecondClock();
    const int64_t start = clock();
    PumpUntil([] { return false; }, 20, clock);
    EXPECT_GE(clock() - start, 20);
}

} // namespace
} // namespace korvel
