/*
 * Tests TAtomicFile and WriteFileAtomically, each test inside a scratch directory it creates and
 * empties. The target must keep its old bytes until Commit and links must survive. Targets that
 * are not regular files are written in place, and targets that cannot be made raise EFCreateError.
 * The shared size-limit check runs against both the one-call writer and the stream writer.
 */
#include <qel/platform/streams/atomicfile.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <qel/platform/streams/atomicfile_testing.h>

namespace QEL_platform {
namespace {

using testing::FileBytes;
using testing::TScratchDir;

// 100 bytes, above kSizeLimit (16), as ExpectFailedWritesLoseNothing requires.
const std::string kLong(100, 'x');

TEST(AtomicFile, TargetChangesOnlyAtCommit) {
  TScratchDir dir;
  const std::string target = dir / "t.txt";
  std::ofstream(target) << "old";
  {
    TAtomicFile f(target);
    f.WriteAll("new", 3);
    EXPECT_EQ(FileBytes(target), "old");
    EXPECT_EQ(dir.Names().size(), 2u);  // the temporary beside it
    f.Commit();
  }
  EXPECT_EQ(FileBytes(target), "new");
  // After Commit the temporary has been renamed onto t.txt, so it is the only name left.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"t.txt"});
  {
    TAtomicFile f(target);
    f.WriteAll("lost", 4);
  }  // destroyed without Commit
  EXPECT_EQ(FileBytes(target), "new");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"t.txt"});
}

TEST(AtomicFile, FollowsLinksAndWritesDevicesInPlace) {
  TScratchDir dir;
  const std::string real = dir / "real";
  const std::string link = dir / "link";
  std::ofstream(real) << "old";
  // The link target is relative, so FollowLinks resolves it against the link's own directory.
  ASSERT_EQ(::symlink("real", link.c_str()), 0);
  WriteFileAtomically(link, "new");
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(FileBytes(real), "new");
  // A dangling link creates the file it names.
  const std::string dangling = dir / "dangling";
  ASSERT_EQ(::symlink("made", dangling.c_str()), 0);
  // lstat of the named file fails, so FollowLinks stops at dir/made and the write creates it.
  WriteFileAtomically(dangling, "made");
  EXPECT_EQ(FileBytes(dir / "made"), "made");

  WriteFileAtomically("/dev/null", kLong);
  // /dev/full is not a regular file, so it is written in place; every write there fails with
  // ENOSPC, and the device must still exist afterwards.
  EXPECT_THROW(WriteFileAtomically("/dev/full", kLong), EWriteError);
  EXPECT_EQ(::stat("/dev/full", &st), 0);
}

TEST(AtomicFile, RefusesWhatItCannotCreate) {
  TScratchDir dir;
  // A path ending in a slash names the directory itself, which Open refuses with EISDIR.
  EXPECT_THROW(WriteFileAtomically(dir / "", "x"), EFCreateError);  // the directory itself
  EXPECT_THROW(WriteFileAtomically(dir / "no/such", "x"), EFCreateError);
  EXPECT_THROW(WriteFileAtomically("", "x"), EFCreateError);
  // None of the refused writes may leave a temporary behind.
  EXPECT_TRUE(dir.Names().empty());
}

TEST(AtomicFile, FailedWritesLoseNothing) {
  // The lambdas return true because these writers report failure only by raising.
  testing::ExpectFailedWritesLoseNothing([](const std::string& name) {
    WriteFileAtomically(name, kLong);
    return true;
  });
  testing::ExpectFailedWritesLoseNothing([](const std::string& name) {
    TAtomicFileStream s(name);
    s.WriteBuffer(kLong.data(), static_cast<int64_t>(kLong.size()));
    s.Commit();
    return true;
  });
}

}  // namespace
}  // namespace QEL_platform
