#include "core/random_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace kelvo {
namespace {

// Known values of the GNU C library's default rand() sequence: the first five
// outputs after srand(seed), and the 1001st. The parquet drawings' recorded
// frames depend on exactly these.
struct KnownSequence {
    unsigned seed;
    std::array<int, 5> first;
    int thousandAndFirst;
};

constexpr KnownSequence kKnownSequences[] = {
    {0, {1804289383, 846930886, 1681692777, 1714636915, 1957747793}, 981914693},
    {1, {1804289383, 846930886, 1681692777, 1714636915, 1957747793}, 981914693},
    {12345, {383100999, 858300821, 357768173, 455528251, 133005921}, 1842355799},
    {2147483647u, {1065668062, 2142264300, 1066566375, 1064012770, 2141034222}, 1446597600},
    {4294967295u, {254925627, 1205188300, 366127624, 1401405153, 76053476}, 1216673817},
};

TEST(RandomSequenceTest, SeedsGiveTheKnownSequences) {
    for (const KnownSequence& known : kKnownSequences) {
        SeedRandom(known.seed);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(NextRandom(), known.first[k]) << "seed " << known.seed << ", output " << k;
        }
        for (int k = 5; k < 1000; ++k) {
            const int value = NextRandom();
            ASSERT_GE(value, 0);
            ASSERT_LE(value, kRandomMax);
        }
        EXPECT_EQ(NextRandom(), known.thousandAndFirst) << "seed " << known.seed;
    }
}

TEST(RandomSequenceTest, ReseedingRestartsTheSequence) {
    SeedRandom(99);
    const int first = NextRandom();
    (void)NextRandom();
    SeedRandom(99);
    EXPECT_EQ(NextRandom(), first);
}

// The generator is shared like rand(): draws from two threads at once are
// serialised, so together they take each value of the sequence exactly once.
TEST(RandomSequenceTest, ThreadsShareOneSequence) {
    constexpr int kDraws = 2000;
    SeedRandom(5);
    std::vector<int> expected;
    for (int k = 0; k < 2 * kDraws; ++k) expected.push_back(NextRandom());

    SeedRandom(5);
    std::vector<int> drawnA;
    std::vector<int> drawnB;
    std::thread other([&] {
        for (int k = 0; k < kDraws; ++k) drawnB.push_back(NextRandom());
    });
    for (int k = 0; k < kDraws; ++k) drawnA.push_back(NextRandom());
    other.join();

    std::vector<int> together = drawnA;
    together.insert(together.end(), drawnB.begin(), drawnB.end());
    std::sort(together.begin(), together.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(together, expected);
}

}  // namespace
}  // namespace kelvo
