#include "core/random_sequence.h"

#include <cstdint>
#include <mutex>

namespace kelvo {
namespace {

constexpr int kWords = 31;       // the feedback register's length
constexpr int kSeparation = 3;   // the distance between the two taps
constexpr int kDroppedOutputs = 10 * kWords;

struct Generator {
    std::uint32_t words[kWords];
    int front;  // the word that receives the sum
    int rear;   // the word added to it

    // Adds the rear word into the front word, moves both taps on round the
    // register, and gives the sum without its least random (lowest) bit.
    int Next() {
        words[front] += words[rear];
        const int result = static_cast<int>(words[front] >> 1);
        front = (front + 1) % kWords;
        rear = (rear + 1) % kWords;
        return result;
    }

    void Seed(unsigned seed) {
        if (seed == 0) seed = 1;
        words[0] = seed;
        // The words of the Lehmer generator x -> 16807 x mod (2^31 - 1),
        // computed by Schrage's method without overflow. The seed is taken as
        // a signed 32-bit word, as the C library takes it: a seed of 2^31 or
        // more starts from a negative word (and truncated division).
        std::int32_t word = static_cast<std::int32_t>(seed);
        for (int i = 1; i < kWords; ++i) {
            const std::int32_t high = word / 127773;
            const std::int32_t low = word % 127773;
            word = 16807 * low - 2836 * high;
            if (word < 0) word += 2147483647;
            words[i] = static_cast<std::uint32_t>(word);
        }
        front = kSeparation;
        rear = 0;
        for (int i = 0; i < kDroppedOutputs; ++i) (void)Next();
    }
};

std::mutex g_generatorLock;

Generator& SeededGenerator() {
    static Generator generator = [] {
        Generator seeded{};
        seeded.Seed(1);
        return seeded;
    }();
    return generator;
}

}  // namespace

void SeedRandom(unsigned seed) {
    const std::lock_guard<std::mutex> lock(g_generatorLock);
    SeededGenerator().Seed(seed);
}

int NextRandom() {
    const std::lock_guard<std::mutex> lock(g_generatorLock);
    return SeededGenerator().Next();
}

}  // namespace kelvo
