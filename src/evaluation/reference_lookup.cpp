// The reference lookup: the plain scan, and the sorted index with its run searches.
#include "evaluation/reference_lookup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "evaluation/real_store.h"

namespace korvelin {
namespace {

constexpr Extended Beyond = std::numeric_limits<Extended>::infinity();

// A distance rounded to a Real; one too large for a Real is beyond every D the scan holds.
Extended Rounded(Extended distance) {
    Extended r = 0;
    return StoreReal(distance, r) ? r : Beyond;
}

// The search's arithmetic: distances and their rounding to a Real, in Extended, or in double
// where every distance is exact there (see ReferenceIndex).
struct InExtended {
    using Value = Extended;
    static Value Of(Real r) { return r; }
    static Value Distance(Value e, double p) { return std::fabs(e - Extended(p)); }
    static Value Round(Value distance) { return Rounded(distance); }
};

struct InDouble {
    using Value = double;
    static Value Of(Real r) { return static_cast<double>(r.value()); }
    static Value Distance(Value e, double p) { return std::fabs(e - p); }
    // An exact distance (0, or a normal double) rounded to 40 bits, ties to even, on its bits;
    // beyond a Real it is beyond every D, below the smallest Real it is 0, as StoreReal has it.
    static Value Round(Value distance) {
        const auto bits = std::bit_cast<std::uint64_t>(distance);
        const std::uint64_t odd = (bits >> 13) & 1;
        const double r = std::bit_cast<double>((bits + 0xFFF + odd) & ~std::uint64_t{0x1FFF});
        if (!(r <= static_cast<double>(RealLargest))) {
            return std::numeric_limits<double>::infinity();
        }
        return r < static_cast<double>(RealSmallest) ? 0 : r;
    }
};

// The biased binary exponent of a double that is not 0.
int ExponentOf(double x) {
    return static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF);
}

// Two Reals whose exponents differ by at most this have an exact difference in double: 40
// bits each, aligned 12 places apart, span at most 53 bits.
constexpr int ExactExponentGap = 12;

// The lowest g <= from such that pred holds on g .. from, for a pred that holds at `from` and
// stops holding at most once going down: a galloping search, then bisection.
template <class Pred> int LowestHolding(int from, Pred pred) {
    int good = from;
    int bad = -1;
    for (int step = 1;; step *= 2) {
        const int probe = std::max(good - step, 0);
        if (probe == good) {
            return good; // reached 0
        }
        if (!pred(probe)) {
            bad = probe;
            break;
        }
        good = probe;
    }
    while (good - bad > 1) {
        const int mid = bad + (good - bad) / 2;
        (pred(mid) ? good : bad) = mid;
    }
    return good;
}

// The highest g >= from, g < end, such that pred holds on from .. g; the mirror of the above.
template <class Pred> int HighestHolding(int from, int end, Pred pred) {
    int good = from;
    int bad = end;
    for (int step = 1;; step *= 2) {
        const int probe = std::min(good + step, end - 1);
        if (probe == good) {
            return good;
        }
        if (!pred(probe)) {
            bad = probe;
            break;
        }
        good = probe;
    }
    while (bad - good > 1) {
        const int mid = good + (bad - good) / 2;
        (pred(mid) ? good : bad) = mid;
    }
    return good;
}

} // namespace

int ScanReferenceRecords(std::span<const ReferenceRecord> records, Real potential) {
    const Extended e = potential;
    Extended nearest = std::fabs(e);
    int chosen = -1;
    for (int j = 0; j < static_cast<int>(records.size()); ++j) {
        const Extended distance = std::fabs(e - Extended(records[j].Potential));
        if (distance < nearest) {
            chosen = j;
            nearest = Rounded(distance); // below a Real, so it always fits one
        }
    }
    return chosen;
}

namespace {

// The records' (potential, index) pairs sorted by potential, then index. A Real's double has
// its 13 lowest bits 0: up to 2^13 records carry their index there, in keys whose integer
// order is that of the potentials, so that one sort of integers does it.
std::vector<std::pair<double, std::int32_t>>
SortedByPotential(std::span<const ReferenceRecord> records) {
    std::vector<std::pair<double, std::int32_t>> sorted;
    sorted.reserve(records.size());
    constexpr std::uint64_t indexBits = 0x1FFF;
    if (records.size() > indexBits + 1) {
        for (std::size_t j = 0; j < records.size(); ++j) {
            sorted.emplace_back(records[j].Potential.value(), static_cast<std::int32_t>(j));
        }
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    thread_local std::vector<std::uint64_t> keys;
    keys.clear();
    for (std::size_t j = 0; j < records.size(); ++j) {
        const double p = static_cast<double>(records[j].Potential.value()) + 0.0; // -0 as +0
        const auto bits = std::bit_cast<std::uint64_t>(p);
        const std::uint64_t ordered = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
        keys.push_back((ordered & ~indexBits) | j);
    }
    std::sort(keys.begin(), keys.end());
    for (const std::uint64_t key : keys) {
        const auto j = static_cast<std::int32_t>(key & indexBits);
        sorted.emplace_back(static_cast<double>(records[j].Potential.value()) + 0.0, j);
    }
    return sorted;
}

} // namespace

ReferenceIndex::ReferenceIndex(std::span<const ReferenceRecord> records) {
    const std::vector<std::pair<double, std::int32_t>> sorted = SortedByPotential(records);
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> last;
    values_.reserve(sorted.size());
    first.reserve(sorted.size());
    last.reserve(sorted.size());
    for (const auto& [value, index] : sorted) {
        if (values_.empty() || values_.back() != value) {
            values_.push_back(value);
            first.push_back(index); // sorted by index within equal potentials
            last.push_back(index);
        }
        last.back() = index;
    }
    int lowest = 0x7FF; // the exponents of the potentials that are not 0
    int highest = 1;
    for (const double value : values_) {
        if (value != 0) {
            lowest = std::min(lowest, ExponentOf(value));
            highest = std::max(highest, ExponentOf(value));
        }
    }
    lowestInDouble_ = highest - ExactExponentGap;
    highestInDouble_ = lowest + ExactExponentGap;

    const int groups = GroupCount();
    levels_ = std::bit_width(static_cast<unsigned>(groups));
    firstTable_.assign(static_cast<std::size_t>(levels_) * groups, 0);
    lastTable_.assign(static_cast<std::size_t>(levels_) * groups, 0);
    std::copy(first.begin(), first.end(), firstTable_.begin());
    std::copy(last.begin(), last.end(), lastTable_.begin());
    for (int k = 1; k < levels_; ++k) {
        const int half = 1 << (k - 1);
        for (int g = 0; g + (1 << k) <= groups; ++g) {
            const std::size_t at = static_cast<std::size_t>(k) * groups + g;
            const std::size_t below = at - groups;
            firstTable_[at] = std::min(firstTable_[below], firstTable_[below + half]);
            lastTable_[at] = std::max(lastTable_[below], lastTable_[below + half]);
        }
    }
}

int ReferenceIndex::FirstIndex(int from, int to) const {
    const int k = std::bit_width(static_cast<unsigned>(to - from + 1)) - 1;
    const std::size_t row = static_cast<std::size_t>(k) * GroupCount();
    return std::min(firstTable_[row + from], firstTable_[row + to - (1 << k) + 1]);
}

int ReferenceIndex::LastIndex(int from, int to) const {
    const int k = std::bit_width(static_cast<unsigned>(to - from + 1)) - 1;
    const std::size_t row = static_cast<std::size_t>(k) * GroupCount();
    return std::max(lastTable_[row + from], lastTable_[row + to - (1 << k) + 1]);
}

int ReferenceIndex::GroupAbove(double potential, int near) const {
    // Most samples of a recording lie beyond the reference stretch's potentials on one side:
    // those take the first two tests alone, inlined.
    const int groups = GroupCount();
    if (groups == 0 || potential >= values_.back()) [[likely]] {
        return groups;
    }
    if (potential < values_.front()) {
        return 0;
    }
    return GroupWithin(potential, near);
}

int ReferenceIndex::GroupWithin(double potential, int near) const {
    const int groups = GroupCount();
    // The answer is the first group g with potential < values_[g]: one of 1 .. groups - 1.
    // From `near`, gallop to groups lo < g <= hi, then bisect between them.
    int lo = 0;
    int hi = groups - 1;
    if (near >= 1 && near < groups) {
        const auto above = [&](int g) { return potential < values_[g]; };
        const bool down = above(near);
        (down ? hi : lo) = near;
        for (int step = 1;; step *= 2) {
            const int probe = down ? near - step : near + step;
            if (probe <= lo || probe >= hi) {
                break;
            }
            (above(probe) ? hi : lo) = probe;
            if (above(probe) != down) {
                break;
            }
        }
    }
    return static_cast<int>(
        std::upper_bound(values_.begin() + lo + 1, values_.begin() + hi, potential) -
        values_.begin());
}

int ReferenceIndex::Find(Real potential) const {
    int near = -1;
    return Find(potential, near);
}

int ReferenceIndex::Find(Real potential, int& near) const {
    return SearchesInDouble(potential) ? FindWith<InDouble>(potential, near)
                                       : FindWith<InExtended>(potential, near);
}

int ReferenceIndex::FindEach(std::span<const Sample> samples, int count,
                             std::int32_t* records) const {
    int inExtended = 0;
    int near = -1;
    for (int k = 0; k < count; ++k) {
        const Real potential = samples[k].Potential;
        if (SearchesInDouble(potential)) [[likely]] {
            records[k] = FindWith<InDouble>(potential, near);
        } else {
            records[k] = FindWith<InExtended>(potential, near);
            ++inExtended;
        }
    }
    return inExtended;
}

int ReferenceIndex::FindInExtended(Real potential) const {
    int near = -1;
    return FindWith<InExtended>(potential, near);
}

template <class Arithmetic> int ReferenceIndex::FindWith(Real potential, int& near) const {
    using A = Arithmetic;
    using Value = typename A::Value;
    constexpr Value beyond = std::numeric_limits<Value>::infinity();
    const int groups = GroupCount();
    const Value e = A::Of(potential);
    const Value start = std::fabs(e);
    // Groups below `right` have potentials <= E; distances grow away from E on both sides.
    const int right = GroupAbove(static_cast<double>(potential.value()), near);
    near = right;
    const int left = right - 1;
    const auto distance = [&](int g) { return A::Distance(e, values_[g]); };
    const Value leftNearest = left >= 0 ? A::Round(distance(left)) : beyond;
    const Value rightNearest = right < groups ? A::Round(distance(right)) : beyond;
    const Value m = std::min(leftNearest, rightNearest);
    if (!(m <= start)) {
        return -1;
    }
    const bool leftRun = left >= 0 && leftNearest == m;
    const bool rightRun = right < groups && rightNearest == m;
    // Mostly each run is the one group next to E: the next group out rounds above m, so it is
    // neither below m nor at it. Then the two groups decide, without searching the runs.
    const bool leftAlone = !leftRun || left == 0 || A::Round(distance(left - 1)) > m;
    const bool rightAlone = !rightRun || right + 1 == groups || A::Round(distance(right + 1)) > m;
    if (leftAlone && rightAlone) {
        const bool leftBelow = leftRun && distance(left) < m;
        const bool rightBelow = rightRun && distance(right) < m;
        if (leftBelow || rightBelow) {
            return std::max(leftBelow ? lastTable_[left] : -1, rightBelow ? lastTable_[right] : -1);
        }
        if (m == start) {
            return -1;
        }
        return std::min(leftRun ? firstTable_[left] : std::numeric_limits<int>::max(),
                        rightRun ? firstTable_[right] : std::numeric_limits<int>::max());
    }

    // The scan ends with the last record whose unrounded distance is below m ...
    const auto below = [&](int g) { return distance(g) < m; };
    int chosen = -1;
    if (leftRun && below(left)) {
        chosen = LastIndex(LowestHolding(left, below), left);
    }
    if (rightRun && below(right)) {
        chosen = std::max(chosen, LastIndex(right, HighestHolding(right, groups, below)));
    }
    if (chosen >= 0 || m == start) {
        return chosen;
    }
    // ... or else with the first record that brought D down to m.
    const auto atM = [&](int g) { return A::Round(distance(g)) == m; };
    chosen = std::numeric_limits<int>::max();
    if (leftRun) {
        chosen = FirstIndex(LowestHolding(left, atM), left);
    }
    if (rightRun) {
        chosen = std::min(chosen, FirstIndex(right, HighestHolding(right, groups, atM)));
    }
    return chosen;
}

} // namespace korvelin
