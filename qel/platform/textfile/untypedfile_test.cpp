/*
 * Exercises TUntypedFile, which reads and writes whole records of a size fixed by Reset or
 * Rewrite, with positions and sizes counted in records. Each test works on a TempFile from the
 * testing helpers. It checks record counts through FileSize and FilePos, byte counts on disk
 * through ReadAll, and failures through the error codes ErrorCodeOf captures.
 */
#include <qel/platform/textfile/untypedfile.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <numeric>
#include <vector>

#include <qel/platform/textfile/textfile_testing.h>

namespace QEL_platform {
namespace {

using test::ErrorCodeOf;
using test::ReadAll;
using test::TempFile;

// Returns n bytes counting up from first, wrapping past 255. Every record written then holds
// different bytes, so a read from the wrong offset shows in the comparison.
std::vector<uint8_t> Bytes(size_t n, uint8_t first = 0) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), first);
  return v;
}

TEST(UntypedFile, WriteThenReadRecords) {
  TempFile tmp;
  TUntypedFile f(tmp.Name());
  f.Rewrite(10);
  std::vector<uint8_t> data = Bytes(50);
  f.BlockWrite(data.data(), 5);
  EXPECT_EQ(f.FileSize(), 5);
  EXPECT_EQ(f.FilePos(), 5);
  EXPECT_TRUE(f.Eof());
  // The record size is 10, so the five records written are 50 bytes and Seek(2) lands on byte 20,
  // which is why the read is compared with data + 20.
  f.Seek(2);
  std::vector<uint8_t> got(20);
  f.BlockRead(got.data(), 2);
  EXPECT_EQ(std::memcmp(got.data(), data.data() + 20, 20), 0);
  EXPECT_EQ(f.FilePos(), 4);
  f.Close();
  EXPECT_EQ(ReadAll(tmp.Name()).size(), 50u);
}

TEST(UntypedFile, ShortTransfers) {
  TempFile tmp(std::string(25, 'q'));  // two whole records of 10 and a partial one
  TUntypedFile f(tmp.Name());
  f.Reset(10);
  EXPECT_EQ(f.FileSize(), 2);
  std::vector<uint8_t> buf(40, 0);
  int64_t done = -1;
  // With a count pointer a short read is no error: it reports the 2 whole records there were.
  f.BlockRead(buf.data(), 4, &done);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(f.FilePos(), 2);  // the partial record is not counted
  EXPECT_TRUE(f.Eof());
  f.Seek(1);
  // Without the pointer the same shortage raises ioReadPastEnd. The one whole record before the
  // end is still consumed, as the position of 2 afterwards shows.
  EXPECT_EQ(ErrorCodeOf([&] { f.BlockRead(buf.data(), 2); }), ioReadPastEnd);
  EXPECT_EQ(f.FilePos(), 2);
  f.BlockRead(buf.data(), 0);  // nothing asked, nothing wrong
  f.Close();
}

TEST(UntypedFile, SeekBeyondEndWriteAndTruncate) {
  TempFile tmp;
  TUntypedFile f(tmp.Name());
  f.Rewrite(4);
  std::vector<uint8_t> rec = Bytes(4, 1);
  // Seeking past the end of an empty file is allowed. Writing there fills records 0 to 2 with zero
  // bytes, as the expected 16 bytes show.
  f.Seek(3);
  f.BlockWrite(rec.data(), 1);
  EXPECT_EQ(f.FileSize(), 4);
  f.Seek(0);
  std::vector<uint8_t> got(16, 0xFF);
  f.BlockRead(got.data(), 4);
  EXPECT_EQ(got, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
  f.Seek(1);
  // Truncate cuts the file at the current record, leaving one record of 4 bytes.
  f.Truncate();
  EXPECT_EQ(f.FileSize(), 1);
  f.Close();
  EXPECT_EQ(ReadAll(tmp.Name()).size(), 4u);
}

TEST(UntypedFile, LargeRecordSizesAndSixtyFourBitPositions) {
  TempFile tmp;
  TUntypedFile f(tmp.Name());
  f.Rewrite(1 << 20);
  // 5 << 12 records of 1 MiB each is byte offset 5 << 32, beyond any 32-bit offset.
  const int64_t far = int64_t{5} << 12;  // 20 GiB position, in a sparse file
  f.Seek(far);
  EXPECT_EQ(f.FilePos(), far);
  std::vector<uint8_t> rec(1 << 20, 7);
  int64_t done = 0;
  f.BlockWrite(rec.data(), 1, &done);
  if (done == 1) {  // the file system may refuse a sparse 20 GiB file
    EXPECT_EQ(f.FileSize(), far + 1);
    f.Seek(far);
    std::vector<uint8_t> back(1 << 20, 0);
    f.BlockRead(back.data(), 1);
    EXPECT_EQ(back, rec);
  }
  f.Close();
}

TEST(UntypedFile, ReadOnlyFilesOpenForReading) {
  // As root, Reset could open the 0444 file for writing too, and the expected ioNotOpenForOutput
  // would not come.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempFile tmp("abcd");
  ::chmod(tmp.Name().c_str(), 0444);
  TUntypedFile f(tmp.Name());
  f.Reset(1);
  char c[4];
  f.BlockRead(c, 4);
  EXPECT_EQ(ErrorCodeOf([&] { f.BlockWrite(c, 1); }), ioNotOpenForOutput);
  f.Close();
}

TEST(UntypedFile, Errors) {
  TempFile tmp("abcd");
  TUntypedFile f;
  char buf[8];
  EXPECT_EQ(ErrorCodeOf([&] { f.Reset(); }), ioNotAssigned);
  f.Assign(tmp.Name() + ".missing");
  EXPECT_EQ(ErrorCodeOf([&] { f.Reset(); }), ioFileNotFound);
  EXPECT_EQ(ErrorCodeOf([&] { f.BlockRead(buf, 1); }), ioNotOpen);
  EXPECT_EQ(ErrorCodeOf([&] { f.FileSize(); }), ioNotOpen);
  EXPECT_EQ(ErrorCodeOf([&] { f.Close(); }), ioNotOpen);
  f.Assign(tmp.Name());
  // A record size of 0 is rejected with EINVAL, as are a negative position and a negative count
  // below.
  EXPECT_EQ(ErrorCodeOf([&] { f.Reset(0); }), EINVAL);
  f.Reset(2);
  EXPECT_EQ(ErrorCodeOf([&] { f.Seek(-1); }), EINVAL);
  EXPECT_EQ(ErrorCodeOf([&] { f.BlockRead(buf, -1); }), EINVAL);
  // INT64_MAX records of 2 bytes overflow a 64-bit byte count, and the call fails with EINVAL.
  EXPECT_EQ(ErrorCodeOf([&] { f.BlockRead(buf, INT64_MAX); }), EINVAL);
  f.Close();
  // Every write to /dev/full fails for lack of space, so it stands for a full disk; the check is
  // skipped where it is not writable.
  if (access("/dev/full", W_OK) == 0) {
    TUntypedFile full("/dev/full");
    full.Reset(1);
    EXPECT_EQ(ErrorCodeOf([&] { full.BlockWrite(buf, 8); }), ioWriteFailed);
    int64_t done = -1;
    full.BlockWrite(buf, 8, &done);  // disk full is a short write
    EXPECT_EQ(done, 0);
  }
}

}  // namespace
}  // namespace QEL_platform
