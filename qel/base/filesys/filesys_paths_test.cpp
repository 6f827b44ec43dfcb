/*
 * Checks the path helpers against tables of names, DOSToWinPath against real entries in a
 * temporary tree, and InventPassword by the shape, alphabet and spread of many generated words.
 */
#include <qel/base/filesys/filesys_paths.h>

#include <gtest/gtest.h>

#include <set>

#include <qel/base/filesys/filesys_testing.h>
#include <qel/platform/system/system.h>

namespace QEL_filesys {
namespace {

using testing::TempTree;

TEST(FileNames, StripExtensionAndPath) {
  // Each row gives one input and the expected results of StripExtension and StripPath.
  struct Case {
    const char* name;
    const char* stripped_ext;
    const char* stripped_path;
  } cases[] = {
      {"/data/map.v2.txt", "/data/map", "map.v2.txt"},
      {"a.b.c", "a", "a.b.c"},
      {"dir.x/name", "dir.x/name", "name"},
      {"noext", "noext", "noext"},
      {"dir/", "dir/", ""},
      {"", "", ""},
      {"back\\slash.txt", "back\\slash", "back\\slash.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripExtension(c.name), c.stripped_ext) << c.name;
    EXPECT_EQ(StripPath(c.name), c.stripped_path) << c.name;
  }
}

TEST(FileNames, EnsureDefaultFileExt) {
  EXPECT_EQ(EnsureDefaultFileExt("data", "txt"), "data.txt");
  EXPECT_EQ(EnsureDefaultFileExt("data", ".txt"), "data.txt");
  EXPECT_EQ(EnsureDefaultFileExt("data.csv", "txt"), "data.csv");
  EXPECT_EQ(EnsureDefaultFileExt("data", ""), "data");
  // A dot in a directory name is no extension of the file.
  EXPECT_EQ(EnsureDefaultFileExt("run.1/data", "txt"), "run.1/data.txt");
}

TEST(FileNames, AbridgeFilePath) {
  // At 15 every directory gives way; only the last component is left, at 18 characters, still
  // above MaxLen.
  EXPECT_EQ(AbridgeFilePath("/aaa/bbb/ccc/file.txt", 15), "/../../../file.txt");
  EXPECT_EQ(AbridgeFilePath("/aaa/bbb/ccc/file.txt", 20), "/../../ccc/file.txt");
  EXPECT_EQ(AbridgeFilePath("/aaa/bbb/ccc/file.txt", 40), "/aaa/bbb/ccc/file.txt");
  // The part before the first separator is never replaced; then no separator is left after
  // "file.txt", so the loop stops even though 16 >= 5.
  EXPECT_EQ(AbridgeFilePath("home/aaa/file.txt", 5), "home/../file.txt");
  // With no "/" in the path, the backslash becomes the separator.
  EXPECT_EQ(AbridgeFilePath("C:\\aaa\\bbb\\ccc\\file.txt", 15), "C:\\..\\..\\..\\file.txt");
  // A path with no separator at all comes back as it is.
  EXPECT_EQ(AbridgeFilePath("justaverylongname.txt", 3), "justaverylongname.txt");
}

TEST(FileNames, IsDOS83Path) {
  struct Case {
    const char* path;
    bool expected;
  } cases[] = {
      {"/DOS/EDIT.COM", true},
      {"EIGHTCHR.TXT", true},
      {"/a/b/../c/./d.e", true},
      {"", true},
      {"/Program Files", false},  // blank
      {"/LONGNAMEX/A", false},    // 10 characters
      {"NINECHARS", false},       // 9 characters, no extension
      {"NINECHARS.TXT", false},
      {"FILE.TEXT", false},       // 4-character extension
      {"A.B.C", false},           // two dots in one name
      {".PROFILE", false},        // empty base name
      {"C:/X", false},            // no drives on Linux
      {"DIR\\FILE", false},
      {"A*.TXT", false},
      {"\xE9T\xE9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDOS83Path(c.path), c.expected) << c.path;
}

TEST(FileNames, IsRootDirAndExtractDrive) {
  EXPECT_TRUE(IsRootDir("/"));
  // Surrounding blanks are trimmed, and several "/" still name the root.
  EXPECT_TRUE(IsRootDir("  //  "));
  EXPECT_FALSE(IsRootDir(""));
  EXPECT_FALSE(IsRootDir("/tmp"));
  EXPECT_FALSE(IsRootDir("C:\\"));

  // 'd' - 'a' = 3; 'Z' - 'A' = 25 below.
  EXPECT_EQ(ExtractDrive("d:\\x"), 3);
  EXPECT_EQ(ExtractDrive("Z:"), 25);
  EXPECT_EQ(ExtractDrive("/home/x"), -1);
  EXPECT_EQ(ExtractDrive("\\\\x"), -1);
  EXPECT_EQ(ExtractDrive("1:x"), -1);  // not a letter, so not a drive
  EXPECT_EQ(ExtractDrive("d"), -1);
}

TEST(FileNames, DOSToWinPathFindsRealSpelling) {
  TempTree t;
  // The tree needs a case-sensitive file system: "exact/A" and "exact/a" must be able to exist
  // side by side.
  t.Write("MyDir/ReadMe.txt", "x");
  // "readme.TXT.bak" differs from "README.TXT" by more than case, so it never matches it.
  t.Write("MyDir/readme.TXT.bak", "x");
  t.Write("exact/A", "1");
  t.Write("exact/a", "2");
  EXPECT_EQ(DOSToWinPath(t.Path("MYDIR/README.TXT")), t.Path("MyDir/ReadMe.txt"));
  // "." and ".." are resolved before any lookup, so "x" need not exist.
  EXPECT_EQ(DOSToWinPath(t.Path("mydir/./x/../README.TXT")), t.Path("MyDir/ReadMe.txt"));
  // An exact spelling wins over a case-insensitive one.
  EXPECT_EQ(DOSToWinPath(t.Path("EXACT/a")), t.Path("exact/a"));
  // From the first missing component on, the rest is kept as given.
  EXPECT_EQ(DOSToWinPath(t.Path("MYDIR/NOPE/FILE.TXT")), t.Path("MyDir/NOPE/FILE.TXT"));
  EXPECT_EQ(DOSToWinPath("/"), "/");
}

bool IsVowel(char c) { return std::string("aeiouy").find(c) != std::string::npos; }

TEST(Passwords, ShapeOfPlainPasswords) {
  struct Case {
    int len, expected;
  } cases[] = {{3, 4}, {4, 4}, {5, 5}, {8, 8}, {13, 13}, {14, 14}, {20, 14}, {-7, 4}};
  for (const auto& c : cases)
    for (int rep = 0; rep < 50; ++rep) {
      std::string pw = InventPassword(c.len);
      ASSERT_EQ(static_cast<int>(pw.size()), c.expected) << pw;
      // Exactly two digits, side by side, at position 7 or at the end.
      size_t d = pw.find_first_of("0123456789");
      ASSERT_NE(d, std::string::npos) << pw;
      ASSERT_TRUE(isdigit(static_cast<unsigned char>(pw[d + 1]))) << pw;
      // The digits sit at index min(6, size - 2): for size 4 that is 2 (the end), for size 14 it
      // is 6.
      ASSERT_EQ(d, std::min<size_t>(6, pw.size() - 2)) << pw;
      std::string letters = pw.substr(0, d) + pw.substr(d + 2);
      ASSERT_EQ(letters.find_first_of("0123456789"), std::string::npos) << pw;
      // Letters alternate consonant/vowel and end with a vowel.
      for (size_t i = 0; i < letters.size(); ++i)
        ASSERT_EQ(IsVowel(letters[i]), (letters.size() - i) % 2 == 1) << pw;
    }
}

TEST(Passwords, MixedCaseAndSpecialUseTheirAlphabets) {
  std::set<char> seen;
  for (int rep = 0; rep < 400; ++rep) {
    // Both options are on, so every character must be a letter, a digit or one of the six symbols.
    std::string pw = InventPassword(14, true, true);
    ASSERT_EQ(pw.size(), 14u);
    for (char c : pw) {
      ASSERT_TRUE(isalnum(static_cast<unsigned char>(c)) || std::string("_!$%#=").find(c) != std::string::npos)
          << pw;
      seen.insert(c);
    }
  }
  for (char c : std::string("_!$%#=")) EXPECT_TRUE(seen.count(c)) << c;
  // Some upper-case letter must have appeared; three letters are checked to allow for the random
  // spread.
  EXPECT_TRUE(seen.count('A') + seen.count('E') + seen.count('B') > 0);
  // Without options the words stay lower case.
  for (int rep = 0; rep < 50; ++rep)
    for (char c : InventPassword(14, false, false)) ASSERT_FALSE(isupper(static_cast<unsigned char>(c)));
}

TEST(Passwords, DoNotFollowTheSeedableGenerator) {
  // Re-seeding the platform's generator must not replay a password.
  std::set<std::string> words;
  for (int rep = 0; rep < 20; ++rep) {
    // Resetting the platform seed before every call would replay the same word if InventPassword
    // used that generator; more than 15 distinct words out of 20 show it does not.
    QEL_platform::RandSeed = 12345;
    words.insert(InventPassword(14));
  }
  EXPECT_GT(words.size(), 15u);
}

}  // namespace
}  // namespace QEL_filesys
