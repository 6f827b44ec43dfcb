/*
 * Runs one shared stream contract over the memory, string and file streams, each built by a
 * factory lambda, and then checks file-specific failures and copying between stream kinds.
 * CheckStreamContract uses one stream for a fixed sequence of steps, so each expectation depends
 * on the size and position left by the steps before it.
 */
#include <qel/platform/streams/streams.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace QEL_platform {
namespace {

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/qel_streams_" + name;
}

// The same contract must hold for every kind of stream.
template <typename Make>
void CheckStreamContract(Make make) {
  std::unique_ptr<TStream> s = make();
  const char text[] = "hello, stream";
  s->WriteBuffer(text, 13);
  EXPECT_EQ(s->Size(), 13);
  EXPECT_EQ(s->Position(), 13);
  s->SetPosition(7);
  char buf[16] = {};
  // From position 7 of 13 bytes only 6 remain, so Read returns 6 instead of failing; buf was
  // zero-filled, which keeps it terminated for EXPECT_STREQ.
  EXPECT_EQ(s->Read(buf, 100), 6);  // short read returns the count
  EXPECT_STREQ(buf, "stream");
  EXPECT_EQ(s->Read(buf, 1), 0);    // at the end
  s->SetPosition(10);
  // Position 10 leaves 3 bytes, so ReadBuffer, which needs all 5, must raise instead of returning
  // a short count.
  EXPECT_THROW(s->ReadBuffer(buf, 5), EReadError);
  // The end is 13, so 13 - 3 = 10; then 10 + 2 = 12 from the current position.
  EXPECT_EQ(s->Seek(-3, soEnd), 10);
  EXPECT_EQ(s->Seek(2, soCurrent), 12);
  s->SetSize(5);
  EXPECT_EQ(s->Size(), 5);
  EXPECT_LE(s->Position(), 5);
  // Writing past the end after a seek leaves a zero-filled gap.
  s->Seek(8, soBeginning);
  s->WriteBuffer("x", 1);
  // Writing at 8 on a 5-byte stream leaves bytes 5 to 7 as the gap and makes the size 8 + 1 = 9.
  EXPECT_EQ(s->Size(), 9);
  s->SetPosition(5);
  char gap[3] = {1, 1, 1};
  s->ReadBuffer(gap, 3);
  // The bytes were preset to 1, so a zero OR shows that ReadBuffer overwrote all three with zeros.
  EXPECT_EQ(gap[0] | gap[1] | gap[2], 0);
}

TEST(Streams, MemoryStreamContract) {
  CheckStreamContract([] { return std::make_unique<TMemoryStream>(); });
}

TEST(Streams, StringStreamContract) {
  CheckStreamContract([] { return std::make_unique<TStringStream>(); });
}

TEST(Streams, FileStreamContract) {
  std::string path = TempPath("contract");
  // The lambda captures path by reference, and the stream is destroyed inside CheckStreamContract,
  // before std::remove runs.
  CheckStreamContract([&] { return std::make_unique<TFileStream>(path, fmCreate); });
  std::remove(path.c_str());
}

TEST(Streams, FileStreamOpenFailuresNameTheFile) {
  try {
    TFileStream s("/nonexistent/dir/file", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find("/nonexistent/dir/file"), std::string::npos);
  }
  EXPECT_THROW(TFileStream("/nonexistent/dir/file", fmCreate), EFCreateError);
}

TEST(Streams, MemoryStreamFileRoundTripAndCopy) {
  std::string path = TempPath("roundtrip");
  TMemoryStream m;
  std::string bytes(70000, '\0');
  // i * 7 truncated to char gives a varying byte pattern, so a dropped or shifted byte fails the
  // comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  m.SaveToFile(path);
  TMemoryStream back;
  back.LoadFromFile(path);
  ASSERT_EQ(back.Size(), m.Size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Memory()), bytes.size()), bytes);
  TStringStream copy;
  // The test expects a count of 0 to copy all 70000 bytes of back.
  EXPECT_EQ(copy.CopyFrom(back, 0), 70000);
  EXPECT_EQ(copy.DataString(), bytes);
  std::remove(path.c_str());
}

TEST(Streams, StringStreamReadString) {
  TStringStream s("abcdef");
  s.SetPosition(2);
  EXPECT_EQ(s.ReadString(3), "cde");
  EXPECT_EQ(s.ReadString(10), "f");
  EXPECT_EQ(s.ReadString(1), "");
}

TEST(TFileStream, RefusesDirectoriesAndRaisesOnReadErrors) {
  const char* dir = std::getenv("TMPDIR");
  // Opening a directory must fail at open time, in both read-only and read-write mode.
  EXPECT_THROW(TFileStream(dir != nullptr ? dir : "/tmp", fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(dir != nullptr ? dir : "/tmp", fmOpenReadWrite), EFOpenError);
  // Offset 0 of the process's own memory is never mapped: the system fails
  // the read, which must not look like an empty file.
  TFileStream mem("/proc/self/mem", fmOpenRead);
  char buf[16];
  EXPECT_THROW(mem.Read(buf, sizeof buf), EReadError);
  EXPECT_THROW(mem.ReadBuffer(buf, sizeof buf), EReadError);
}

}  // namespace
}  // namespace QEL_platform
