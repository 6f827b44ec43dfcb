/*
 * Tests of FileCopyFeedBk and CopyFileTree that build scratch trees with TempTree, run a copy, and
 * compare the destination's bytes, modification time, permission bits and the sequence of progress
 * reports with what the header promises. Pattern, SetMTime and MTime prepare sources and read
 * results back. Several cases call AbortAnyFileCopying from inside a feedback and then copy again,
 * so they also check that a finished copy leaves the process-wide abort flag clear for the next
 * one.
 */
#include <qel/base/filesys/filesys_copy.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include <qel/base/filesys/filesys_testing.h>
#include <qel/platform/sysutils/sysutils.h>

namespace QEL_filesys {
namespace {

using testing::Exists;
using testing::ReadAll;
using testing::TempTree;
using Report = std::pair<int64_t, int64_t>;

// Byte i is (7*i + i/251) mod 256, so the 256-byte cycle of 7*i shifts by one every 251 bytes and
// blocks at different offsets differ: byte 0 is 0 but byte 8192 is (57344 + 32) mod 256 = 32, so a
// block written at the wrong offset shows as a mismatch.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Sets access and modification time to When whole seconds; the ASSERT leaves only this helper on
// failure, not the calling test.
void SetMTime(const std::string& Path, time_t When) {
  struct timespec t[2] = {{When, 0}, {When, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), t, 0), 0);
}

// Whole seconds only, matching the whole seconds SetMTime stamps.
time_t MTime(const std::string& Path) {
  struct stat st;
  EXPECT_EQ(stat(Path.c_str(), &st), 0);
  return st.st_mtime;
}

// Each case lists every report: one before copying, one per read carrying the bytes copied before
// that read, and one at the end.
TEST(FileCopy, ReportsProgressPerBlock) {
  TempTree t;
  struct Case {
    size_t size;
    std::vector<Report> reports;
  } cases[] = {
      {20000, {{0, 20000}, {0, 20000}, {8192, 20000}, {16384, 20000}, {20000, 20000}}},
      {0, {{0, 0}, {0, 0}, {0, 0}}},
      // A whole number of blocks needs one more, empty read to see the end.
      {16384, {{0, 16384}, {0, 16384}, {8192, 16384}, {16384, 16384}, {16384, 16384}}},
  };
  // 20000 bytes end with a short read of 3616 bytes and no further report until the final (20000,
  // 20000); 16384 bytes need a third, empty read, reported as (16384, 16384) before the final one;
  // an empty file gets the first report, its one empty read and the end.
  for (const auto& c : cases) {
    std::string content = Pattern(c.size);
    // The same two paths serve every case, so each later case also checks that an existing, longer
    // destination is truncated.
    std::string src = t.Write("src.bin", content);
    std::vector<Report> seen;
    EXPECT_EQ(FileCopyFeedBk(src, t.Path("dst.bin"), false, [&](int64_t a, int64_t b) { seen.emplace_back(a, b); }),
              fcOk);
    EXPECT_EQ(seen, c.reports) << c.size;
    EXPECT_EQ(ReadAll(t.Path("dst.bin")), content);
  }
}

// 0440 plus the owner's write bit 0200 gives the 0640 expected from the attributes copy; both
// copies get the source's time, while the plain copy's mode is left unchecked.
TEST(FileCopy, StampsDateAndCopiesPermissionsWithoutReadOnly) {
  TempTree t;
  std::string src = t.Write("a.txt", "hello");
  ASSERT_EQ(chmod(src.c_str(), 0440), 0);
  SetMTime(src, 1000000000);
  ASSERT_EQ(FileCopyFeedBk(src, t.Path("plain.txt"), false), fcOk);
  ASSERT_EQ(FileCopyFeedBk(src, t.Path("attrs.txt"), true), fcOk);
  EXPECT_EQ(MTime(t.Path("plain.txt")), 1000000000);
  EXPECT_EQ(MTime(t.Path("attrs.txt")), 1000000000);
  struct stat st;
  ASSERT_EQ(stat(t.Path("attrs.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// With and without a trailing slash the directory destination resolves to b/data.csv; the second
// call overwrites it.
TEST(FileCopy, IntoADirectoryKeepsTheName) {
  TempTree t;
  std::string src = t.Write("a/data.csv", "1,2");
  std::string dir = t.MakeDir("b");
  EXPECT_EQ(FileCopyFeedBk(src, dir, false), fcOk);
  EXPECT_EQ(ReadAll(t.Path("b/data.csv")), "1,2");
  EXPECT_EQ(FileCopyFeedBk(src, dir + "/", false), fcOk);
}

// Five spellings of the source: itself, its directory, a path through "..", a symbolic link and a
// hard link. The hard link has its own name, so refusing it needs more than comparing resolved
// names.
TEST(FileCopy, OntoItselfNeverTruncates) {
  TempTree t;
  std::string src = t.Write("a/same.txt", "precious");
  ASSERT_EQ(symlink(src.c_str(), t.Path("link.txt").c_str()), 0);
  ASSERT_EQ(link(src.c_str(), t.Path("hard.txt").c_str()), 0);
  for (const std::string& dest : {src, t.Path("a"), t.Path("a/../a/same.txt"), t.Path("link.txt"), t.Path("hard.txt")}) {
    EXPECT_EQ(FileCopyFeedBk(src, dest, true), fcDestCreate) << dest;
    EXPECT_EQ(ReadAll(src), "precious") << dest;
  }
}

// The missing source throws because not even its size can be read; neither destination is created
// or truncated.
TEST(FileCopy, FailingSourceLeavesTheDestinationAlone) {
  TempTree t;
  std::string dest = t.Write("dest.txt", "keep me");
  // A missing source fails before anything is opened for writing.
  EXPECT_THROW(FileCopyFeedBk(t.Path("missing"), dest, false), QEL_platform::EInOutError);
  EXPECT_THROW(FileCopyFeedBk(t.Path("missing"), t.Path("new.txt"), false), QEL_platform::EInOutError);
  EXPECT_EQ(ReadAll(dest), "keep me");
  EXPECT_FALSE(Exists(t.Path("new.txt")));
  // A source that opens but cannot be read (a directory) reports a read error.
  EXPECT_EQ(FileCopyFeedBk(t.MakeDir("d"), t.Path("fromdir"), false), fcReadFailed);
}

// Creation below a regular file and below missing directories both fail; unlike CopyFileTree,
// FileCopyFeedBk creates no parents.
TEST(FileCopy, DestinationThatCannotBeCreated) {
  TempTree t;
  std::string src = t.Write("a.txt", "x");
  std::string file = t.Write("plainfile", "y");
  // Below a regular file nothing can be created, whoever runs the test.
  EXPECT_EQ(FileCopyFeedBk(src, file + "/sub.txt", false), fcDestCreate);
  EXPECT_EQ(FileCopyFeedBk(src, t.Path("no/such/dir/a.txt"), false), fcDestCreate);
}

TEST(FileCopy, ReadOnlyDestinationIsRefused) {
  // The superuser ignores permission bits, so the copy runs as an ordinary user.
  TempTree t;
  t.OpenToOthers();
  std::string src = t.Write("a.txt", "new");
  std::string dest = t.Write("ro.txt", "old");
  ASSERT_EQ(chmod(src.c_str(), 0644), 0);
  ASSERT_EQ(chmod(dest.c_str(), 0444), 0);
  // The copy's result is negated to 2 inside the lambda and compared negated again below.
  int r = testing::RunUnprivileged([&] { return -FileCopyFeedBk(src, dest, false); });
  EXPECT_EQ(r, -fcDestCreate);
  EXPECT_EQ(ReadAll(dest), "old");
}

// Abort is raised while the second block is reported; that block is still written, so 16384 bytes
// remain, and the last report already carries 16384.
TEST(FileCopy, AbortStopsAfterTheBlockAndReportsFailure) {
  TempTree t;
  std::string content = Pattern(100000);
  std::string src = t.Write("big.bin", content);
  SetMTime(src, 1000000000);
  std::string dest = t.Path("big.copy");
  std::vector<Report> seen;
  int32_t r = FileCopyFeedBk(src, dest, true, [&](int64_t a, int64_t b) {
    seen.emplace_back(a, b);
    if (a == 8192) AbortAnyFileCopying();
  });
  EXPECT_EQ(r, fcAborted);
  EXPECT_EQ(ReadAll(dest), content.substr(0, 16384));  // what was written is kept
  // An aborted copy is not stamped with the source's time.
  EXPECT_NE(MTime(dest), 1000000000);
  EXPECT_EQ(seen.back(), Report(16384, 100000));
  // The next copy starts with a clear flag.
  EXPECT_EQ(FileCopyFeedBk(src, dest, false), fcOk);
  EXPECT_EQ(ReadAll(dest), content);
}

// The abort comes while the last full block is reported; the copy then reaches the end of the
// source anyway and counts as finished, so the result is fcOk.
TEST(FileCopy, AbortAtTheVeryEndIsNoFailure) {
  TempTree t;
  std::string src = t.Write("two.bin", Pattern(16384));
  int32_t r = FileCopyFeedBk(src, t.Path("two.copy"), false, [&](int64_t a, int64_t) {
    if (a == 8192) AbortAnyFileCopying();  // during the last full block
  });
  EXPECT_EQ(r, fcOk);
  EXPECT_EQ(ReadAll(t.Path("two.copy")), Pattern(16384));
}

// 5 GiB + 17 bytes is 5368709137, which wrapped to 32 bits would read 1073741841; ftruncate makes
// it a sparse file so no data is written.
TEST(FileCopy, SizesBeyond32Bits) {
  TempTree t;
  std::string src = t.Path("sparse.bin");
  const int64_t size = (int64_t{5} << 30) + 17;
  {
    int fd = open(src.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    if (ftruncate(fd, size) != 0) {
      close(fd);
      GTEST_SKIP() << "the file system holds no sparse file of 5 GiB";
    }
    close(fd);
  }
  std::vector<Report> seen;
  int32_t r = FileCopyFeedBk(src, t.Path("sparse.copy"), false, [&](int64_t a, int64_t b) {
    seen.emplace_back(a, b);
    // Abort is raised at the very first report, so only one block is copied and the last report is
    // (8192, size), one block past the report that raised it.
    AbortAnyFileCopying();
  });
  EXPECT_EQ(r, fcAborted);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), Report(0, size));
  EXPECT_EQ(seen.back(), Report(8192, size));
}

// Tree copies.

TEST(TreeCopy, CopiesEverythingAndReportsEachFile) {
  // Hidden names, an empty directory, nested files and two symbolic links, one of them to the
  // root, which must never be walked.
  TempTree t;
  t.Write("src/a.txt", "A");
  t.Write("src/.hidden", "H");
  t.Write("src/sub/b.txt", std::string(9000, 'b'));
  t.Write("src/sub/deeper/c.txt", "C");
  t.MakeDir("src/empty");
  ASSERT_EQ(symlink("a.txt", t.Path("src/link").c_str()), 0);
  ASSERT_EQ(symlink("/", t.Path("src/sub/toroot").c_str()), 0);

  std::vector<std::string> files;
  std::vector<int32_t> counts;
  bool ok = CopyFileTree(t.Path("src"), t.Path("out/copy"), false,
                         [&](int64_t, int64_t, const std::string& f, int32_t n) {
                           // A file is reported several times; only a change of file name is
                           // recorded, giving one entry per file begun.
                           if (files.empty() || files.back() != f) files.push_back(f), counts.push_back(n);
                         });
  EXPECT_TRUE(ok);
  EXPECT_EQ(ReadAll(t.Path("out/copy/a.txt")), "A");
  EXPECT_EQ(ReadAll(t.Path("out/copy/.hidden")), "H");
  EXPECT_EQ(ReadAll(t.Path("out/copy/sub/b.txt")), std::string(9000, 'b'));
  EXPECT_EQ(ReadAll(t.Path("out/copy/sub/deeper/c.txt")), "C");
  EXPECT_TRUE(std::filesystem::is_directory(t.Path("out/copy/empty")));
  // Links are recreated, not followed (the link to "/" is not copied as a tree).
  EXPECT_EQ(std::filesystem::read_symlink(t.Path("out/copy/link")), "a.txt");
  EXPECT_EQ(std::filesystem::read_symlink(t.Path("out/copy/sub/toroot")), "/");
  // Four regular files give counts 1 to 4; the two links raise no report with a count of their
  // own.
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(files.back(), t.Path("out/copy/sub/deeper/c.txt"));
}

// The destination is refused when it equals the source or lies inside it, however spelled: through
// "..", with a trailing slash or with "./".
TEST(TreeCopy, RefusesADestinationInsideTheSource) {
  TempTree t;
  t.Write("src/a.txt", "A");
  EXPECT_FALSE(CopyFileTree(t.Path("src"), t.Path("src/inner"), false));
  EXPECT_FALSE(Exists(t.Path("src/inner")));
  EXPECT_FALSE(CopyFileTree(t.Path("src"), t.Path("src/x/../inner2"), false));
  EXPECT_FALSE(CopyFileTree(t.Path("src"), t.Path("src"), false));
  EXPECT_FALSE(CopyFileTree(t.Path("src") + "/", t.Path("./src"), false));
  EXPECT_EQ(ReadAll(t.Path("src/a.txt")), "A");
  // A sibling whose name merely begins like the source is fine.
  EXPECT_TRUE(CopyFileTree(t.Path("src"), t.Path("src2"), false));
  // Case matters on Linux: "SRC" is another directory.
  EXPECT_TRUE(CopyFileTree(t.Path("src"), t.Path("SRC"), false));
  EXPECT_EQ(ReadAll(t.Path("SRC/a.txt")), "A");
}

// The FIFO is skipped and makes the result false, yet the files before and after it are still
// copied.
TEST(TreeCopy, ReportsFailuresButGoesOn) {
  TempTree t;
  t.Write("src/a.txt", "A");
  t.Write("src/z.txt", "Z");
  ASSERT_EQ(mkfifo(t.Path("src/m.fifo").c_str(), 0644), 0);  // never read: it would block
  EXPECT_FALSE(CopyFileTree(t.Path("src"), t.Path("dst"), false));
  EXPECT_EQ(ReadAll(t.Path("dst/a.txt")), "A");
  EXPECT_EQ(ReadAll(t.Path("dst/z.txt")), "Z");
  EXPECT_FALSE(Exists(t.Path("dst/m.fifo")));
  EXPECT_FALSE(CopyFileTree(t.Path("nosuchdir"), t.Path("dst2"), false));
}

// Reports of the second file begun raise the abort; the test expects f1 to be copied, no f2 to be
// created, and the walk to report failure.
TEST(TreeCopy, AbortStopsTheWalk) {
  TempTree t;
  for (int i = 0; i < 5; ++i) t.Write("src/f" + std::to_string(i), "data");
  bool ok = CopyFileTree(t.Path("src"), t.Path("dst"), false,
                         [](int64_t, int64_t, const std::string&, int32_t n) {
                           if (n == 2) AbortAnyFileCopying();
                         });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Exists(t.Path("dst/f1")));
  EXPECT_FALSE(Exists(t.Path("dst/f2")));
}

}  // namespace
}  // namespace QEL_filesys
