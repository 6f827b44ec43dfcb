// Text lines, binary numbers and simple searches on streams.
//
// Binary numbers are little-endian: 32-bit integers in two's complement, and
// extended floats in the x87 80-bit layout (64-bit significand with explicit
// integer bit in bytes 0-7, sign and 15-bit exponent biased by 16383 in bytes
// 8-9). Written lines end in CR LF; nothing is converted on writing or
// reading.
//
// The readers take bytes from the stream's position and leave it just after
// the last byte they consumed; they read in blocks for speed and return the
// unconsumed rest, so they need seekable streams (all platform streams are).
// Errors of the stream itself propagate, except a short read in the binary
// readers, which reports through ReadError.
#pragma once

#include <cstdint>
#include <string>

#include <qel/platform/streams/streams.h>

namespace QEL_streams {

using QEL_platform::TStream;

void WriteStringStream(TStream& Stream, const std::string& Text);  // the bytes, no terminator
void WriteLnStream(TStream& Stream, const std::string& Text);      // Text, CR, LF
void WriteLongintToStream(TStream& Stream, int32_t Value);         // 4 bytes
void WriteExtendedToStream(TStream& Stream, long double Value);    // 10 bytes

// One line. TAB and bytes from the blank up are kept; other control bytes
// are dropped, and the one LineEndMode names ends the line:
//   0 LF   1 CR   2 CR or LF   3 CR after LF   4 LF after CR   other: none
// ("after" means the byte just before it on the same line). EndOfStream
// becomes true when the stream ran out, with the line read so far returned.
std::string ReadLnStream(TStream& Stream, bool& EndOfStream, int32_t LineEndMode);

// Exactly 4 or 10 bytes; ReadError is true (and the value 0) when the stream
// cannot supply them.
int32_t ReadLongintFromStream(TStream& Stream, bool& ReadError);
long double ReadExtendedFromStream(TStream& Stream, bool& ReadError);

// All bytes from the position to the end.
std::string StreamAsString(TStream& Stream);
// Reads up to and including the first byte equal to Value; false when the
// stream ends first.
bool FindInStream(TStream& Stream, uint8_t Value);
// Reads until SearchText (compared ASCII-case-insensitively) has been read.
// Found: Status = 0, the text read up to and including it, and the stream
// just after it. Not found (an empty SearchText never is): Status = -1, the
// whole rest of the stream, and the stream at its end.
std::string ReadStreamUntil(TStream& Stream, const std::string& SearchText, int32_t& Status);
// The number of LF bytes from the position to the end; leaves the stream at
// the end.
int32_t CountLinesInStream(TStream& Stream);
// The 1-based line that holds byte Offset of the stream, counting LF bytes
// from its start, for readers that name the place of a fault; moves the
// stream (to Offset, or to its end when shorter).
int64_t LineAtOffset(TStream& Stream, int64_t Offset);

}  // namespace QEL_streams
