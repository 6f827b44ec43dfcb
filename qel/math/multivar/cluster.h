// Agglomerative hierarchical clustering with six Lance-Williams rules.
//
// Method: the classic greedy scheme, n - 1 times "merge the closest pair of
// active clusters, then update the distances from every other cluster to
// the merged one", with every active slot a keeping its nearest partner
// among the slots above it in a tournament tree over its row of distances
// (16 children per node). A merge changes two leaves of each row below the
// merged slot (one distance updated, one slot gone) and rebuilds the merged
// slot's row; a changed leaf climbs its tree in O(log n) at worst and
// usually stops at the first node. The global choice is a scan of the n
// row minima. The choices, tie-breaks and arithmetic are exactly those of
// the plain O(n^3) scan (smallest D(a, b) over a ascending, then b
// ascending, first of equal values), so both give the same merges and
// bit-identical heights, ties included. Time O(n^2 log n) at worst, in
// practice O(n^2); memory one n x n distance matrix (8 n^2 bytes: 200 MB
// for 5000 objects) plus the trees (about n^2 bytes).
//
// The rules (distance from cluster l to the union of a and b, N the sizes,
// D(a, b) taken before the merge):
//   cmSingleLink    min(D(a,l), D(b,l))                    nearest neighbour
//   cmCompleteLink  max(D(a,l), D(b,l))                    farthest neighbour
//   cmWard          ((Na+Nl) D(a,l) + (Nb+Nl) D(b,l) - Nl D(a,b)) / (Na+Nb+Nl)
//   cmAvgLink       (D(a,l) + D(b,l)) / 2                  weighted pair group (WPGMA)
//   cmFlexLink      f (D(a,l) + D(b,l)) + (1 - 2f) D(a,b)  f = FlexParam in [0.5, 1]
//   cmUpgma         (Na D(a,l) + Nb D(b,l)) / (Na + Nb)    unweighted pair group (UPGMA)
// Ward's rule is meant for squared Euclidean distances (dmEuclidSqr): the
// merge heights are then the squared Ward distances sqrt(2 Na Nb / (Na +
// Nb)) |ca - cb| of the usual Ward dendrogram, i.e. MergeDist[k] is the
// square of the height that tools reporting Euclidean Ward heights give.
//
// Results: Merges (3 columns x (n - 1) rows): the ids of the two clusters
// merged at step k (objects 1..n, the cluster made at step k is n + k; the
// first column names the cluster of the lower slot) and n + k; MergeDist[k]
// the distance at which they merged; DendroPos the position of every object
// (1..n) along the dendrogram's axis and of every merged cluster (n + k,
// the mean of its two members' positions). Sizes are set when they differ.
#pragma once

#include <cstdint>
#include <functional>

#include <qel/math/multivar/multivar.h>
#include <qel/math/matrix/intmatrix.h>
#include <qel/math/matrix/matrix.h>
#include <qel/math/vector/vector.h>

namespace QEL_math2 {

// Progress: the sender, the step count (ProcStat) and the percentage done.
using TClusterFeedback = void (*)(QEL_platform::TObject* Sender, int32_t Steps, double Percent);

// The distances come from DataMat.CalcDistMat(DistMode) with DataMat's
// OnCalcDistance temporarily replaced by OnCalcDistance (dmUserDef asks
// it); FlexParam is forced into 0.5..1. Clears AbortMathProc, tests it
// before every merge and reports each one through ProcStat, the feedback
// hook and Feedback. A distance that is NaN counts as infinitely far;
// clusters at any finite or infinite distance are still merged. Result 0,
// or -1 when aborted (MergeDist and DendroPos cleared to 0, Merges 0).
// Raises EQELMatrixError "not enough memory on heap" when the distance
// matrix cannot be had.
int32_t AgglomClustering(QEL_platform::TObject* Sender, QEL_matrix::TMatrix& DataMat, QEL_matrix::TDistMode DistMode,
                         TClusterMethod Method, double FlexParam, QEL_matrix::TIntMatrix& Merges,
                         QEL_vector::TVector& MergeDist, QEL_vector::TVector& DendroPos,
                         TClusterFeedback Feedback = nullptr,
                         QEL_matrix::TOnCalcDistanceEvent OnCalcDistance = nullptr);

}  // namespace QEL_math2
