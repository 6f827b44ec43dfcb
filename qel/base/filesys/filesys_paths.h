// File names: splitting, extensions, abridging, 8.3 checks, real names on
// disk, and pronounceable passwords.
//
// All of these work on the text of a path, with "/" as the separator; none
// of them touches the file system except DOSToWinPath. A backslash is an
// ordinary character of a Linux file name and is never taken for a separator.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_filesys {

// The directory part of FileName followed by its name part cut before the
// first "." ("/data/map.v2.txt" gives "/data/map"; "dir.x/name" is kept).
std::string StripExtension(const std::string& FileName);

// The name part alone: the text after the last "/".
std::string StripPath(const std::string& FileName);

// FileName + DefaultExt (with a "." between them unless DefaultExt starts
// with one) when the name part has no dot; FileName unchanged when it has one
// or DefaultExt is empty.
std::string EnsureDefaultFileExt(const std::string& FileName, const std::string& DefaultExt);

// Shortens a path for display by replacing directory names, from the first
// onward, by "..", until the text is shorter than MaxLen or only the last
// component is left ("/aaa/bbb/ccc/file.txt", 15 -> "/../../../file.txt").
// The separator is "/" when the path holds one, else a backslash (paths of
// foreign systems); a path with neither is returned unchanged. The result may
// stay longer than MaxLen: the last component is never cut.
std::string AbridgeFilePath(const std::string& Path, int32_t MaxLen);

// True when every component of Path is a short name of the classic 8.3 form:
// a base name of 1 to 8 characters, optionally a dot and an extension of up to
// 3 characters ("." and ".." are allowed as components). Only the characters
//   !#$%&'()-.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`abcdefghijklmnopqrstuvwxyz{}~
// and the separator "/" may occur. The empty path passes.
bool IsDOS83Path(const std::string& Path);

// True when Dir, with leading and trailing blanks removed, names the root of
// the file tree: one or more "/" and nothing else.
bool IsRootDir(const std::string& Dir);

// The drive number (0 = A ... 25 = Z) of a path of the drive-letter form
// "X:..." (text of a foreign system); -1 for any other path. Linux paths carry
// no drive, so for them the answer is always -1; a non-letter before the
// colon is no drive either.
int32_t ExtractDrive(const std::string& Path);

// The full path of Path with every component spelled as the directory entry
// on disk is spelled: the path is made absolute, "." and ".." are resolved by
// text, and each component is looked up in its parent, an exact match first,
// else the first entry (in byte order) that equals it without regard to case.
// So "/TMP/MYDIR/README.TXT" may give "/tmp/MyDir/ReadMe.txt". From the first
// component that cannot be found on, the rest is appended as given.
std::string DOSToWinPath(const std::string& Path);

// A pronounceable random word of Len characters (Len clamped to 4 ... 14):
// an optional leading vowel (odd Len), consonant-vowel pairs, and a two-digit
// number 00 ... 99 inserted at position 7 (appended when the word is
// shorter). The second form then upper-cases each letter with probability
// 1/2 (MixedCase) and replaces each character with probability 1/5 by one of
// "_!$%#=" or a digit, all 16 equally likely (Special). Every draw comes from
// the operating system's cryptographic random source, never from the
// seedable generator of the platform.
std::string InventPassword(int32_t Len);
std::string InventPassword(int32_t Len, bool MixedCase, bool Special);

}  // namespace QEL_filesys
