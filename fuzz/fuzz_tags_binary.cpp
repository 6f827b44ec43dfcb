// The tag and XML readers on binary input, as from /dev/zero: the fuzzer's
// bytes followed by NUL bytes without end. Every reader must stop at the
// first NUL at once (the tag reader without consuming it, so asking again
// gives the same answer) instead of reading on forever.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <qel/base/streams/streams_io.h>
#include <qel/base/streams/streams_tags.h>
#include <qel/geo/geomap/calib.h>
#include <qel/math/kohonen/kohonen.h>

using namespace QEL_streams;

namespace {

// The input, then zeros forever.
class TEndlessStream : public QEL_platform::TStream {
 public:
  explicit TEndlessStream(std::string Head) : head_(std::move(Head)) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    if (Count <= 0) return 0;
    auto* out = static_cast<char*>(Buffer);
    std::memset(out, 0, static_cast<size_t>(Count));
    if (pos_ < static_cast<int64_t>(head_.size()))
      std::memcpy(out, head_.data() + pos_, static_cast<size_t>(std::min<int64_t>(Count, head_.size() - pos_)));
    pos_ += Count;
    read_ += Count;
    if (read_ > kBudget) abort();  // a reader that does not stop
    return Count;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t Offset, QEL_platform::TSeekOrigin Origin) override {
    const int64_t to = Origin == QEL_platform::soBeginning ? Offset
                       : Origin == QEL_platform::soCurrent  ? pos_ + Offset
                                                            : kSize + Offset;
    if (to >= 0) pos_ = to;
    return pos_;
  }
  int64_t Size() override { return kSize; }
  void SetSize(int64_t) override {}

 private:
  static constexpr int64_t kSize = int64_t(1) << 60;
  static constexpr int64_t kBudget = int64_t(64) << 20;
  std::string head_;
  int64_t pos_ = 0, read_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string head(reinterpret_cast<const char*>(data), size);
  const int64_t nul = static_cast<int64_t>(std::min(head.find('\0'), head.size()));
  const TTagList tags = {"posxy", "caption", "/obj", "dummy"};
  std::string attrs, contents;
  {
    TEndlessStream s(head);
    for (int calls = 0;; ++calls) {
      const int64_t before = s.Position();
      const int index = ReadNextTagInStream(s, tags, attrs, contents);
      if (index < 0 || index >= static_cast<int>(tags.size())) abort();
      if (s.Position() > nul) abort();  // consumed the NUL
      if (s.Position() == before) break;
      if (calls > static_cast<int>(size) + 1) abort();
    }
  }
  {
    TEndlessStream s(head);
    bool end = false;
    for (int lines = 0; !end; ++lines) {
      (void)ReadLnStream(s, end, 0);
      if (s.Position() > nul + 1 || lines > static_cast<int>(size) + 1) abort();
    }
  }
  // Whole documents: the budget of the stream catches a reader that goes on.
  {
    TEndlessStream s(head);
    QEL_geomap::TCalibData d;
    QEL_geomap::TCalibModel m;
    (void)QEL_geomap::ParseCalibData(s, "", d, m);
  }
  {
    TEndlessStream s(head);
    QEL_kohonen::TKohonen k;
    (void)k.ReadFromXMLStream(s, "");
  }
  return 0;
}
