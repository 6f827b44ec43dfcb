// The data-structure module: bit fields, the byte matrix, the byte FIFO, the
// run-length coder, checksums and digests, ASCII85, and enumeration of
// combinations and permutations. Every class is a component and raises
// EQELDStructError.
#pragma once

#include "base/dstruct/ascii85.h"
#include "base/dstruct/bitfld.h"
#include "base/dstruct/bytematrix.h"
#include "base/dstruct/checksums.h"
#include "base/dstruct/combinatorics.h"
#include "base/dstruct/fifo.h"
#include "base/dstruct/logicop.h"
#include "base/dstruct/rle.h"
