// FitLocalSlope: normal equations, then Gauss-Jordan elimination with partial pivoting.
#include "evaluation/slope_fit.h"

#include <cmath>

#include "evaluation/real_store.h"

namespace korvelin {
namespace {

// The 2 x 3 matrix of the normal equations with their right-hand side, indexed from 1 like
// the equations are written: a[1][1] a + a[1][2] b = a[1][3], a[2][1] a + a[2][2] b = a[2][3].
using Matrix = Extended[3][4];

bool AddSums(std::span<const Sample> samples, int first, int last, Matrix& a) {
    for (int m = first; m <= last; ++m) {
        const Extended t = samples[m].Time;
        const Extended e = samples[m].Potential;
        Extended tSquared = 0;
        // a[1][2] and a[2][1] are the same sum, formed by the same steps: it is kept once.
        if (!StoreReal(t * t, tSquared) || !StoreReal(a[1][1] + tSquared, a[1][1]) ||
            !StoreReal(a[1][2] + t, a[1][2]) || !StoreReal(a[1][3] + e * t, a[1][3]) ||
            !StoreReal(a[2][3] + e, a[2][3])) {
            return false;
        }
        a[2][2] += 1; // a small count: exact as a Real
    }
    a[2][1] = a[1][2];
    return true;
}

// One column of the elimination. The pivot row is normalised and the other row eliminated in
// one pass: a[i][i] holds P - 1 while the columns right of it are updated, so row i becomes
// v - (v / P) (P - 1), which is v / P up to rounding.
bool EliminateColumn(Matrix& a, int i) {
    Extended pivot = 0;
    int q = i;
    for (int r = i; r <= 2; ++r) {
        if (std::fabs(a[r][i]) >= std::fabs(pivot)) { // on equal sizes the later row wins
            pivot = a[r][i];
            q = r;
        }
    }
    if (pivot == 0) {
        return false;
    }
    a[q][i] = a[i][i];
    if (!StoreReal(pivot - 1, a[i][i])) {
        return false;
    }
    for (int j = i + 1; j <= 3; ++j) {
        const Extended v = a[q][j];
        a[q][j] = a[i][j];
        a[i][j] = v;
        Extended f = 0;
        if (!StoreReal(v / pivot, f)) {
            return false;
        }
        for (int r = 1; r <= 2; ++r) {
            if (!StoreReal(a[r][j] - f * a[r][i], a[r][j])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool FitLocalSlope(std::span<const Sample> samples, int first, int last, Real& slope) {
    if (first < 0 || last >= static_cast<int>(samples.size()) || first > last) {
        return false;
    }
    Matrix a = {};
    if (!AddSums(samples, first, last, a) || !EliminateColumn(a, 1) || !EliminateColumn(a, 2)) {
        return false;
    }
    slope = Real::Make(a[1][3]); // already a Real's value
    return true;
}

} // namespace korvelin
