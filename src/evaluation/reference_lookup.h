// The reference lookup of the conductance computation: the record whose potential is
// nearest to a sample's potential, by the plain scan and by a sorted index that gives the
// same record for every potential.
#pragma once

#include <cstdint>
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
class ReferenceIndex {
public:
    // Indexes a copy of the records' potentials; allocates, so build it before a loop.
    explicit ReferenceIndex(std::span<const ReferenceRecord> records);

    int Find(Real potential) const;

private:
    int GroupCount() const { return static_cast<int>(values_.size()); }
    int GroupAbove(double potential) const; // the first group above the potential
    Extended Distance(Extended e, int group) const;
    int FirstIndex(int from, int to) const; // smallest record index in groups from..to
    int LastIndex(int from, int to) const;  // largest record index in groups from..to

    std::vector<double> values_; // distinct potentials, ascending (each exactly a Real)
    int levels_ = 0;
    std::vector<std::int32_t> firstTable_; // [level][group]: minimum over 2^level groups
    std::vector<std::int32_t> lastTable_;  // [level][group]: maximum over 2^level groups
};

} // namespace korvelin
