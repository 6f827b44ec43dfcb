/*
 * Checks the drive, standard-directory and environment functions against a scratch tree and the
 * real mounts on the machine. Environment variables are set for one scope only, through EnvGuard.
 */
#include <qel/base/filesys/filesys_system.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <qel/base/filesys/filesys_scan.h>
#include <qel/base/filesys/filesys_testing.h>

namespace QEL_filesys {
namespace {

using testing::TempTree;

using testing::EnvGuard;

TEST(Drives, AnswerForTheFileSystemHoldingThePath) {
  TempTree t;
  EXPECT_GT(DiskFreeExtended(t.Path()), 0);
  EXPECT_EQ(DiskFreeExtended(t.Path("missing/x")), -1);
  EXPECT_FALSE(DiskIsReadOnly(t.Path()));
  EXPECT_TRUE(DiskIsReadOnly(t.Path("missing/x")));
  EXPECT_EQ(GetDiskDriveType(t.Path("missing")), dtNoRootDir);
  int32_t type = GetDiskDriveType(t.Path());
  // The scratch tree follows $TMPDIR, which may sit on a local, RAM or network file system.
  EXPECT_TRUE(type == dtFixed || type == dtRemovable || type == dtRAMDisk || type == dtRemote) << type;
  if (DirExists("/dev/shm")) {
    EXPECT_EQ(GetDiskDriveType("/dev/shm"), dtRAMDisk);
  }
  // /proc is a pseudo file system without free space of its own.
  if (DirExists("/proc/self")) {
    EXPECT_EQ(DiskFreeExtended("/proc"), 0);
  }
}

TEST(Drives, DirIsReadOnlyProbesWithoutTouchingFiles) {
  TempTree t;
  // The child that drops to an unprivileged user needs this to reach the directory inside the
  // tree.
  t.OpenToOthers();
  std::string dir = t.MakeDir("d");
  EXPECT_FALSE(DirIsReadOnly(dir));
  EXPECT_TRUE(DirEmpty(dir));  // the probe is gone again
  // mkstemp fails in a missing directory, and that counts as read-only.
  EXPECT_TRUE(DirIsReadOnly(t.Path("missing")));
  chmod(dir.c_str(), 0555);
  // Permission bits bind only an ordinary user.
  EXPECT_EQ(testing::RunUnprivileged([&] { return DirIsReadOnly(dir) ? 1 : 0; }), 1);
  // With full permissions restored, the unprivileged probe can create and remove its file again.
  chmod(dir.c_str(), 0777);
  EXPECT_EQ(testing::RunUnprivileged([&] { return DirIsReadOnly(dir) ? 1 : 0; }), 0);
}

TEST(StandardDirs, TempHomeAndTheClosestSystemDirectories) {
  TempTree t;
  {
    EnvGuard g("TMPDIR", t.Path().c_str());
    EXPECT_EQ(GetTempDir(), t.Path() + "/");
  }
  {
    EnvGuard g("TMPDIR", nullptr);
    EXPECT_EQ(GetTempDir(), "/tmp/");
  }
  {
    EnvGuard g("TMPDIR", "/no/such/dir");
    // A TMPDIR that names no directory falls back just like an unset one.
    EXPECT_EQ(GetTempDir(), "/tmp/");
  }
  {
    EnvGuard g("HOME", "/home/someone");
    EXPECT_EQ(GetHomeDir(), "/home/someone");
  }
  {
    EnvGuard g("HOME", nullptr);
    // Without HOME, the password database or the "/" fallback answers, so the result is never
    // empty.
    EXPECT_FALSE(GetHomeDir().empty());
  }
  EXPECT_TRUE(DirExists(GetSystemDir()));
  EXPECT_TRUE(DirExists(GetWindowsDir()));
}

TEST(Environment, CaseSensitiveNames) {
  EnvGuard a("QEL_FS_TEST", "value=with=equals");
  EnvGuard b("qel_fs_test", "lower");
  EXPECT_EQ(GetEnviroVar("QEL_FS_TEST"), "value=with=equals");
  EXPECT_EQ(GetEnviroVar("qel_fs_test"), "lower");
  EXPECT_EQ(GetEnviroVar("Qel_Fs_Test"), "");
  EXPECT_EQ(GetEnviroVar("QEL_FS"), "");  // a prefix is no match
  EXPECT_EQ(GetEnviroVar(""), "");
  // A name holding '=' is rejected outright rather than looked up.
  EXPECT_EQ(GetEnviroVar("QEL_FS_TEST=value"), "");
}

}  // namespace
}  // namespace QEL_filesys
