// Drives the loaders of TVector and TIntVector over arbitrary bytes: the
// first byte chooses the element type, the binary dump or the text file,
// AdjustSize and the size of the vector loaded into; the rest is the dump.
// A failed load must leave the vector exactly as it was (and the stream
// where it was); a successful one must survive a save and a reload.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/math/vector/vector.h>
#include <qel/platform/streams/streams.h>

using namespace QEL_vector;

namespace {

// A temporary file, preferably in memory, removed at exit.
std::string NewTempName() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (dir && *dir ? dir : "/tmp")) +
                        "/fuzz_vectorXXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) std::abort();
  ::close(fd);
  return pattern;
}

const std::string& DumpName() {
  static const std::string name = NewTempName();
  return name;
}
const std::string& CopyName() {
  static const std::string name = NewTempName();
  return name;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// The elements as a bit pattern and the size: what must not change.
template <typename V>
std::string State(const V& v) {
  return std::to_string(v.NrOfElem()) + ":" + v.CRCofData();
}

template <typename V>
void FillKnown(V& v, int32_t size) {
  Check(v.Resize(size));
  for (int32_t i = 1; i <= size; ++i) v.SetVal(i, static_cast<decltype(v.GetVal(1))>(i * 3 - 7));
}

template <typename V>
bool StoreText(const V& v, const std::string& name) {
  if constexpr (std::is_same_v<V, TVector>)
    return v.StoreOnFile(1, v.NrOfElem(), -2, name);
  else
    return v.StoreOnFile(1, v.NrOfElem(), name);
}

template <typename V>
void Run(const uint8_t* data, size_t size, bool text, bool adjust, int32_t start_size) {
  V v;
  FillKnown(v, start_size);
  const std::string before = State(v);
  int changes = 0;
  v.OnChange = [&](QEL_platform::TObject*) { ++changes; };

  bool ok;
  if (text) {
    QEL_platform::TMemoryStream file;
    file.Write(data, static_cast<int64_t>(size));
    file.SaveToFile(DumpName());
    ok = v.LoadFromFile(DumpName(), adjust);
  } else {
    QEL_platform::TMemoryStream s;
    s.Write("ab", 2);
    s.Write(data, static_cast<int64_t>(size));
    s.SetPosition(2);
    ok = v.LoadFromStream(&s, adjust);
    Check(ok ? s.Position() > 2 : s.Position() == 2);
  }
  if (!ok) {
    Check(State(v) == before && changes == 0);
    return;
  }
  Check(changes >= 1);
  Check(adjust || v.NrOfElem() == start_size);
  // Reloading what was loaded gives the same bits (large vectors only
  // through the binary dump, to keep each run short).
  V back;
  v.OnChange = nullptr;
  if (text && v.NrOfElem() <= 4096) {
    Check(StoreText(v, CopyName()));
    Check(back.LoadFromFile(CopyName(), true));
  } else {
    QEL_platform::TMemoryStream s;
    Check(v.SaveToStream(s, 0, 0));
    s.SetPosition(0);
    Check(back.LoadFromStream(&s, true));
  }
  Check(State(back) == State(v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool cleanup = [] {
    std::atexit([] {
      ::unlink(DumpName().c_str());
      ::unlink(CopyName().c_str());
    });
    return true;
  }();
  (void)cleanup;
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const bool integers = mode & 1, text = mode & 2, adjust = mode & 4;
  static const int32_t kSizes[4] = {1, 3, 17, 300};
  const int32_t start_size = kSizes[(mode >> 3) & 3];
  if (integers)
    Run<TIntVector>(data + 1, size - 1, text, adjust, start_size);
  else
    Run<TVector>(data + 1, size - 1, text, adjust, start_size);
  return 0;
}
