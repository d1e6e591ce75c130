#pragma once
// The answer times of a match in a fixed amount of memory, however many turns it has: a
// histogram with 128 buckets per doubling of the time (each under 0.8% wide) that keeps the
// count and the sum of the times in each, the largest time and the five slowest turns.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Botcheck {

class AnswerTimes {
  public:
    static constexpr size_t SlowestKept = 5;

    AnswerTimes();

    void Add(int turn, double ms);

    size_t Count() const { return count_; }
    // The time at `fraction` (0.5 the median) of the sorted times by the nearest rank: the
    // smallest time with at least that share of the times at or below it. A time is the
    // mean of its bucket, so it is off by less than the bucket's width, and exact when a
    // bucket holds one time. 0 without times.
    double Percentile(double fraction) const;
    double Max() const { return max_; }
    // The slowest turns (turn, milliseconds), the slowest first and the earlier turn first
    // among equal times; at most SlowestKept.
    const std::vector<std::pair<int, double>>& Slowest() const { return slowest_; }

  private:
    // The mean time of the bucket that holds the `rank`-th smallest time (from 0).
    double TimeAtRank(size_t rank) const;

    std::vector<uint32_t> counts_;
    std::vector<double> sums_; // milliseconds
    size_t count_ = 0;
    double max_ = 0.0;
    std::vector<std::pair<int, double>> slowest_;
};

} // namespace Botcheck
