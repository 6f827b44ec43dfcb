// The data-structure module: the string table and the associative array,
// bit fields, the byte matrix, the byte FIFO, the run-length coder, checksums
// and digests, ASCII85, and enumeration of combinations and permutations. Every class is a component and raises
// EQELDStructError.
#pragma once

#include <qel/base/dstruct/ascii85.h>
#include <qel/base/dstruct/assocarray.h>
#include <qel/base/dstruct/bitfld.h>
#include <qel/base/dstruct/bytematrix.h>
#include <qel/base/dstruct/checksums.h>
#include <qel/base/dstruct/combinatorics.h>
#include <qel/base/dstruct/fifo.h>
#include <qel/base/dstruct/logicop.h>
#include <qel/base/dstruct/rle.h>
#include <qel/base/dstruct/strarray.h>
