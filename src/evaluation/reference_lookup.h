// The reference lookup of the conductance computation: the record whose potential is
// nearest to a sample's potential, by the plain scan and by a sorted index that gives the
// same record for every potential.
#pragma once

#include <bit>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "document/document.h"

namespace korvelin {

// The plain scan over `records` in order: D starts as |E|; a record whose distance |E - P|
// (formed in Extended) is strictly less than D is taken, and D becomes that distance rounded
// to a Real. So among records at the same distance the first one wins, a record counts only
// if it is nearer to E than 0 V is, and because D is rounded a later record can still win by
// a distance that is equal to, or even a little above, the unrounded distance of an earlier
// one. Returns the index of the record last taken, or -1 when none is.
//
// It costs one comparison per record and sample; it is kept as the reference the index below
// is checked against.
int ScanReferenceRecords(std::span<const ReferenceRecord> records, Real potential);

// The records sorted by potential, equal potentials grouped, with range tables of their
// smallest and largest record index. Find() gives exactly ScanReferenceRecords' answer in
// O(log n): the scan's rounded D only ever settles on the smallest rounded distance m, and
// the record it ends with is the last one whose unrounded distance is below m, or, when there
// is none and m < |E|, the first one whose rounded distance is m. Those records lie in two
// runs next to E in potential order.
//
// Where the binary exponents of E and of every indexed potential differ by at most 12 (or one
// is 0), each distance E - P of two Reals is exact in double (it spans at most 53 bits), and the
// search runs in double with the Real rounding done on the bits: the same distances, roundings and
// comparisons as in Extended. Other potentials take the search in Extended.
class ReferenceIndex {
public:
    // Indexes a copy of the records' potentials; allocates, so build it before a loop.
    explicit ReferenceIndex(std::span<const ReferenceRecord> records);

    int Find(Real potential) const;
    // The same, searching the potential's place from `near`, the place the last potential
    // found (-1 at first), and setting it to this one's: quick over the samples of a
    // recording, whose potentials change little from one to the next.
    int Find(Real potential, int& near) const;
    // Whether Find takes the search in double for this potential: it is 0, or its biased
    // exponent lies within 12 of every indexed potential's that is not 0.
    bool SearchesInDouble(Real potential) const {
        const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(potential.value()));
        const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
        return exponent == 0 || (exponent >= lowestInDouble_ && exponent <= highestInDouble_);
    }
    // Find for the potentials of samples[0 .. count - 1] in turn, each from the place of the
    // one before, into records[0 .. count - 1]; returns how many took the search in Extended.
    // Where each run next to E is a single group, the two groups decide without a branch on
    // the data (BesideE); the rest take the general search.
    int FindEach(std::span<const Sample> samples, int count, std::int32_t* records) const;
    // Whether FindEach decides this potential from the two groups next to it, without the
    // general search: for checks that both are taken.
    bool DecidesBesideE(Real potential) const;
    // The search in Extended alone, for any potential (the reference of the double search).
    int FindInExtended(Real potential) const;

private:
    // Groups are numbered 0 .. GroupCount() - 1; Values()[g] is their potential, with -inf
    // at the two places below them and +inf at the two above, so that the groups next to any
    // E and their neighbours always exist.
    static constexpr int Padding = 2;
    int GroupCount() const { return static_cast<int>(padded_.size()) - 2 * Padding; }
    const double* Values() const { return padded_.data() + Padding; }
    // The first and last record index of group g, for g in -1 .. GroupCount(); EndOf(g,
    // true) is the last, so that a condition picks one without a branch.
    std::int32_t EndOf(int g, bool last) const { return bounds_[2 * (g + 1) + (last ? 1 : 0)]; }
    std::int32_t FirstOf(int g) const { return EndOf(g, false); }
    std::int32_t LastOf(int g) const { return EndOf(g, true); }

    // The first group above the potential, searched from `near` when it is a group; the
    // search for a potential within the groups' range.
    [[gnu::always_inline]] inline int GroupAbove(double potential, int near) const;
    int GroupWithin(double potential, int near) const;
    // The search in double for the common case, E's place among the groups given: the record
    // chosen, or Undecided when a run next to E holds more than one group and the general
    // search must decide. Between two groups, or beyond the end group g whose neighbour
    // inwards is n (below the lowest group, or at or above the highest).
    static constexpr int Undecided = -2;
    [[gnu::always_inline]] inline int BesideE(double e, int right) const;
    [[gnu::always_inline]] inline int BetweenGroups(double e, int right) const;
    [[gnu::always_inline]] inline int BeyondEnd(double e, int g, int n) const;
    template <class Arithmetic> int FindWith(Real potential, int right) const;
    int FirstIndex(int from, int to) const; // smallest record index in groups from..to
    int LastIndex(int from, int to) const;  // largest record index in groups from..to

    // Range tables of the groups' first and last record index: [level][group] holds the
    // minimum (maximum) over 2^level groups from that one. Only the general search needs
    // them, so they are built the first time it does.
    struct RangeTables {
        int Levels = 0;
        std::vector<std::int32_t> First;
        std::vector<std::int32_t> Last;
    };
    const RangeTables& Tables() const;

    std::vector<double> padded_;       // distinct potentials, ascending (each exactly a Real)
    std::vector<std::int32_t> bounds_; // first and last per group, one group's padding each end
    int lowestInDouble_ = 0;           // the exponents of the potentials searched in double
    int highestInDouble_ = 0;
    mutable std::once_flag tablesBuilt_;
    mutable RangeTables tables_;
};

} // namespace korvelin
