#include "tools/botcheck/AnswerTimes.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Botcheck {

namespace {

// Times are counted in nanoseconds: exactly below 256, then in 128 steps per doubling.
constexpr int StepBits = 7;
constexpr uint64_t Exact = uint64_t{2} << StepBits;
// Times from 2^52 ns (52 days) on share the last bucket.
constexpr int TopBit = 51;
constexpr size_t Buckets = Exact + (TopBit - StepBits) * (uint64_t{1} << StepBits);

size_t BucketOf(double ms) {
    const double ns = std::min(ms * 1e6, std::ldexp(1.0, TopBit + 1) - 1);
    const uint64_t n = ns > 0 ? static_cast<uint64_t>(ns) : 0;
    if (n < Exact) return static_cast<size_t>(n);
    const int top = std::bit_width(n) - 1;
    const uint64_t step = (n >> (top - StepBits)) - (uint64_t{1} << StepBits);
    return static_cast<size_t>(
        Exact + static_cast<uint64_t>(top - StepBits - 1) * (uint64_t{1} << StepBits) + step);
}

// Slower first; among equal times the earlier turn.
bool Slower(const std::pair<int, double>& a, const std::pair<int, double>& b) {
    return a.second > b.second || (a.second == b.second && a.first < b.first);
}

} // namespace

AnswerTimes::AnswerTimes() : counts_(Buckets), sums_(Buckets) {
    slowest_.reserve(SlowestKept + 1);
}

void AnswerTimes::Add(int turn, double ms) {
    const size_t bucket = BucketOf(ms);
    ++counts_[bucket];
    sums_[bucket] += ms;
    max_ = count_ == 0 ? ms : std::max(max_, ms);
    ++count_;
    const std::pair<int, double> entry{turn, ms};
    if (slowest_.size() == SlowestKept && !Slower(entry, slowest_.back())) return;
    slowest_.insert(std::upper_bound(slowest_.begin(), slowest_.end(), entry, Slower), entry);
    if (slowest_.size() > SlowestKept) slowest_.pop_back();
}

double AnswerTimes::TimeAtRank(size_t rank) const {
    size_t below = 0;
    for (size_t b = 0; b < Buckets; ++b) {
        below += counts_[b];
        if (rank < below) return sums_[b] / counts_[b];
    }
    return max_;
}

double AnswerTimes::Percentile(double fraction) const {
    if (count_ == 0) return 0.0;
    // The nearest rank: the smallest time with at least `fraction` of the times at or below
    // it, so that the figure is always one a turn had.
    const double wanted = std::ceil(fraction * static_cast<double>(count_));
    const size_t rank = static_cast<size_t>(std::clamp(wanted, 1.0, static_cast<double>(count_)));
    return TimeAtRank(rank - 1);
}

} // namespace Botcheck
