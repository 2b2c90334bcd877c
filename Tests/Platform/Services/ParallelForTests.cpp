/*
 * Checks that ParallelFor runs its body once for each index of a half-open range, returns only
 * when all calls are done, and passes an exception from the body on to the caller.
 */
#include "Platform/Services/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace Duskvane::Platform
{
namespace
{

TEST(ParallelFor, CallsTheBodyOnceForEveryIndexAndWaitsForAll)
{
    // A negative start shows that indices are passed as given; subtracting begin maps -37 to slot
    // 0.
    constexpr int32_t begin = -37;
    constexpr int32_t end = 20000;
    // Atomic counters make a repeated call show up as 2 even if two threads hit the same index at
    // once.
    std::vector<std::atomic<int32_t>> calls(end - begin);
    std::vector<int64_t> rows(end - begin, 0);
    ParallelFor(begin, end,
                [&](int32_t i)
                {
                    calls[i - begin].fetch_add(1);
                    rows[i - begin] = static_cast<int64_t>(i) * i; // disjoint writes, read after the loop
                });
    for (int32_t i = begin; i < end; ++i)
    {
        ASSERT_EQ(calls[i - begin].load(), 1) << i;
        ASSERT_EQ(rows[i - begin], static_cast<int64_t>(i) * i) << i;
    }
}

TEST(ParallelFor, EmptyAndReversedRangesCallNothing)
{
    std::atomic<int32_t> calls = 0;
    ParallelFor(5, 5, [&](int32_t) { ++calls; });
    // A reversed range counts as empty and is not walked backwards.
    ParallelFor(5, -5, [&](int32_t) { ++calls; });
    EXPECT_EQ(calls.load(), 0);
}

TEST(ParallelFor, AnErrorInTheBodyReachesTheCaller)
{
    // An exception that escaped on a worker thread would end the process through std::terminate,
    // so it has to be carried over to the calling thread.
    EXPECT_THROW(ParallelFor(0, 1000,
                             [](int32_t i)
                             {
                                 if (i == 500)
                                 {
                                     throw std::runtime_error("row failed");
                                 }
                             }),
                 std::runtime_error);
}

} // namespace
} // namespace Duskvane::Platform
