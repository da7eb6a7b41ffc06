// The reference index's construction: the records sorted and grouped by potential, and the
// range tables of the groups' record indices, built when the general search first needs them.
#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

#include "evaluation/reference_lookup.h"

namespace korvelin {
namespace {

// The biased binary exponent of a double that is not 0.
int ExponentOf(double x) {
    return static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF);
}

// Two Reals whose exponents differ by at most this have an exact difference in double: 40
// bits each, aligned 12 places apart, span at most 53 bits.
constexpr int ExactExponentGap = 12;

// Calls take(potential, index) for the records in the order of potential, then index, with
// -0 as +0. A Real's double has its 13 lowest bits 0: up to 2^13 records carry their index
// there, in keys whose integer order is that of the potentials, so that one sort of integers
// does it.
template <class Take> void InPotentialOrder(std::span<const ReferenceRecord> records, Take take) {
    const auto potentialOf = [&](std::size_t j) {
        return static_cast<double>(records[j].Potential.value()) + 0.0; // -0 as +0
    };
    constexpr std::uint64_t indexBits = 0x1FFF;
    if (records.size() > indexBits + 1) {
        std::vector<std::pair<double, std::int32_t>> sorted;
        sorted.reserve(records.size());
        for (std::size_t j = 0; j < records.size(); ++j) {
            sorted.emplace_back(potentialOf(j), static_cast<std::int32_t>(j));
        }
        std::sort(sorted.begin(), sorted.end());
        for (const auto& [potential, index] : sorted) {
            take(potential, index);
        }
        return;
    }
    thread_local std::vector<std::uint64_t> keys;
    keys.clear();
    for (std::size_t j = 0; j < records.size(); ++j) {
        const auto bits = std::bit_cast<std::uint64_t>(potentialOf(j));
        const std::uint64_t ordered = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
        keys.push_back((ordered & ~indexBits) | j);
    }
    std::sort(keys.begin(), keys.end());
    for (const std::uint64_t key : keys) {
        const auto j = static_cast<std::int32_t>(key & indexBits);
        take(potentialOf(j), j);
    }
}

} // namespace

ReferenceIndex::ReferenceIndex(std::span<const ReferenceRecord> records) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    padded_.reserve(records.size() + 2 * Padding);
    bounds_.reserve(2 * records.size() + 4);
    padded_.assign(Padding, -infinity);
    bounds_.assign(2, -1);
    InPotentialOrder(records, [&](double potential, std::int32_t index) {
        if (padded_.back() != potential) {
            padded_.push_back(potential);
            bounds_.push_back(index); // in the order of index within equal potentials
            bounds_.push_back(index);
        }
        bounds_.back() = index;
    });
    padded_.insert(padded_.end(), Padding, infinity);
    bounds_.insert(bounds_.end(), 2, -1);

    int lowest = 0x7FF; // the exponents of the potentials that are not 0
    int highest = 1;
    for (int g = 0; g < GroupCount(); ++g) {
        if (Values()[g] != 0) {
            lowest = std::min(lowest, ExponentOf(Values()[g]));
            highest = std::max(highest, ExponentOf(Values()[g]));
        }
    }
    lowestInDouble_ = highest - ExactExponentGap;
    highestInDouble_ = lowest + ExactExponentGap;
}

const ReferenceIndex::RangeTables& ReferenceIndex::Tables() const {
    std::call_once(tablesBuilt_, [this] {
        const int groups = GroupCount();
        RangeTables& t = tables_;
        t.Levels = std::bit_width(static_cast<unsigned>(groups));
        t.First.assign(static_cast<std::size_t>(t.Levels) * groups, 0);
        t.Last.assign(static_cast<std::size_t>(t.Levels) * groups, 0);
        for (int g = 0; g < groups; ++g) {
            t.First[g] = FirstOf(g);
            t.Last[g] = LastOf(g);
        }
        for (int k = 1; k < t.Levels; ++k) {
            const int half = 1 << (k - 1);
            for (int g = 0; g + (1 << k) <= groups; ++g) {
                const std::size_t at = static_cast<std::size_t>(k) * groups + g;
                const std::size_t below = at - groups;
                t.First[at] = std::min(t.First[below], t.First[below + half]);
                t.Last[at] = std::max(t.Last[below], t.Last[below + half]);
            }
        }
    });
    return tables_;
}

int ReferenceIndex::FirstIndex(int from, int to) const {
    const RangeTables& t = Tables();
    const int k = std::bit_width(static_cast<unsigned>(to - from + 1)) - 1;
    const std::size_t row = static_cast<std::size_t>(k) * GroupCount();
    return std::min(t.First[row + from], t.First[row + to - (1 << k) + 1]);
}

int ReferenceIndex::LastIndex(int from, int to) const {
    const RangeTables& t = Tables();
    const int k = std::bit_width(static_cast<unsigned>(to - from + 1)) - 1;
    const std::size_t row = static_cast<std::size_t>(k) * GroupCount();
    return std::max(t.Last[row + from], t.Last[row + to - (1 << k) + 1]);
}

} // namespace korvelin
