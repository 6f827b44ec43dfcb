// A simple byte scrambler: a seeded random permutation of the codes 1..255
// (0 stays 0) and its inverse, so DeScramble(Scramble(S)) == S and the same
// seed always gives the same tables. It hides text from a casual look, it is
// not encryption.
//
// The tables are process-wide state shared by every caller: the module starts
// with a fixed seed and InitScramble rebuilds them. Callers that use the
// scrambler from several threads must serialise InitScramble against the
// other two. The tables are drawn from the platform's random generator, whose
// state InitScramble restores afterwards, so seeding the scrambler does not
// disturb the caller's random sequence.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_stringl {

void InitScramble(uint64_t Seed);
std::string Scramble(std::string S);
std::string DeScramble(std::string S);

}  // namespace QEL_stringl
