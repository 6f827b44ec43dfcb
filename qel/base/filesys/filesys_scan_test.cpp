/*
 * ScanTree builds a small tree in a temporary directory and checks what the walks report against
 * it: which masks match, the order of recursion, attribute filters, feedback counts, FileDetect's
 * search order, sizes, and the renaming to one case. Its Scan helper returns each result relative
 * to the tree root.
 */
#include <qel/base/filesys/filesys_scan.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <qel/base/filesys/filesys_testing.h>
#include <qel/platform/sysutils/sysutils.h>

namespace QEL_filesys {
namespace {

using testing::Exists;
using testing::TempTree;

// root/ a.txt b.csv .hid.txt ro.txt(read-only) sub/ c.txt d.dat sub/deep/ e.txt
//       .hdir/ f.txt   loop -> . (a link back to the root)   ln.txt -> a.txt
class ScanTree : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Write("a.txt", "aaaa");
    t.Write("b.csv", "bb");
    t.Write(".hid.txt", "h");
    t.Write("ro.txt", "r");
    // Mode 0444 takes the owner's write permission away, which is what faReadOnly reports.
    chmod(t.Path("ro.txt").c_str(), 0444);
    t.Write("sub/c.txt", "c");
    t.Write("sub/d.dat", "d");
    t.Write("sub/deep/e.txt", "e");
    t.Write(".hdir/f.txt", "f");
    // A link from "loop" back to the root would make any walk that followed links endless.
    symlink(".", t.Path("loop").c_str());
    symlink("a.txt", t.Path("ln.txt").c_str());
  }
  std::vector<std::string> Scan(const std::string& Rel, bool Recursive, const TAttrFilter& Filter = {}) {
    QEL_platform::TStringList list;
    ScanFilesToStrList(t.Path() + "/" + Rel, Recursive, &list, {}, Filter);
    std::vector<std::string> out;
    // Cuts the tree path and the "/" after it, so results read as "sub/c.txt".
    for (const auto& s : list.Items()) out.push_back(s.substr(t.Path().size() + 1));
    return out;
  }
  TempTree t;
};

using Names = std::vector<std::string>;

TEST_F(ScanTree, MasksAndRecursion) {
  // "*" also matches dot-names, and "." sorts before letters, so ".hid.txt" comes first; the link
  // ln.txt is listed like a file.
  EXPECT_EQ(Scan("*.txt", false), (Names{".hid.txt", "a.txt", "ln.txt", "ro.txt"}));
  // The root's own matches come first, then .hdir and sub in byte order; loop is never entered.
  EXPECT_EQ(Scan("*.txt", true), (Names{".hid.txt", "a.txt", "ln.txt", "ro.txt", ".hdir/f.txt", "sub/c.txt",
                                         "sub/deep/e.txt"}));
  // "deep" does not match "?.*", but it is still entered, so e.txt is found.
  EXPECT_EQ(Scan("sub/?.*", true), (Names{"sub/c.txt", "sub/d.dat", "sub/deep/e.txt"}));
  EXPECT_EQ(Scan("[ab].*", false), (Names{"a.txt", "b.csv"}));
  EXPECT_EQ(Scan("*.TXT", true), Names{});  // names are case-sensitive
  EXPECT_EQ(Scan("nosuchdir/*", true), Names{});
  // 7 = the four top-level .txt entries + f.txt + c.txt + e.txt.
  EXPECT_EQ(CountFiles(t.Path("*.txt"), true), 7);
}

TEST_F(ScanTree, AttributeFilters) {
  // Each filter is {Required, Excluded}.
  EXPECT_EQ(Scan("*", false, {faHidden, faDirectory}), (Names{".hid.txt"}));
  EXPECT_EQ(Scan("*", false, {faReadOnly, faDirectory}), (Names{"ro.txt"}));
  // With nothing excluded, the directory link loop passes along with ln.txt.
  EXPECT_EQ(Scan("*", false, {faSymLink, 0}), (Names{"ln.txt", "loop"}));
  EXPECT_EQ(Scan("*", false, {faDirectory, faSymLink}), (Names{".hdir", "sub"}));
  EXPECT_EQ(Scan("*", false, {0, faDirectory | faHidden | faSymLink}), (Names{"a.txt", "b.csv", "ro.txt"}));
  EXPECT_EQ(FileGetAttr(t.Path("sub")), static_cast<uint32_t>(faDirectory));
  EXPECT_EQ(FileGetAttr(t.Path("sub/")), static_cast<uint32_t>(faDirectory));
  // A link to a directory reports both bits.
  EXPECT_EQ(FileGetAttr(t.Path("loop")), static_cast<uint32_t>(faSymLink | faDirectory));
  EXPECT_EQ(FileGetAttr(t.Path("none")), faInvalid);
}

TEST_F(ScanTree, FeedbackAndListHandling) {
  std::vector<std::pair<std::string, int32_t>> calls;
  int32_t n = CountFiles(t.Path("*.txt"), true,
                         [&](const std::string& d, int32_t c) { calls.emplace_back(d.substr(t.Path().size()), c); });
  EXPECT_EQ(n, 7);
  using Calls = std::vector<std::pair<std::string, int32_t>>;
  // The counts are read as each directory is entered: 0 at the root, 4 after its four .txt
  // matches, 5 after .hdir/f.txt, 6 after sub/c.txt.
  EXPECT_EQ(calls, (Calls{{"/", 0}, {"/.hdir/", 4}, {"/sub/", 5}, {"/sub/deep/", 6}}));
  // The list is appended to, not cleared; without a list nothing happens.
  QEL_platform::TStringList list;
  list.Add("kept");
  ScanFilesToStrList(t.Path("b.*"), false, &list);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], "kept");
  // With a null list the call returns without doing anything.
  ScanFilesToStrList(t.Path("*"), true, nullptr);
}

TEST_F(ScanTree, FileDetectSkipsHiddenAndSearchesDepthFirst) {
  // e.txt exists only two levels down, so the search reaches it through sub and deep.
  EXPECT_EQ(FileDetect(t.Path("e.txt")), t.Path("sub/deep/e.txt"));
  EXPECT_EQ(FileDetect(t.Path("*.dat")), t.Path("sub/d.dat"));
  EXPECT_EQ(FileDetect(t.Path("f.txt")), "");    // only in a hidden directory
  EXPECT_EQ(FileDetect(t.Path(".hid*")), "");    // a hidden file
  EXPECT_EQ(FileDetect(t.Path("sub")), "");      // directories are no files
  // c.txt is missing at the root, so the search moves on to sub, where it is found.
  EXPECT_EQ(FileDetect(t.Path("c.txt")), t.Path("sub/c.txt"));
}

TEST_F(ScanTree, SizesAndDirectoryQuestions) {
  EXPECT_EQ(GetFileSize(t.Path("a.txt")), 4);
  EXPECT_EQ(GetFileSize(t.Path("b.*")), 2);
  // The size is that of a.txt, the file the link points to, not of the link itself.
  EXPECT_EQ(GetFileSize(t.Path("ln.txt")), 4);  // the size of what the link names
  EXPECT_EQ(GetFileSize(t.Path("none")), -1);
  EXPECT_EQ(GetFileSize(t.Path("z*")), -1);
  EXPECT_TRUE(DirExists(t.Path("sub")));
  EXPECT_TRUE(DirExists(t.Path("loop")));
  EXPECT_FALSE(DirExists(t.Path("a.txt")));
  EXPECT_FALSE(DirExists(""));
  EXPECT_FALSE(DirEmpty(t.Path("sub")));
  EXPECT_TRUE(DirEmpty(t.MakeDir("empty")));
  t.Write("onlyhidden/.x", "");
  // A hidden entry still counts, so the directory is not empty.
  EXPECT_FALSE(DirEmpty(t.Path("onlyhidden")));
}

TEST(FilenameCase, RenamesMatchingEntriesAndRecurses) {
  TempTree t;
  t.Write("Dir.x/inner.x", "1");
  t.Write("Mixed.x", "2");
  t.Write("other.y", "3");
  // "*.x" matches Dir.x, which is renamed and then entered under its new name, so inner.x becomes
  // INNER.X as well; other.y does not match and stays.
  SetAllFilenameCase(t.Path("*.x"), true);
  EXPECT_TRUE(Exists(t.Path("MIXED.X")));
  EXPECT_TRUE(Exists(t.Path("DIR.X/INNER.X")));
  EXPECT_TRUE(Exists(t.Path("other.y")));
  // Patterns are case-sensitive, so "*.X" is what matches the upper-case names now.
  SetAllFilenameCase(t.Path("*.X"), false);
  EXPECT_TRUE(Exists(t.Path("mixed.x")));
  EXPECT_TRUE(Exists(t.Path("dir.x/inner.x")));
}

TEST(FilenameCase, NeverReplacesAnEntryWithTheNewName) {
  TempTree t;
  t.Write("readme", "lower");
  t.Write("README", "upper");
  // Upper-casing "readme" would replace the existing "README", so the call raises and both files
  // keep their contents.
  EXPECT_THROW(SetAllFilenameCase(t.Path("readme"), true), QEL_platform::EInOutError);
  EXPECT_EQ(testing::ReadAll(t.Path("readme")), "lower");
  EXPECT_EQ(testing::ReadAll(t.Path("README")), "upper");
}

}  // namespace
}  // namespace QEL_filesys
