// The matrix readers on arbitrary input: the first byte chooses the binary
// dump, the text file or the XML form of TMatrix, or the XML form of the
// integer matrix or the 4-D array (one reader serves every XML form), the
// rest is the input. They must
// never crash, read past the input or allocate more than it can fill;
// whatever they accept must come back bit for bit through the writer of the
// same form, and refused input must leave the matrix as it was.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <qel/math/matrix/intmatrix.h>
#include <qel/math/matrix/mat4d.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/streams/streams.h>

namespace {

using QEL_matrix::TMatrix;
using QEL_platform::TMemoryStream;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool SameBits(const TMatrix& a, const TMatrix& b) {
  return a.NrOfColumns() == b.NrOfColumns() && a.NrOfRows() == b.NrOfRows() && a.CRCofData() == b.CRCofData();
}

// One file per process, so that parallel fuzzing jobs do not collide.
const std::string& TextFile() {
  static const std::string name = "/tmp/fuzz_matrix_readers_" + std::to_string(getpid()) + ".txt";
  return name;
}

// The XML form of another class: accepted input must come back through its
// writer with the same checksum, refused input must leave the stream alone.
template <typename T>
void CheckXMLForm(const uint8_t* data, size_t size) {
  TMemoryStream s;
  s.Write(data, static_cast<int64_t>(size));
  s.SetPosition(0);
  T x, again;
  const std::string empty = x.CRCofData();
  const bool ok = x.ReadFromXMLStream(s, "");
  Check(ok || (s.Position() == 0 && x.CRCofData() == empty));
  if (ok) {
    TMemoryStream out;
    x.WriteToXMLStream(out, false, 1);
    out.SetPosition(0);
    Check(again.ReadFromXMLStream(out, "") && again.CRCofData() == x.CRCofData());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int form = data[0] % 5;
  ++data;
  --size;
  if (form == 3) return CheckXMLForm<QEL_matrix::TIntMatrix>(data, size), 0;
  if (form == 4) return CheckXMLForm<QEL_matrix::TMat4D>(data, size), 0;

  TMatrix m, before;
  for (TMatrix* x : {&m, &before}) {
    x->Resize(2, 1);
    x->SetVal(2, 1, 3.5);
  }
  TMatrix again;
  bool ok = false;
  switch (form) {
    case 0: {  // binary dump
      TMemoryStream s;
      s.Write(data, static_cast<int64_t>(size));
      s.SetPosition(0);
      ok = m.LoadFromStream(&s);
      Check(ok || s.Position() == 0);
      if (ok) {
        Check(int64_t(m.NrOfColumns()) * m.NrOfRows() * 10 + 20 <= int64_t(size));
        Check(int64_t(std::max(m.NrOfColumns(), 1)) * std::max(m.NrOfRows(), 1) <= int64_t(size) + 65536);
        TMemoryStream out;
        Check(m.SaveToStream(out));
        out.SetPosition(0);
        Check(again.LoadFromStream(&out));
      }
      break;
    }
    case 1: {  // text file
      {
        QEL_platform::TFileStream f(TextFile(), QEL_platform::fmCreate);
        f.Write(data, static_cast<int64_t>(size));
      }
      ok = m.LoadFromFile(TextFile());
      if (ok) {
        Check(int64_t(m.NrOfColumns()) * m.NrOfRows() <= int64_t(size) / 2 + 1);
        Check(m.StoreOnFile(TextFile()));
        Check(again.LoadFromFile(TextFile()));
      }
      break;
    }
    default: {  // XML form (2), any identifier
      TMemoryStream s;
      s.Write(data, static_cast<int64_t>(size));
      s.SetPosition(0);
      ok = m.ReadFromXMLStream(s, "");
      Check(ok || s.Position() == 0);
      if (ok) {
        TMemoryStream out;
        m.WriteToXMLStream(out, false, 1);
        out.SetPosition(0);
        Check(again.ReadFromXMLStream(out, ""));
      }
      break;
    }
  }
  Check(SameBits(m, ok ? again : before));
  return 0;
}
