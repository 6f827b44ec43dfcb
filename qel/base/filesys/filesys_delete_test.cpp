/*
 * Tests of DeleteFiles, DelDirTree and the trash in a TempTree scratch tree. The Trash fixture
 * points XDG_DATA_HOME into that tree, so the home trash is its xdg/Trash, and RecordedPath reads
 * a .trashinfo record back the way a file manager would, so tests can restore files from their
 * records. Other cases check which names a mask selects, that links are removed rather than
 * followed, and which name DelDirTree reports when removal fails.
 */
#include <qel/base/filesys/filesys_delete.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <qel/base/filesys/filesys_scan.h>
#include <qel/base/filesys/filesys_testing.h>

namespace QEL_filesys {
namespace {

using testing::Exists;
using testing::ReadAll;
using testing::TempTree;

TEST(DeleteFiles, SelectsFilesButNotDotNamesOrDirectories) {
  TempTree t;
  t.Write("a.log", "1");
  t.Write("b.log", "2");
  t.Write(".c.log", "3");
  t.Write("keep.txt", "4");
  t.MakeDir("d.log");
  t.Write("outside/target.log", "5");
  // Three .log names are selected: a.log, b.log and the link l.log; .c.log is a dot name, d.log a
  // directory, and outside/target.log lies below the masked directory.
  symlink(t.Path("outside/target.log").c_str(), t.Path("l.log").c_str());
  EXPECT_EQ(DeleteFiles(t.Path("*.log")), 3);
  EXPECT_FALSE(Exists(t.Path("a.log")));
  EXPECT_FALSE(Exists(t.Path("l.log")));
  EXPECT_TRUE(Exists(t.Path(".c.log")));
  EXPECT_TRUE(Exists(t.Path("d.log")));
  EXPECT_TRUE(Exists(t.Path("keep.txt")));
  EXPECT_EQ(ReadAll(t.Path("outside/target.log")), "5");  // the link went, not its target
  EXPECT_EQ(DeleteFiles(t.Path("*.log")), 0);
}

TEST(DelDirTree, RemovesTheWholeTree) {
  TempTree t;
  t.Write("tree/a", "1");
  t.Write("tree/.h", "1");
  t.Write("tree/s/b", "1");
  t.Write("tree/s/t/u/c", "1");
  t.MakeDir("tree/empty");
  // A non-empty start value shows that success clears FailedName.
  std::string failed = "stale";
  DelDirTree(t.Path("tree"), failed);
  EXPECT_EQ(failed, "");
  EXPECT_FALSE(Exists(t.Path("tree")));
  // Missing, empty and link arguments.
  DelDirTree(t.Path("tree/"), failed);
  EXPECT_EQ(failed, t.Path("tree/"));
  failed = "untouched";
  DelDirTree("", failed);
  EXPECT_EQ(failed, "untouched");
  DelDirTree("/", failed);
  EXPECT_EQ(failed, "/");
}

TEST(DelDirTree, NeverFollowsLinksOutOfTheTree) {
  TempTree t;
  t.Write("outside/precious.txt", "P");
  t.Write("outside/deeper/more.txt", "M");
  t.Write("tree/x", "1");
  symlink(t.Path("outside").c_str(), t.Path("tree/dirlink").c_str());
  symlink(t.Path("outside/precious.txt").c_str(), t.Path("tree/filelink").c_str());
  // "up" points at the scratch root, which a walk following links would wipe out.
  symlink("..", t.Path("tree/up").c_str());
  symlink("/nonexistent", t.Path("tree/dangling").c_str());
  std::string failed;
  DelDirTree(t.Path("tree"), failed);
  EXPECT_EQ(failed, "");
  EXPECT_FALSE(Exists(t.Path("tree")));
  EXPECT_EQ(ReadAll(t.Path("outside/precious.txt")), "P");
  EXPECT_EQ(ReadAll(t.Path("outside/deeper/more.txt")), "M");
  // A tree named through a link is refused rather than followed.
  symlink(t.Path("outside").c_str(), t.Path("alias").c_str());
  DelDirTree(t.Path("alias"), failed);
  EXPECT_EQ(failed, t.Path("alias/"));
  DelDirTree(t.Path("alias/"), failed);
  EXPECT_EQ(failed, t.Path("alias/"));
  EXPECT_EQ(ReadAll(t.Path("outside/precious.txt")), "P");
}

TEST(DelDirTree, NamesTheFirstEntryThatResists) {
  TempTree t;
  t.OpenToOthers();
  t.Write("tree/a/locked/f", "1");
  t.Write("tree/b", "1");
  // Open directories let the unprivileged run remove entries; the 0555 directory keeps f, so f is
  // the first entry that resists.
  chmod(t.Path("tree").c_str(), 0777);
  chmod(t.Path("tree/a").c_str(), 0777);
  chmod(t.Path("tree/a/locked").c_str(), 0555);  // its entries cannot be removed
  std::string failed;
  int r = testing::RunUnprivileged([&] {
    std::string f;
    DelDirTree(t.Path("tree"), f);
    return f == t.Path("tree/a/locked/f") ? 0 : 1;
  });
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(Exists(t.Path("tree/a/locked/f")));
}

// The desktop trash, kept inside the scratch tree through XDG_DATA_HOME.
class Trash : public ::testing::Test {
 protected:
  // The Path= line of a trash record, percent-decoded.
  static std::string RecordedPath(const std::string& Info) {
    // Checks the group header and DeletionDate key and returns the Path= value percent-decoded:
    // "%25" becomes "%" and "%20" a space.
    std::string text = ReadAll(Info);
    EXPECT_EQ(text.rfind("[Trash Info]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nDeletionDate="), std::string::npos) << text;
    size_t p = text.find("\nPath=");
    if (p == std::string::npos) return "";
    // Without a newline after the value the length becomes huge and substr simply takes the rest
    // of the text.
    std::string enc = text.substr(p + 6, text.find('\n', p + 6) - p - 6), dec;
    for (size_t i = 0; i < enc.size(); ++i) {
      // A '%' within the last two characters lacks two hex digits and is kept as it stands.
      if (enc[i] == '%' && i + 2 < enc.size()) {
        dec += static_cast<char>(std::stoi(enc.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        dec += enc[i];
      }
    }
    return dec;
  }
  TempTree t;
  // Members are built in declaration order, so t exists before its path is read here, and the
  // variable is restored before the tree is removed.
  testing::EnvGuard xdg{"XDG_DATA_HOME", t.Path("xdg").c_str()};
  std::string trash() const { return t.Path("xdg/Trash"); }
};

TEST_F(Trash, RoundTrip) {
  std::string a = t.Write("work/report 100%.txt", "A");
  std::string b = t.Write("work/b.txt", "B");
  t.Write("work/.dot.txt", "hidden");
  t.Write("work/other.dat", "O");
  EXPECT_EQ(GetTrashDir(), trash());
  // Two moves: "report 100%.txt", whose '%' the record must encode, and b.txt; .dot.txt is a dot
  // name and other.dat does not match.
  EXPECT_EQ(MoveToRecycleBin(t.Path("work/*.txt")), 2);
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
  EXPECT_TRUE(Exists(t.Path("work/.dot.txt")));
  EXPECT_TRUE(Exists(t.Path("work/other.dat")));

  // Restore the way a file manager does: from the record back to the path.
  for (const char* name : {"report 100%.txt", "b.txt"}) {
    std::string info = trash() + "/info/" + name + ".trashinfo";
    std::string original = RecordedPath(info);
    EXPECT_EQ(original, t.Path("work/") + name);
    std::filesystem::rename(trash() + "/files/" + name, original);
    std::filesystem::remove(info);
  }
  EXPECT_EQ(ReadAll(a), "A");
  EXPECT_EQ(ReadAll(b), "B");
  struct stat st;
  ASSERT_EQ(stat(trash().c_str(), &st), 0);
  // The newly created trash directory is private to its owner.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Trash, SameNameTwiceGetsTwoRecords) {
  std::string f1 = t.Write("one/data.csv", "first");
  std::string f2 = t.Write("two/data.csv", "second");
  EXPECT_TRUE(MoveToTrash(f1));
  // The ".." spelling is recorded as the plain path f2; the second data.csv gets the free name
  // data.csv.2 and a record of the same name.
  EXPECT_TRUE(MoveToTrash(t.Path("two/../two/data.csv")));
  EXPECT_EQ(ReadAll(trash() + "/files/data.csv"), "first");
  EXPECT_EQ(ReadAll(trash() + "/files/data.csv.2"), "second");
  EXPECT_EQ(RecordedPath(trash() + "/info/data.csv.2.trashinfo"), f2);
  EXPECT_FALSE(MoveToTrash(f1));  // already gone
  EXPECT_FALSE(MoveToTrash(t.Path("none")));
}

TEST_F(Trash, DirectoriesAndLinksMoveWhole) {
  t.Write("proj/src/main.c", "int main;");
  t.Write("target.txt", "T");
  symlink(t.Path("target.txt").c_str(), t.Path("link.txt").c_str());
  // The trailing slash is dropped in the record and the whole directory moves with its contents.
  EXPECT_TRUE(MoveToTrash(t.Path("proj/")));
  EXPECT_EQ(ReadAll(trash() + "/files/proj/src/main.c"), "int main;");
  EXPECT_EQ(RecordedPath(trash() + "/info/proj.trashinfo"), t.Path("proj"));
  EXPECT_TRUE(MoveToTrash(t.Path("link.txt")));
  EXPECT_EQ(ReadAll(t.Path("target.txt")), "T");
  EXPECT_TRUE(std::filesystem::is_symlink(trash() + "/files/link.txt"));
}

}  // namespace
}  // namespace QEL_filesys
