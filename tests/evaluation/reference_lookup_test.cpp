// The reference lookup: the plain scan's rules, and the index against the scan.
#include "evaluation/reference_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace korvelin {
namespace {

std::vector<ReferenceRecord> Records(std::initializer_list<Extended> potentials) {
    std::vector<ReferenceRecord> records;
    for (const Extended p : potentials) {
        records.push_back(ReferenceRecord{Real::Make(p), Real::Make(records.size())});
    }
    return records;
}

struct LookupCase {
    const char* what;
    std::vector<ReferenceRecord> records;
    Extended potential;
    int expected;
};

constexpr Extended Eps = 0x1p-45L;

// Both ways must give the scan's answer; the reasons are worked out by hand.
TEST(ReferenceLookup, ScanRules) {
    const LookupCase cases[] = {
        {"nearest", Records({0.1L, 0.5L, 0.3L}), 0.35L, 2},
        {"equal distances: the first wins", Records({0.25L, 0.75L}), 0.5L, 0},
        {"equal distances, other order", Records({0.75L, 0.25L}), 0.5L, 0},
        {"equal potentials: the first wins", Records({0.5L, 0.75L, 0.5L}), 0.5L, 0},
        {"no nearer than 0 V", Records({0.2L, -0.05L}), 0.1L, -1},
        {"potential 0", Records({0.5L, -0.5L}), 0, -1},
        {"a table of zeros", Records({0, 0, 0}), -0.07L, -1},
        {"no records", {}, 0.2L, -1},
        {"negative side", Records({-0.08L, -0.06L, 0.07L}), -0.061L, 1},
        // E = 3 and P0 = 63 eps: the distance 3 - 63 eps rounds to 3 as a Real, so D stays 3
        // and record 1, farther at 3 - 62 eps, is still nearer than D and is taken.
        {"rounded D lets a farther record win", Records({63 * Eps, 62 * Eps}), 3, 1},
        // The same rounding makes a repeated potential win over its first occurrence.
        {"rounded D lets a repeat win", Records({63 * Eps, 63 * Eps, 0}), 3, 1},
        // A Real's step at 2.5 is 128 eps. E = -2.5: the distance 2.5 - 191 eps rounds up to
        // D = 2.5 - 128 eps, below which 2.5 - 190 eps still lies ...
        {"D rounded up", Records({-191 * Eps, -190 * Eps}), -2.5L, 1},
        // ... but not 2.5 - 128 eps itself, which equals D;
        {"D rounded up, then equal", Records({-191 * Eps, -128 * Eps}), -2.5L, 0},
        // a distance that is D exactly does not take a repeat of itself;
        {"D exact, repeated", Records({-128 * Eps, -128 * Eps, 1}), -2.5L, 0},
        // 2.5 - 127 eps rounds down to the same D as 2.5 - 128 eps: the first one stays.
        {"D rounded down", Records({-127 * Eps, -128 * Eps}), -2.5L, 0},
    };
    for (const LookupCase& c : cases) {
        const Real e = Real::Make(c.potential);
        EXPECT_EQ(ScanReferenceRecords(c.records, e), c.expected) << c.what;
        EXPECT_EQ(ReferenceIndex(c.records).Find(e), c.expected) << c.what;
    }
}

// Find and FindEach give the scan's record for every potential of `samples`.
void ExpectScansRecords(std::span<const ReferenceRecord> records, std::span<const Sample> samples,
                        const char* what) {
    const ReferenceIndex index(records);
    std::vector<std::int32_t> found(samples.size());
    index.FindEach(samples, static_cast<int>(samples.size()), found.data());
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const Real e = samples[k].Potential;
        const int scan = ScanReferenceRecords(records, e);
        ASSERT_EQ(index.Find(e), scan) << what << ", potential " << k;
        ASSERT_EQ(found[k], scan) << what << ", potential " << k;
    }
}

std::vector<Sample> SamplesAt(const std::vector<Extended>& potentials) {
    std::vector<Sample> samples;
    for (const Extended e : potentials) {
        samples.push_back(Sample{Real::Make(samples.size()), Real::Make(e), Real()});
    }
    return samples;
}

// Records 2^-127 + j 2^-166 and potentials 3 2^-128 + j 2^-166: the records at or below each
// potential lie at distances that round to the smallest Real, 2^-128, a run of groups at that
// rounded distance; those above it round to 0.
TEST(ReferenceLookup, RunsOfGroupsAtTheSmallestReal) {
    std::vector<ReferenceRecord> records;
    std::vector<Extended> potentials;
    for (int j = 0; j < 40; ++j) {
        const int step = (j * 17) % 40; // records out of potential order
        records.push_back(
            ReferenceRecord{Real::Make(0x1p-127L + step * 0x1p-166L), Real::Make(records.size())});
        potentials.push_back(0x3p-128L + j * 0x1p-166L);
        potentials.push_back(0x3p-128L - j * 0x1p-166L);
    }
    ExpectScansRecords(records, SamplesAt(potentials), "smallest Real");
}

// Tables of 2^13 records and one either side, each record far nearer to 1 V than 1 V is to
// 0 V: the run at the rounded distance 1 spans every group, and the scan ends on the largest
// record index, which a permutation puts anywhere in potential order.
TEST(ReferenceLookup, RunsOverTablesNearAPowerOfTwoInSize) {
    for (const int size : {8191, 8192, 8193, 8194}) {
        std::vector<ReferenceRecord> records;
        for (int j = 0; j < size; ++j) {
            const int place = static_cast<int>((j * 4099L) % size);
            records.push_back(
                ReferenceRecord{Real::Make(Extended(place + 1) * 0x1p-63L), Real::Make(j)});
        }
        const std::vector<Sample> samples =
            SamplesAt({1, -1, 0.5L, 0x1p-60L, 0x1p-52L, 2, 1 + 0x1p-39L, 0x1p-63L});
        ExpectScansRecords(records, samples, std::to_string(size).c_str());
    }
}

// Random tables of every kind the index must get right: repeated potentials, potentials
// symmetric about a query, distances that round to the same Real, zeros, both signs, sizes
// from empty to the whole table.
TEST(ReferenceLookup, IndexAgreesWithTheScan) {
    std::mt19937_64 random(99);
    const auto uniform = [&](Extended lo, Extended hi) {
        return lo + (hi - lo) * Extended(random() >> 11) / 0x1p53L;
    };
    int compared = 0;
    for (int table = 0; table < 300; ++table) {
        const int size = table == 0 ? 0 : static_cast<int>(random() % (table < 250 ? 60 : 2001));
        const int kind = table % 5;
        std::vector<ReferenceRecord> records;
        for (int j = 0; j < size; ++j) {
            Extended p = 0;
            switch (kind) {
            case 0:
                p = uniform(-0.1L, 0.1L);
                break; // all distinct
            case 1:
                p = std::round(uniform(-20, 20)) * 0.005L;
                break; // coarse steps
            case 2:
                p = Extended(random() % 7) * 0.25L - 0.75L;
                break; // exact binary
            case 3:
                p = Extended(random() % 300) * (j % 2 ? Eps : -Eps);
                break; // sub-Real gaps
            default:
                p = random() % 4 == 0 ? 0 : uniform(-1e-3L, 1e-3L); // zeros, tiny
            }
            records.push_back(ReferenceRecord{Real::Make(p), Real::Make(j)});
        }
        const ReferenceIndex index(records);
        std::vector<Real> queries;
        for (const ReferenceRecord& r : records) { // on, beside and midway between records
            queries.push_back(r.Potential);
            queries.push_back(Real::Make(Extended(r.Potential) * (1 + 0x1p-39L)));
            queries.push_back(Real::Make(-Extended(r.Potential)));
        }
        for (std::size_t j = 1; j < records.size(); ++j) {
            queries.push_back(Real::Make(
                (Extended(records[j - 1].Potential) + Extended(records[j].Potential)) / 2));
        }
        for (int q = 0; q < 40; ++q) {
            queries.push_back(Real::Make(uniform(-0.2L, 0.2L)));
            queries.push_back(Real::Make(uniform(-4, 4)));
        }
        for (const Extended e : {0.0L, 2.5L, -2.5L, 3.0L, -1.0L}) {
            queries.push_back(Real::Make(e));
        }
        for (const Real e : queries) {
            ASSERT_EQ(index.Find(e), ScanReferenceRecords(records, e))
                << "table " << table << ", potential " << static_cast<double>(e);
            ++compared;
        }
    }
    EXPECT_GT(compared, 20000);
}

// The search in double against the search in Extended on a million potentials: recordings
// that cross 0 V, tiny and huge potentials (the search in Extended), and narrow ranges that
// stay in double; queries near the records, between them and anywhere.
TEST(ReferenceLookup, SearchInDoubleAgreesWithExtendedOnAMillionPotentials) {
    std::mt19937_64 random(31);
    const auto uniform = [&](Extended lo, Extended hi) {
        return lo + (hi - lo) * Extended(random() >> 11) / 0x1p53L;
    };
    int inDouble = 0;
    int total = 0;
    for (int table = 0; table < 100; ++table) {
        const Extended centre = table % 4 == 0 ? 0 : uniform(-0.1L, 0.1L);
        const Extended width = std::ldexp(Extended(1), -static_cast<int>(random() % 40));
        std::vector<ReferenceRecord> records;
        const int size = 1 + static_cast<int>(random() % 2000);
        for (int j = 0; j < size; ++j) {
            const Extended p = random() % 16 == 0 ? 0 : centre + uniform(-width, width);
            records.push_back(ReferenceRecord{Real::Make(p), Real::Make(j)});
        }
        const ReferenceIndex index(records);
        for (int q = 0; q < 10000; ++q) {
            const Real near = records[random() % records.size()].Potential;
            const Extended e = q % 3 == 0   ? Extended(near) * (1 + uniform(-1e-9L, 1e-9L))
                               : q % 3 == 1 ? centre + uniform(-2 * width, 2 * width)
                                            : uniform(-1, 1) * std::ldexp(Extended(1), q % 60 - 50);
            const Real potential = Real::Make(e);
            ASSERT_EQ(index.Find(potential), index.FindInExtended(potential))
                << "table " << table << ", potential " << static_cast<double>(e);
            inDouble += index.SearchesInDouble(potential) ? 1 : 0;
            ++total;
        }
    }
    EXPECT_GT(inDouble, total / 2);
    EXPECT_LT(inDouble, total);
}

// Potentials whose distances to the records need more than a Real's 40 bits, with ties of
// the rounding: records of 40 bits just below 2^-11 (steps of 2^-51) and potentials of 40
// bits about 1 (steps of 2^-39), whose distances round in steps of 2^-40 or 2^-39. The low
// 12 bits of a record's steps set where its distances fall: 0x800 and 0x400 make ties,
// their neighbours near-ties.
Extended RecordOnTheRoundingGrid(std::mt19937_64& random, std::uint64_t spread) {
    constexpr std::uint64_t lows[] = {0, 0x800, 0x7FF, 0x801, 0x400, 0x3FF, 0x401, 0xFFF};
    const std::uint64_t high = (std::uint64_t{1} << 27) + random() % spread;
    const std::uint64_t low = random() % 3 == 0 ? random() % 0x1000 : lows[random() % 8];
    return std::ldexp(Extended((high << 12) | low), -51);
}

// A run of samples as a recording has them, each searched from the place of the one
// before: a noisy walk, and jumps onto, beside, between and beyond the records, to 0 and -0.
std::vector<Sample> RunOfSamples(std::mt19937_64& random, std::span<const ReferenceRecord> records,
                                 Extended centre, Extended width, int count) {
    const auto uniform = [&](Extended lo, Extended hi) {
        return lo + (hi - lo) * Extended(random() >> 11) / 0x1p53L;
    };
    Extended lowest = centre;
    Extended highest = centre;
    for (const ReferenceRecord& r : records) {
        lowest = std::min(lowest, Extended(r.Potential));
        highest = std::max(highest, Extended(r.Potential));
    }
    const auto record = [&](int j) { return Extended(records[j].Potential); };
    std::vector<Sample> samples;
    Extended walk = centre;
    for (int k = 0; k < count; ++k) {
        const int j = records.empty() ? 0 : static_cast<int>(random() % records.size());
        const int i = records.empty() ? 0 : static_cast<int>(random() % records.size());
        Extended e = 0;
        switch (random() % 10) {
        case 0:
            e = records.empty() ? centre : record(j); // on a record
            break;
        case 1:
            e = records.empty() ? 0 : record(j) * (1 + uniform(-0x1p-38L, 0x1p-38L)); // beside
            break;
        case 2:
            e = records.empty() ? 0 : (record(j) + record(i)) / 2; // equal distances
            break;
        case 3:
            e = records.empty() ? 0 : -record(j); // mirrored
            break;
        case 4:
            e = random() % 2 ? highest + uniform(0, 2 * width) : lowest - uniform(0, 2 * width);
            break;
        case 5:
            e = random() % 2 ? 0.0L : -0.0L;
            break;
        case 6:
            e = 1 + Extended(static_cast<int>(random() % 64) - 32) * 0x1p-39L; // the grid
            break;
        default:
            walk += uniform(-width, width) / 8; // a recording's noisy walk
            e = walk;
        }
        samples.push_back(Sample{Real::Make(k), Real::Make(e), Real::Make(0)});
    }
    return samples;
}

// FindEach, with its decision from the two groups next to E and the general search behind
// it, against the plain scan on over a million potentials, each searched from the place of
// the one before; both ways of deciding, and the search in Extended, are taken.
TEST(ReferenceLookup, FindEachAgreesWithTheScanOnAMillionPotentials) {
    std::mt19937_64 random(2024);
    const auto uniform = [&](Extended lo, Extended hi) {
        return lo + (hi - lo) * Extended(random() >> 11) / 0x1p53L;
    };
    std::int64_t compared = 0;
    std::int64_t besideE = 0;
    std::int64_t inExtended = 0;
    for (int table = 0; compared < 1000000; ++table) {
        const int kind = table % 7;
        const int size = table % 50 == 0 ? 0 : table % 50 == 1 ? 1 : 1 + random() % 80;
        const Extended centre = kind == 5 ? 0 : kind == 6 ? 0x1.8p-120L : uniform(-0.1L, 0.1L);
        const Extended width = kind == 4 ? 0x1p-20L : kind == 6 ? 0x1p-153L : 0.004L;
        std::vector<ReferenceRecord> records;
        for (int j = 0; j < size; ++j) {
            Extended p = 0;
            switch (kind) {
            case 0: // distinct, as a reference stretch has them
                p = centre + uniform(-width, width);
                break;
            case 1: // repeated potentials
                p = centre + std::round(uniform(-8, 8)) * 0.0005L;
                break;
            case 2: // exact binary: equal distances on both sides
                p = Extended(random() % 9) * 0.125L - 0.5L;
                break;
            case 3: // the rounding grid, spread out: single groups next to E
                p = RecordOnTheRoundingGrid(random, std::uint64_t{1} << 26);
                break;
            case 4: // the rounding grid, close: runs of groups at the same rounded distance
                p = RecordOnTheRoundingGrid(random, 8);
                break;
            case 6: // steps of a Real near the smallest: distances below it round to 0
                p = centre + std::round(uniform(-64, 64)) * 0x1p-159L;
                break;
            default: // zeros, both signs, tiny and huge beside each other
                p = random() % 4 == 0
                        ? 0
                        : uniform(-1, 1) * std::ldexp(1.0L, -static_cast<int>(random() % 40));
            }
            records.push_back(ReferenceRecord{Real::Make(p), Real::Make(j)});
        }
        if (kind == 4 && table % 2 == 1) { // the runs of groups then lie below E, not beyond it
            records.push_back(ReferenceRecord{Real::Make(2), Real::Make(size)});
        }
        const Extended walkCentre = kind >= 3 && kind <= 4 ? 1 : centre;
        const std::vector<Sample> samples = RunOfSamples(random, records, walkCentre, width, 2000);
        const ReferenceIndex index(records);
        std::vector<std::int32_t> found(samples.size());
        inExtended += index.FindEach(samples, static_cast<int>(samples.size()), found.data());
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const Real e = samples[k].Potential;
            ASSERT_EQ(found[k], ScanReferenceRecords(records, e))
                << "table " << table << " (kind " << kind << "), sample " << k << ", potential "
                << static_cast<double>(e);
            besideE += index.DecidesBesideE(e) ? 1 : 0;
        }
        compared += static_cast<std::int64_t>(samples.size());
    }
    EXPECT_GT(besideE, compared / 2);
    EXPECT_GT(compared - besideE - inExtended, 1000); // the general search in double
    EXPECT_GT(inExtended, 1000);
}

} // namespace
} // namespace korvelin
