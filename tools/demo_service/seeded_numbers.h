#pragma once

// The demo data's numbers: splitmix64, the same on every platform and
// compiler, so that a seed always makes the same shop.

#include <QtGlobal>

namespace demo {

class Rng {
public:
    explicit Rng(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // From `low` to `high`, both included.
    int range(int low, int high) { return low + int(next() % quint64(high - low + 1)); }
    bool chance(int percent) { return range(1, 100) <= percent; }
    // One decimal between low and high, given in tenths.
    double tenths(int low, int high) { return range(low, high) / 10.0; }
    template <typename List>
    const auto& pick(const List& list)
    {
        return list[qsizetype(next() % quint64(list.size()))];
    }

private:
    quint64 state_;
};

} // namespace demo
