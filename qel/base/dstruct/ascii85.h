// ASCII85: a text coding of bytes, 5 characters per 4 bytes.
//
// Each group of four bytes, read as a big-endian 32-bit number, becomes its
// five base-85 digits, most significant first, each plus 33 ("!".."u"); four
// zero bytes become "z". A final group of k = 1..3 bytes becomes the k + 1
// base-85 digits of its own k-byte value (not padded with zero bytes). The
// text ends with "~>"; no "<~" and no line breaks are written.
#pragma once

#include <cstdint>

#include <qel/platform/streams/streams.h>

namespace QEL_dstruct {

// Codes of DecodeASCII85: 0 when all was well, otherwise the code of the last
// fault met.
enum : int32_t {
  a85Ok = 0,
  a85BadChar = -1,       // a character outside "!".."u"
  a85ZInGroup = -2,      // "z" inside a group
  a85GroupTooLarge = -3  // a group whose value does not fit its bytes
};

// Reads Source from its position to the end and writes the text to Dest.
void EncodeASCII85(QEL_platform::TStream& Source, QEL_platform::TStream& Dest);

// Decodes Source from its position, skipping CR and LF, up to its end or the
// first "~", and writes the bytes to Dest. A group of m = 2..5 characters
// gives m - 1 bytes: the low bytes of its base-85 value, most significant
// first. Faulty characters are still used in the arithmetic; a group whose
// value exceeds what its m - 1 bytes hold (above 2^32 - 1 for five
// characters) is reported rather than wrapped silently. Source is left just
// after the "~" when there is one. Returns one of the codes above.
int32_t DecodeASCII85(QEL_platform::TStream& Source, QEL_platform::TStream& Dest);

}  // namespace QEL_dstruct
