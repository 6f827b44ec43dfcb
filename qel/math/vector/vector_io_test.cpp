// Checksum, binary dump and text files of TVector/TIntVector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <qel/base/dstruct/checksums.h>
#include <qel/math/vector/vector.h>
#include <qel/math/vector/vector_testing.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/system/system.h>
#include <qel/platform/textfile/extended.h>
#include <qel/platform/textfile/textfile_testing.h>

namespace {

using QEL_platform::TMemoryStream;
using QEL_platform::test::ReadAll;
using QEL_platform::test::TempFile;
using QEL_vector::TIntVector;
using QEL_vector::TVector;
using QEL_vector::TVectorOf;

using QEL_vector::test::CountChanges;
using QEL_vector::test::IntVec;
using QEL_vector::test::Vec;
using QEL_vector::test::Values;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// Doubles that stress every layout: zeros of both signs, denormals, the
// extremes, infinities, a NaN, and random values of all magnitudes.
std::vector<double> AwkwardDoubles(int random_count) {
  std::vector<double> x = {0.0, -0.0, 4.9e-324, -2.2250738585072009e-308, 2.2250738585072014e-308,
                           std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                           kInf, -kInf, std::nan(""), 0.1, -1.0 / 3, 1e15 + 1, 123456789.125};
  QEL_platform::RandSeed = 5;
  for (int k = 0; k < random_count; ++k) {
    double m = QEL_platform::Random() * 2 - 1;
    x.push_back(std::ldexp(m, QEL_platform::Random(2000) - 1000));
  }
  return x;
}

// The same elements bit for bit (so NaNs and signed zeros count).
template <typename T>
void ExpectSameBits(const TVectorOf<T>& a, const TVectorOf<T>& b) {
  ASSERT_EQ(a.NrOfElem(), b.NrOfElem());
  EXPECT_EQ(std::memcmp(a.Data(), b.Data(), sizeof(T) * static_cast<size_t>(a.NrOfElem())), 0);
}

// ---------------------------------------------------------------------------
// Checksum

// Accumulator j over byte j of each element, one table step at a time.
template <typename T>
std::string SlowCRC(const std::vector<T>& x) {
  std::string text;
  for (size_t j = 0; j < sizeof(T); ++j) {
    uint32_t c = 0xFFFFFFFFu;
    for (T v : x) {
      uint8_t bytes[sizeof(T)];
      std::memcpy(bytes, &v, sizeof(T));  // the test host is little-endian
      c = QEL_dstruct::CalcNextCRC32(bytes[j], c);
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", c ^ 0xFFFFFFFFu);
    text += hex;
  }
  return text;
}

TEST(VectorChecksum, OneCRCPerBytePosition) {
  // A fresh vector holds one 0: every lane is the CRC-32 of a zero byte.
  std::string zero_byte = "D202EF8D";
  EXPECT_EQ(TVector().CRCofData(), zero_byte + zero_byte + zero_byte + zero_byte + zero_byte + zero_byte +
                                       zero_byte + zero_byte);
  EXPECT_EQ(TIntVector().CRCofData(), zero_byte + zero_byte + zero_byte + zero_byte);

  // Lengths around the internal block size agree with the byte-by-byte form.
  for (int n : {1, 3, 4095, 4096, 4097, 9000}) {
    std::vector<double> x = AwkwardDoubles(n);
    x.resize(static_cast<size_t>(n));
    EXPECT_EQ(Vec(x)->CRCofData(), SlowCRC(x)) << n;
    std::vector<int32_t> ix(static_cast<size_t>(n));
    for (int32_t& v : ix) v = static_cast<int32_t>(QEL_platform::Random(kIntMax)) * (QEL_platform::Random(2) ? 1 : -1);
    EXPECT_EQ(IntVec(ix)->CRCofData(), SlowCRC(ix)) << n;
  }
  // The sign of a zero changes it: the checksum is of the bits.
  EXPECT_NE(Vec({0.0, 1.0})->CRCofData(), Vec({-0.0, 1.0})->CRCofData());
  EXPECT_EQ(Vec({1, 2, 3})->CRCofData().size(), 64u);
}

// ---------------------------------------------------------------------------
// Binary dump

std::string Bytes(TMemoryStream& s) { return std::string(reinterpret_cast<const char*>(s.Memory()), s.Size()); }

std::string Ext(long double x) {
  uint8_t b[QEL_platform::kExtendedSize];
  QEL_platform::ExtendedToBytes(x, b);
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

std::string Long(int32_t x) {
  std::string s(4, '\0');
  for (int k = 0; k < 4; ++k) s[k] = static_cast<char>(static_cast<uint32_t>(x) >> (8 * k));
  return s;
}

TEST(VectorBinaryDump, Layout) {
  auto v = Vec({1.5, -2, 3});
  TMemoryStream* s = nullptr;  // created on demand, owned by the caller
  ASSERT_TRUE(v->SaveToStream(s, 3, 2));
  std::unique_ptr<TMemoryStream> owned(s);
  EXPECT_EQ(Bytes(*s), Ext(2) + Ext(3) + Ext(-2) + Ext(3));
  TMemoryStream whole;  // (0, 0) is the whole vector here
  TMemoryStream* w = &whole;
  ASSERT_TRUE(v->SaveToStream(w, 0, 0));
  EXPECT_EQ(w, &whole);
  EXPECT_EQ(Bytes(whole), Ext(1) + Ext(3) + Ext(1.5) + Ext(-2) + Ext(3));

  auto iv = IntVec({7, kIntMin, -1});
  TMemoryStream is;
  ASSERT_TRUE(iv->SaveToStream(is, -5, 2));
  EXPECT_EQ(Bytes(is), Long(1) + Long(2) + Long(7) + Long(kIntMin));
}

template <typename V, typename T>
void RoundTrip(const std::vector<T>& x) {
  auto src = std::make_unique<V>();
  EXPECT_TRUE(src->Resize(static_cast<int32_t>(x.size())));
  std::copy(x.begin(), x.end(), src->Data());
  TMemoryStream s;
  ASSERT_TRUE(src->SaveToStream(s, 0, 0));
  s.SetPosition(0);
  V back;
  int& changes = CountChanges(back);
  ASSERT_TRUE(back.LoadFromStream(&s, true));
  ExpectSameBits(back, *src);
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(changes, 1 + src->NrOfElem() + 1);  // resize, one per element, the end
}

TEST(VectorBinaryDump, RoundTripsAreExact) {
  RoundTrip<TVector>(AwkwardDoubles(5000));
  RoundTrip<TIntVector>(std::vector<int32_t>{kIntMin, kIntMax, 0, -1, 1, 123456});
}

TEST(VectorBinaryDump, PartialDumpsFillTheirRange) {
  auto src = Vec({10, 20, 30, 40});
  TMemoryStream s;
  ASSERT_TRUE(src->SaveToStream(s, 2, 3));
  // Without AdjustSize the range lands in place and the rest stays.
  auto big = Vec({1, 2, 3, 4, 5, 6});
  s.SetPosition(0);
  ASSERT_TRUE(big->LoadFromStream(&s, false));
  EXPECT_EQ(Values(*big), (std::vector<double>{1, 20, 30, 4, 5, 6}));
  // With AdjustSize the vector takes the size HiIx, shrinking too.
  s.SetPosition(0);
  ASSERT_TRUE(big->LoadFromStream(&s, true));
  EXPECT_EQ(Values(*big), (std::vector<double>{1, 20, 30}));
  // A fresh vector grows; positions before LoIx are 0.
  TVector fresh;
  s.SetPosition(0);
  ASSERT_TRUE(fresh.LoadFromStream(&s, true));
  EXPECT_EQ(Values(fresh), (std::vector<double>{0, 20, 30}));
  // Two dumps one after another read in turn.
  TMemoryStream two;
  EXPECT_TRUE(src->SaveToStream(two, 1, 1));
  EXPECT_TRUE(src->SaveToStream(two, 4, 4));
  two.SetPosition(0);
  auto t = Vec({0, 0, 0, 0});
  ASSERT_TRUE(t->LoadFromStream(&two, false));
  ASSERT_TRUE(t->LoadFromStream(&two, false));
  EXPECT_EQ(Values(*t), (std::vector<double>{10, 0, 0, 40}));
}

TEST(VectorBinaryDump, BadDumpsLeaveVectorAndStreamAlone) {
  const std::string good = Ext(1) + Ext(3) + Ext(1) + Ext(2) + Ext(3);
  struct Case {
    const char* name;
    std::string bytes;
    bool adjust;
  } cases[] = {
      {"empty", "", true},
      {"header cut", good.substr(0, 15), true},
      {"last element cut", good.substr(0, good.size() - 1), true},
      {"first element missing", good.substr(0, 20), true},
      {"LoIx 0", Ext(0) + Ext(1) + Ext(5), true},
      {"LoIx negative", Ext(-1) + Ext(1) + Ext(5), true},
      {"reversed", Ext(3) + Ext(1) + Ext(1) + Ext(2) + Ext(3), true},
      {"NaN index", Ext(NAN) + Ext(1) + Ext(5), true},
      {"infinite index", Ext(1) + Ext(INFINITY) + Ext(5), true},
      {"index beyond 32 bits", Ext(1) + Ext(4294967296.0L) + Ext(5), true},
      // Would need 2^31 elements of zeros before a single stored one.
      {"huge gap", Ext(2147483647) + Ext(2147483647) + Ext(5), true},
      // Claims 2^31 - 1 elements that the stream does not hold.
      {"huge count", Ext(1) + Ext(2147483647) + Ext(5), true},
      {"too small", good, false},
  };
  for (const auto& c : cases) {
    auto v = Vec({9, 8});
    const std::string crc = v->CRCofData();
    int& changes = CountChanges(*v);
    TMemoryStream s;
    s.Write("xy", 2);  // the dump starts after some other data
    s.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    s.SetPosition(2);
    EXPECT_FALSE(v->LoadFromStream(&s, c.adjust)) << c.name;
    EXPECT_EQ(v->NrOfElem(), 2) << c.name;
    EXPECT_EQ(v->CRCofData(), crc) << c.name;
    EXPECT_EQ(changes, 0) << c.name;
    EXPECT_EQ(s.Position(), 2) << c.name;
  }
  EXPECT_FALSE(Vec({1})->LoadFromStream(nullptr, true));

  // Integer dumps: the same checks on 4-byte items.
  auto iv = IntVec({4, 5});
  TMemoryStream s;
  std::string bad = Long(1) + Long(3) + Long(7) + Long(8);  // one element short
  s.Write(bad.data(), static_cast<int64_t>(bad.size()));
  s.SetPosition(0);
  EXPECT_FALSE(iv->LoadFromStream(&s, true));
  EXPECT_EQ(Values(*iv), (std::vector<int32_t>{4, 5}));
  std::string neg = Long(-1) + Long(1) + Long(7);
  TMemoryStream n;
  n.Write(neg.data(), static_cast<int64_t>(neg.size()));
  n.SetPosition(0);
  EXPECT_FALSE(iv->LoadFromStream(&n, true));
}

TEST(VectorBinaryDump, WriteFailureIsReported) {
  // Every write to /dev/full fails with "no space left".
  QEL_platform::TFileStream full("/dev/full", QEL_platform::fmOpenWrite);
  EXPECT_FALSE(Vec(std::vector<double>(10000, 1))->SaveToStream(full, 0, 0));
  EXPECT_FALSE(IntVec({1, 2})->SaveToStream(full, 0, 0));
}

// ---------------------------------------------------------------------------
// Text file

TEST(VectorTextFile, LayoutOfEachPrecision) {
  auto v = Vec({1.5, -2.25});
  struct Case {
    int32_t precision;
    std::string want;
  } cases[] = {
      {0, "1 2\r\n2\r\n-2\r\n"},  // halves away from zero, no padding
      {3, "1 2\r\n1.500\r\n-2.250\r\n"},
      {-1, "1 2\r\n 1.5000E+0000\r\n-2.2500E+0000\r\n"},
      {-2, "1 2\r\n 1.50000000000000000E+0000\r\n-2.25000000000000000E+0000\r\n"},
      {-3, "1 2\r\n1.50\r\n-2.25\r\n"},  // below -2 counts as 2
      {25, "1 2\r\n1.50000000000000000000\r\n-2.25000000000000000000\r\n"},  // 20 at most
  };
  TempFile f;
  for (const auto& c : cases) {
    ASSERT_TRUE(v->StoreOnFile(1, 2, c.precision, f.Name())) << c.precision;
    EXPECT_EQ(ReadAll(f.Name()), c.want) << c.precision;
  }
  ASSERT_TRUE(Vec({-0.0, 0.0})->StoreOnFile(1, 2, 2, f.Name()));  // the sign of zero is kept
  EXPECT_EQ(ReadAll(f.Name()), "1 2\r\n-0.00\r\n0.00\r\n");
  ASSERT_TRUE(IntVec({kIntMin, 0, 42})->StoreOnFile(0, 0, f.Name()));  // LoIx raised, HiIx kept
  EXPECT_EQ(ReadAll(f.Name()), "1 0\r\n");
  ASSERT_TRUE(IntVec({kIntMin, 0, 42})->StoreOnFile(9, -4, f.Name()));
  EXPECT_EQ(ReadAll(f.Name()), "1 3\r\n-2147483648\r\n0\r\n42\r\n");
}

TEST(VectorTextFile, RoundTripsAreExact) {
  TempFile f;
  auto src = Vec(AwkwardDoubles(3000));
  ASSERT_TRUE(src->StoreOnFile(0, src->NrOfElem(), -2, f.Name()));
  TVector back;
  int& changes = CountChanges(back);
  ASSERT_TRUE(back.LoadFromFile(f.Name(), true));
  ASSERT_EQ(back.NrOfElem(), src->NrOfElem());
  for (int32_t i = 1; i <= src->NrOfElem(); ++i) {
    double a = src->GetVal(i), b = back.GetVal(i);
    if (std::isnan(a)) {
      EXPECT_TRUE(std::isnan(b)) << i;
    } else {
      EXPECT_EQ(a, b) << i;
      EXPECT_EQ(std::signbit(a), std::signbit(b)) << i;
    }
  }
  EXPECT_EQ(changes, 1 + src->NrOfElem() + 1);

  auto isrc = IntVec({kIntMin, kIntMax, 0, -7});
  ASSERT_TRUE(isrc->StoreOnFile(2, 4, f.Name()));
  auto iback = IntVec({1, 1, 1, 1, 1});
  ASSERT_TRUE(iback->LoadFromFile(f.Name(), false));
  EXPECT_EQ(Values(*iback), (std::vector<int32_t>{1, kIntMax, 0, -7, 1}));

  // A range beyond the vector writes an empty dump, which loads nothing.
  ASSERT_TRUE(isrc->StoreOnFile(9, 7, f.Name()));
  EXPECT_EQ(ReadAll(f.Name()), "7 4\r\n");
  EXPECT_TRUE(iback->LoadFromFile(f.Name(), true));
  EXPECT_EQ(iback->NrOfElem(), 5);
}

TEST(VectorTextFile, ReadsFreeFormatNumbers) {
  TempFile f(" 2\t4 \n 1e1\r\n\r\n-2.5E-1 +7 ignored trailing text");
  TVector v;
  ASSERT_TRUE(v.LoadFromFile(f.Name(), true));
  EXPECT_EQ(Values(v), (std::vector<double>{0, 10, -0.25, 7}));
  // Integers are read as numbers and rounded, halves to even.
  TempFile g("1 5\n2.5\n3.5\n-0.5\n1e3\n2147483647.4");
  TIntVector iv;
  ASSERT_TRUE(iv.LoadFromFile(g.Name(), true));
  EXPECT_EQ(Values(iv), (std::vector<int32_t>{2, 4, 0, 1000, kIntMax}));
}

TEST(VectorTextFile, BadFilesLeaveVectorAlone) {
  struct Case {
    const char* name;
    std::string text;
    bool adjust;
  } cases[] = {
      {"empty", "", true},
      {"header only LoIx", "1", true},
      {"header not integer", "1.0 2\n1\n2\n", true},
      {"LoIx 0", "0 2\n1\n2\n", true},
      {"header beyond 32 bits", "1 4294967297\n1\n", true},
      {"truncated", "1 3\n1\n2\n", true},
      {"bad number", "1 3\n1\nx\n3\n", true},
      {"two points", "1 2\n1\n2.0.0\n", true},
      {"huge count", "1 2000000000\n1\n", true},
      {"huge gap", "2000000000 2000000000\n1\n", true},
      {"too small", "1 3\n1\n2\n3\n", false},
  };
  for (const auto& c : cases) {
    TempFile f(c.text);
    auto v = Vec({9, 8});
    int& changes = CountChanges(*v);
    EXPECT_FALSE(v->LoadFromFile(f.Name(), c.adjust)) << c.name;
    EXPECT_EQ(Values(*v), (std::vector<double>{9, 8})) << c.name;
    EXPECT_EQ(changes, 0) << c.name;
  }
  // Integers beyond 32 bits are refused rather than wrapped.
  TempFile big("1 1\n2147483648\n");
  auto iv = IntVec({3});
  EXPECT_FALSE(iv->LoadFromFile(big.Name(), true));
  EXPECT_EQ(iv->GetVal(1), 3);
  // Files that cannot be read.
  EXPECT_FALSE(iv->LoadFromFile(QEL_platform::test::TempDir() + "/qel_vector_no_such_file", true));
  EXPECT_FALSE(iv->LoadFromFile(QEL_platform::test::TempDir(), true));  // a directory
  EXPECT_FALSE(iv->LoadFromFile("/dev/zero", true));  // endless: refused, not read
  // A token as long as a whole block is refused without trouble.
  TempFile long_token("1 1\n" + std::string(100000, '7'));
  EXPECT_FALSE(iv->LoadFromFile(long_token.Name(), true));
  EXPECT_EQ(iv->NrOfElem(), 1);
}

TEST(VectorTextFile, WriteFailureIsReported) {
  auto v = Vec(std::vector<double>(20000, 1.25));
  EXPECT_FALSE(v->StoreOnFile(0, 20000, 3, "/dev/full"));
  EXPECT_FALSE(IntVec({1})->StoreOnFile(1, 1, "/dev/full"));
  EXPECT_FALSE(v->StoreOnFile(1, 2, 3, QEL_platform::test::TempDir() + "/no_such_dir_qel/v.txt"));
}

}  // namespace

// A refused text file says on which line and why; the throwing form raises
// the vector's error with "FILE:LINE: reason".
TEST(VectorTextFile, LoadErrorNamesLineAndCause) {
  struct Case {
    const char* text;
    int64_t line;
    const char* reason;
  } cases[] = {{"", -1, "empty"},
               {"x 2\n", 1, "no integer for the first index"},
               {"1\n", 1, "ends before the last index"},
               {"0 2\n1\n2\n", 1, "below 1"},
               {"1 9\n1\n2\n3\n4\n5\n6\n7\n8\n9\n", 1, "beyond the vector of 3"},
               {"1 3\n1.5\n2.5\n", 3, "ends before element 3"},
               {"1 3\n1.5\n\n\nabc\n3\n", 5, "element 2 is not a number: abc"},
               {"2 3 4e\n5", 1, "element 2 is not a number: 4e"}};
  for (const Case& k : cases) {
    TempFile file(k.text);
    auto v = Vec({1, 2, 3});
    QEL_qelbase::TLoadError error;
    EXPECT_FALSE(v->LoadFromFile(file.Name(), false, &error)) << k.text;
    EXPECT_EQ(Values(*v), (std::vector<double>{1, 2, 3})) << k.text;
    EXPECT_EQ(error.FileName, file.Name());
    EXPECT_EQ(error.Line, k.line) << k.text;
    EXPECT_NE(error.Reason.find(k.reason), std::string::npos) << error.Reason;
    try {
      v->LoadFromFileOrThrow(file.Name(), false);
      ADD_FAILURE() << "no error for " << k.text;
    } catch (const QEL_qelbase::EQELVectorError& e) {
      EXPECT_EQ(e.Message(), error.Message());
    }
  }
  TempFile good("2 3\n7\n8\n");
  auto v = Vec({1, 2, 3});
  QEL_qelbase::TLoadError error;
  EXPECT_FALSE(v->LoadFromFile("/no/such/vector.txt", false, &error));
  EXPECT_TRUE(error.Failed());
  EXPECT_TRUE(v->LoadFromFile(good.Name(), false, &error));
  EXPECT_FALSE(error.Failed());
  EXPECT_EQ(Values(*v), (std::vector<double>{1, 7, 8}));
}
