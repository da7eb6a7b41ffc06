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

ReferenceIndex::ReferenceIndex(std::span<const ReferenceRecord> records) {
    std::vector<std::pair<double, std::int32_t>> sorted;
    sorted.reserve(records.size());
    for (std::size_t j = 0; j < records.size(); ++j) {
        sorted.emplace_back(records[j].Potential.value(), static_cast<std::int32_t>(j));
    }
    std::sort(sorted.begin(), sorted.end());

    std::vector<std::int32_t> first;
    std::vector<std::int32_t> last;
    for (const auto& [value, index] : sorted) {
        if (values_.empty() || values_.back() != value) {
            values_.push_back(value);
            first.push_back(index); // sorted by index within equal potentials
        }
        last.resize(values_.size());
        last.back() = index;
    }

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

Extended ReferenceIndex::Distance(Extended e, int group) const {
    return std::fabs(e - Extended(values_[group]));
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

int ReferenceIndex::GroupAbove(double potential) const {
    // Most samples of a recording lie beyond the reference stretch's potentials on one side.
    if (values_.empty() || potential >= values_.back()) {
        return GroupCount();
    }
    if (potential < values_.front()) {
        return 0;
    }
    return static_cast<int>(std::upper_bound(values_.begin(), values_.end(), potential) -
                            values_.begin());
}

int ReferenceIndex::Find(Real potential) const {
    const int groups = GroupCount();
    const Extended e = potential;
    const Extended start = std::fabs(e);
    // Groups below `right` have potentials <= E; distances grow away from E on both sides.
    const int right = GroupAbove(potential.value());
    const int left = right - 1;
    const Extended leftNearest = left >= 0 ? Rounded(Distance(e, left)) : Beyond;
    const Extended rightNearest = right < groups ? Rounded(Distance(e, right)) : Beyond;
    const Extended m = std::min(leftNearest, rightNearest);
    if (!(m <= start)) {
        return -1;
    }
    const bool leftRun = left >= 0 && leftNearest == m;
    const bool rightRun = right < groups && rightNearest == m;

    // The scan ends with the last record whose unrounded distance is below m ...
    const auto below = [&](int g) { return Distance(e, g) < m; };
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
    const auto atM = [&](int g) { return Rounded(Distance(e, g)) == m; };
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
