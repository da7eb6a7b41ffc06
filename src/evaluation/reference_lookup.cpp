// The reference lookup: the plain scan, and the sorted index with its run searches.
#include "evaluation/reference_lookup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "evaluation/kernels/real_store.h"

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
        const double r = RoundTo40Bits(distance);
        if (!(r <= static_cast<double>(RealLargest))) {
            return std::numeric_limits<double>::infinity();
        }
        return r < static_cast<double>(RealSmallest) ? 0 : r;
    }
};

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

int ReferenceIndex::GroupAbove(double potential, int near) const {
    // Most samples of a recording lie beyond the reference stretch's potentials on one side:
    // those take the first two tests alone, inlined. Without groups, Values()[-1] is -inf.
    const int groups = GroupCount();
    if (potential >= Values()[groups - 1]) [[likely]] {
        return groups;
    }
    if (potential < Values()[0]) {
        return 0;
    }
    return GroupWithin(potential, near);
}

int ReferenceIndex::GroupWithin(double potential, int near) const {
    const int groups = GroupCount();
    const double* values = Values();
    // The answer is the first group g with potential < values[g]: one of 1 .. groups - 1.
    // From `near`, gallop to groups lo < g <= hi, then bisect between them.
    int lo = 0;
    int hi = groups - 1;
    if (near >= 1 && near < groups) {
        const auto above = [&](int g) { return potential < values[g]; };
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
    return static_cast<int>(std::upper_bound(values + lo + 1, values + hi, potential) - values);
}

namespace {

// The bits of a double that is not negative, whose integer order is the order of the values.
std::uint64_t BitsOf(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

// InDouble::Round on the bits of an exact distance, except that a distance beyond the
// largest Real keeps its rounded value instead of becoming infinite: either way it lies above
// |E|, and so above every m that is at most |E|, the only m that decide a record.
std::uint64_t RoundedBits(std::uint64_t distance) {
    constexpr std::uint64_t smallest = std::bit_cast<std::uint64_t>(double(RealSmallest));
    const std::uint64_t rounded =
        (distance + 0xFFF + ((distance >> 13) & 1)) & ~std::uint64_t{0x1FFF};
    return rounded < smallest ? 0 : rounded;
}

// All ones when c is false, else 0: or-ed into a value, it makes the value -1 unless c.
std::int32_t UnlessMask(bool c) {
    return static_cast<std::int32_t>(c) - 1;
}

} // namespace

// FindWith<InDouble> where leftAlone and rightAlone hold, decided on the bits of the
// distances (all of them not negative) with masks, minima and maxima instead of branches:
// the groups beyond the ends are infinitely far and so never in a run nor below m.
int ReferenceIndex::BetweenGroups(double e, int right) const {
    const double* values = Values();
    const int left = right - 1;
    const std::uint64_t leftDistance = BitsOf(std::fabs(e - values[left]));
    const std::uint64_t rightDistance = BitsOf(std::fabs(e - values[right]));
    const std::uint64_t leftNearest = RoundedBits(leftDistance);
    const std::uint64_t rightNearest = RoundedBits(rightDistance);
    const std::uint64_t m = std::min(leftNearest, rightNearest);
    const std::uint64_t start = BitsOf(std::fabs(e));
    const bool leftRun = leftNearest == m;
    const bool rightRun = rightNearest == m;
    const bool leftAlone = !leftRun | (RoundedBits(BitsOf(std::fabs(e - values[left - 1]))) > m);
    const bool rightAlone = !rightRun | (RoundedBits(BitsOf(std::fabs(e - values[right + 1]))) > m);
    // The last record whose unrounded distance is below m, -1 when there is none ...
    const bool leftBelow = leftRun & (leftDistance < m);
    const bool rightBelow = rightRun & (rightDistance < m);
    const std::int32_t below =
        std::max(LastOf(left) | UnlessMask(leftBelow), LastOf(right) | UnlessMask(rightBelow));
    // ... or else the first record at m (one of the two groups is at m), unless m is |E|.
    const auto firstLeft = static_cast<std::uint32_t>(FirstOf(left) | UnlessMask(leftRun));
    const auto firstRight = static_cast<std::uint32_t>(FirstOf(right) | UnlessMask(rightRun));
    const std::int32_t atM =
        static_cast<std::int32_t>(std::min(firstLeft, firstRight)) | -std::int32_t{m == start};
    const std::int32_t noneBelow = below >> 31; // all ones when below is -1
    const std::int32_t chosen = (below & ~noneBelow) | (atM & noneBelow);
    const bool none = m > start;
    return none ? -1 : (leftAlone & rightAlone) ? chosen : Undecided;
}

// BetweenGroups for E beyond the end group g: the other side is empty, so only g can be at m.
int ReferenceIndex::BeyondEnd(double e, int g, int n) const {
    const double* values = Values();
    const std::uint64_t distance = BitsOf(std::fabs(e - values[g]));
    const std::uint64_t m = RoundedBits(distance);
    const std::uint64_t start = BitsOf(std::fabs(e));
    const bool alone = RoundedBits(BitsOf(std::fabs(e - values[n]))) > m;
    const bool below = distance < m;
    const std::int32_t chosen = EndOf(g, below) | -std::int32_t{!below & (m == start)};
    return m > start ? -1 : alone ? chosen : Undecided;
}

int ReferenceIndex::BesideE(double e, int right) const {
    const int groups = GroupCount();
    if (right == groups) [[likely]] {
        return BeyondEnd(e, groups - 1, groups - 2); // also without groups: -1
    }
    return right == 0 ? BeyondEnd(e, 0, 1) : BetweenGroups(e, right);
}

bool ReferenceIndex::DecidesBesideE(Real potential) const {
    const double e = static_cast<double>(potential.value());
    return SearchesInDouble(potential) && BesideE(e, GroupAbove(e, -1)) != Undecided;
}

int ReferenceIndex::Find(Real potential) const {
    int near = -1;
    return Find(potential, near);
}

int ReferenceIndex::Find(Real potential, int& near) const {
    near = GroupAbove(static_cast<double>(potential.value()), near);
    return SearchesInDouble(potential) ? FindWith<InDouble>(potential, near)
                                       : FindWith<InExtended>(potential, near);
}

int ReferenceIndex::FindEach(std::span<const Sample> samples, int count,
                             std::int32_t* records) const {
    const int groups = GroupCount();
    const double lowest = Values()[0];           // +inf without groups
    const double highest = Values()[groups - 1]; // -inf without groups
    int inExtended = 0;
    int near = -1;
    for (int k = 0; k < count; ++k) {
        const Real potential = samples[k].Potential;
        const double e = static_cast<double>(potential.value());
        if (!SearchesInDouble(potential)) [[unlikely]] {
            near = GroupAbove(e, near);
            records[k] = FindWith<InExtended>(potential, near);
            ++inExtended;
            continue;
        }
        // BesideE with E's place: most samples of a recording lie beyond the reference
        // stretch's potentials on one side, in long stretches, so that these tests are well
        // predicted, and one test decides both the place and the side.
        int chosen = Undecided;
        if (e >= highest) [[likely]] {
            near = groups;
            chosen = BeyondEnd(e, groups - 1, groups - 2);
        } else if (e < lowest) {
            near = 0;
            chosen = BeyondEnd(e, 0, 1);
        } else {
            near = GroupWithin(e, near);
            chosen = BetweenGroups(e, near);
        }
        records[k] = chosen != Undecided ? chosen : FindWith<InDouble>(potential, near);
    }
    return inExtended;
}

int ReferenceIndex::FindInExtended(Real potential) const {
    return FindWith<InExtended>(potential, GroupAbove(static_cast<double>(potential.value()), -1));
}

template <class Arithmetic> int ReferenceIndex::FindWith(Real potential, int right) const {
    using A = Arithmetic;
    using Value = typename A::Value;
    constexpr Value beyond = std::numeric_limits<Value>::infinity();
    const int groups = GroupCount();
    const double* values = Values();
    const Value e = A::Of(potential);
    const Value start = std::fabs(e);
    // Groups below `right` have potentials <= E; distances grow away from E on both sides.
    const int left = right - 1;
    const auto distance = [&](int g) { return A::Distance(e, values[g]); };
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
            return std::max(leftBelow ? LastOf(left) : -1, rightBelow ? LastOf(right) : -1);
        }
        if (m == start) {
            return -1;
        }
        return std::min(leftRun ? FirstOf(left) : std::numeric_limits<int>::max(),
                        rightRun ? FirstOf(right) : std::numeric_limits<int>::max());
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
