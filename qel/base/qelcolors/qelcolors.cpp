/*
 * Colour arithmetic on packed TColor values, plus a resizable palette component. Free functions
 * convert between RGB and HSI and between CMY and CMYK, compute grays, distances and
 * interpolations, and produce random and spectral colours. TColorArray keeps a 1-based list of
 * colours, 1000 by default and filled with the ColorArray_Rainbow gradient. FillByInterpolation
 * spreads key colours across the list, ColorToIndex finds the nearest entry by RGB distance, and
 * StoreOnFile and LoadFromFile exchange the list as a text file of hexadecimal lines. Methods that
 * change the colours call Changed(), which fires OnChange; Assign copies without calling it.
 */
#include <qel/base/qelcolors/qelcolors.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <new>

#include <qel/base/streams/streams_scan.h>
#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/system/system.h>

namespace QEL_qelcolors {

using QEL_platform::GetBValue;
using QEL_platform::GetGValue;
using QEL_platform::GetRValue;
using QEL_platform::RGB;
using QEL_platform::Round;
using QEL_platform::Trunc;

const std::array<TColor, 11> ColorArray_Geo1 = {0xDED2BD, 0x639F63, 0x89BA88, 0xA7CFAD, 0xC5E5D2, 0xCBF1F5,
                                                0x96CEEA, 0x6CAED8, 0x3586BD, 0x426594, 0xF0FAFC};
const std::array<TColor, 11> ColorArray_Geo2 = {0xDFAE7F, 0xDEB68C, 0xE3BE9B, 0xE2C9AD, 0xDCCCBB, 0x90BBAC,
                                                0x99C9C6, 0xA4D7DA, 0xA1C8DA, 0x9AB6C5, 0x96ACC8};
const std::array<TColor, 11> ColorArray_Rainbow = {0x400020, 0x800060, 0xEF1200, 0xF56E00, 0xFFF400, 0x00FF18,
                                                   0x00F6FF, 0x00C1FF, 0x0013FF, 0x00008D, 0x000040};
// The first and last entries are equal, so a gradient over this table begins and ends on the same
// colour.
const std::array<TColor, 7> ColorArray_Circle = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                                 0xFF0000, 0xFF00FF, 0x0000FF};
const std::array<TColor, 16> ColorArray_Contrast = {0x000000, 0xFF0000, 0x008000, 0x0000FF, 0x0080FF, 0x808080,
                                                    0x404080, 0xFF00FF, 0x800000, 0x00FF00, 0xC5CD18, 0x808000,
                                                    0xFF0080, 0x41E1EE, 0x800080, 0x8000FF};
const std::array<TColor, 47> PredefinedColors = {
    0x000000,   0x000080,   0x008000,   0x008080,   0x800000,   0x800080,   0x808000,   0x808080,
    0xC0C0C0,   0x0000FF,   0x00FF00,   0x00FFFF,   0xFF0000,   0xFF00FF,   0xFFFF00,   0xFFFFFF,
    0xC0DCC0,   0xF0CAA6,   0xF0FBFF,   0xA4A0A0,   0xFF00000A, 0xFF000002, 0xFF00000C, 0xFF000001,
    0xFF00000F, 0xFF000014, 0xFF000010, 0xFF000012, 0xFF000009, 0x20000000, 0xFF000011, 0xFF00000D,
    0xFF00000E, 0xFF00000B, 0xFF000003, 0xFF000013, 0xFF000018, 0xFF000017, 0xFF000004, 0xFF000007,
    0x1FFFFFFF, 0xFF000000, 0xFF000015, 0xFF000016, 0xFF000005, 0xFF000006, 0xFF000008};

namespace {

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

int32_t RoundChannel(long double v) {
  int64_t r = Round(v);
  return static_cast<int32_t>(std::clamp<int64_t>(r, 0, 255));
}

}  // namespace

void RGBtoHSI(int32_t R, int32_t G, int32_t B, double& H, double& S, double& I) {
  int dominant = 0;  // 0 red, 1 green, 2 blue
  int32_t mx = R;
  if (R < G) dominant = 1, mx = G;
  if (mx < B) dominant = 2, mx = B;
  int32_t mn = std::min({R, G, B});
  I = mx / 255.0;
  if (mx == 0) {
    S = 0;
    H = 0;
    return;
  }
  S = double(mx - mn) / mx;
  // A gray has no hue; -1 marks it. HSItoRGB replaces any hue outside 0..360 by 0, and with S = 0
  // the hue is unused anyway.
  if (S == 0) {
    H = -1;
    return;
  }
  double d = mx - mn;
  switch (dominant) {
    case 0: H = (G - B) / d; break;
    case 1: H = (B - R) / d + 2; break;
    default: H = (R - G) / d + 4;
  }
  H *= 60;
  // Red-dominant colours with B > G give a negative sector value; for example, R=255, G=0, B=128
  // gives about −30.1, which becomes 329.9.
  if (H < 0) H += 360;
}

void HSItoRGB(double H, double S, double I, int32_t& R, int32_t& G, int32_t& B) {
  // The negated test also catches NaN and the −1 produced for grays.
  if (!(H >= 0 && H < 360)) H = 0;
  S = Clamp01(S);
  I = Clamp01(I);
  double V = I * 255;
  if (S == 0) {
    R = G = B = RoundChannel(V);
    return;
  }
  double h = H / 60;
  // H is at least 0 here, so the truncating cast acts as floor and k runs from 0 to 5. The default
  // case handles 5. Continuing the example of H ≈ 30.1, S=1, I=1: k=0 and f≈0.502, so T=255·f≈128,
  // and the result 255,128,0 is the original colour.
  int k = static_cast<int>(h);
  double f = h - k;
  double P = I * (1 - S) * 255, Q = I * (1 - f * S) * 255, T = I * (1 - (1 - f) * S) * 255;
  double r, g, b;
  switch (k) {
    case 0: r = V, g = T, b = P; break;
    case 1: r = Q, g = V, b = P; break;
    case 2: r = P, g = V, b = T; break;
    case 3: r = P, g = Q, b = V; break;
    case 4: r = T, g = P, b = V; break;
    default: r = V, g = P, b = Q;
  }
  R = RoundChannel(r);
  G = RoundChannel(g);
  B = RoundChannel(b);
}

// Each of C, M and Y is 1 − channel/255, so a full channel gives 0 and the results lie in 0..1.
void RGBtoCMY(uint8_t R, uint8_t G, uint8_t B, double& C, double& M, double& Y) {
  C = 1 - R / 255.0;
  M = 1 - G / 255.0;
  Y = 1 - B / 255.0;
}

// Each input is clamped to 0..1 before it is inverted and rounded, so no channel leaves 0..255.
void CMYtoRGB(double C, double M, double Y, uint8_t& R, uint8_t& G, uint8_t& B) {
  R = static_cast<uint8_t>(RoundChannel((1 - Clamp01(C)) * 255));
  G = static_cast<uint8_t>(RoundChannel((1 - Clamp01(M)) * 255));
  B = static_cast<uint8_t>(RoundChannel((1 - Clamp01(Y)) * 255));
}

// K is the smallest of the three, so after the subtraction at least one of C, M and Y is 0. For
// example, 0.8, 0.5, 0.2 becomes K=0.2 with 0.6, 0.3, 0.
void CMYtoCMYK(double& C, double& M, double& Y, double& K) {
  C = Clamp01(C);
  M = Clamp01(M);
  Y = Clamp01(Y);
  K = std::min({C, M, Y});
  C -= K;
  M -= K;
  Y -= K;
}

// The clamp keeps each sum in 0..1 even when C + K exceeds 1.
void CMYKtoCMY(double& C, double& M, double& Y, double K) {
  C = Clamp01(C + K);
  M = Clamp01(M + K);
  Y = Clamp01(Y + K);
}

// The weights sum to 1, so inputs in 0..255 give a result in 0..255; for example, 10, 20, 30 gives
// 18.1, which rounds to 18. Nothing here clamps, so out-of-range inputs pass straight through.
int32_t RGBtoGray(int32_t R, int32_t G, int32_t B) {
  return static_cast<int32_t>(Round(0.3L * R + 0.59L * G + 0.11L * B));
}

// The clamp is done here because RGBtoGray does not clamp.
TColor RGBtoGrayColor(int32_t R, int32_t G, int32_t B) {
  uint32_t g = static_cast<uint32_t>(std::clamp(RGBtoGray(R, G, B), 0, 255));
  return RGB(g, g, g);
}

TColor ColorToGrayColor(TColor Color) {
  return RGBtoGrayColor(GetRValue(Color), GetGValue(Color), GetBValue(Color));
}

TColor InterpolateColor(TColor Color1, TColor Color2, double Frac) {
  Frac = Clamp01(Frac);
  auto mix = [Frac](int32_t a, int32_t b) {
    return static_cast<uint32_t>(std::clamp<int64_t>(Trunc((b - a) * static_cast<long double>(Frac) + a), 0, 255));
  };
  return RGB(mix(GetRValue(Color1), GetRValue(Color2)), mix(GetGValue(Color1), GetGValue(Color2)),
             mix(GetBValue(Color1), GetBValue(Color2)));
}

// Frac 0..0.5 runs from Color1 to Color2, and 0.5..1 from Color2 to Color3. At exactly 0.5 the
// first branch returns Color2. For example, 0.75 becomes InterpolateColor(Color2, Color3, 0.5).
TColor Interpolate3Colors(TColor Color1, TColor Color2, TColor Color3, double Frac) {
  Frac = Clamp01(Frac);
  if (Frac <= 0.5) return InterpolateColor(Color1, Color2, 2 * Frac);
  return InterpolateColor(Color2, Color3, 2 * (Frac - 0.5));
}

// Truncates halves the same way InterpolateColor does.
TColor MeanColor(TColor Color1, TColor Color2) { return InterpolateColor(Color1, Color2, 0.5); }

// 195075 is 3·255², so identical colours give 0 and black against white gives 1.
double RGBColorDistance(TColor Color1, TColor Color2) {
  double dr = double(GetRValue(Color1)) - GetRValue(Color2), dg = double(GetGValue(Color1)) - GetGValue(Color2),
         db = double(GetBValue(Color1)) - GetBValue(Color2);
  return std::sqrt((dr * dr + dg * dg + db * db) / 195075.0);
}

// Swaps the first and third channels and keeps the middle one.
TColor ReverseRGBColor(TColor Color) { return RGB(GetBValue(Color), GetGValue(Color), GetRValue(Color)); }

TColor InvertColor(TColor Color) {
  return RGB(255 - GetBValue(Color), 255 - GetGValue(Color), 255 - GetRValue(Color));
}

TColor RandomColor() {
  uint32_t r = static_cast<uint32_t>(QEL_platform::Random(256));
  uint32_t g = static_cast<uint32_t>(QEL_platform::Random(256));
  uint32_t b = static_cast<uint32_t>(QEL_platform::Random(256));
  return RGB(r, g, b);
}

// Draws blue first, then green, then red, so reordering the calls changes the colours that a given
// generator state produces. The % 256 keeps each sum within a byte.
TColor RandomColor(uint8_t RLow, uint8_t RHigh, uint8_t GLow, uint8_t GHigh, uint8_t BLow, uint8_t BHigh) {
  uint32_t b = static_cast<uint32_t>(BLow + QEL_platform::Random(BHigh - BLow + 1)) % 256;
  uint32_t g = static_cast<uint32_t>(GLow + QEL_platform::Random(GHigh - GLow + 1)) % 256;
  uint32_t r = static_cast<uint32_t>(RLow + QEL_platform::Random(RHigh - RLow + 1)) % 256;
  return RGB(r, g, b);
}

// Piecewise linear channel ramps cover 380..780; outside that range every channel stays 0. For
// example, 560 with Gamma 1 gives r=(560−510)/70≈0.714, which becomes 182, and g=1, which becomes
// 255.
TColor WavelengthToColor(int32_t Wavelength, double Gamma) {
  double l = Wavelength, r = 0, g = 0, b = 0;
  if (l >= 380 && l < 440) r = (440 - l) / 60, b = 1;
  else if (l >= 440 && l < 490) g = (l - 440) / 50, b = 1;
  else if (l >= 490 && l < 510) g = 1, b = (510 - l) / 20;
  else if (l >= 510 && l < 580) r = (l - 510) / 70, g = 1;
  else if (l >= 580 && l < 645) r = 1, g = (645 - l) / 65;
  else if (l >= 645 && l < 780) r = 1;
  double f;
  // f dims the ends of the range, over 700..780 and 380..420. Beyond either end f goes negative
  // and is clamped to 0 below, which makes the result black.
  if (l > 700) f = 0.3 + 0.7 * (780 - l) / 80;
  else if (l >= 420) f = 1;
  else f = 0.3 + 0.7 * (l - 380) / 40;
  if (f < 0) f = 0;
  auto channel = [&](double v) -> uint32_t {
    if (f == 0 || v == 0) return 0;
    // Computes (f·v)^Gamma as exp(Gamma·log(f·v)). f·v is positive here because zero inputs have
    // already returned 0.
    long double x = std::exp(static_cast<long double>(Gamma) * std::log(static_cast<long double>(f * v)));
    x *= 255;
    if (!(x < 255)) return 255;  // also catches infinities of large negative gammas
    return static_cast<uint32_t>(Round(x));
  };
  return RGB(channel(r), channel(g), channel(b));
}

// ---------------------------------------------------------------------------

TColorArray::TColorArray(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  // A failed allocation becomes EQELColArrayError carrying the component's name. The default of
  // 1000 entries is then filled continuously from ColorArray_Rainbow (NumSteps 0).
  try {
    colors_.assign(1000, 0);
  } catch (const std::bad_alloc&) {
    throw QEL_qelbase::EQELColArrayError(QEL_qelbase::ComponentMessage(this, "not enough memory on heap"));
  }
  FillByInterpolation(0, ColorArray_Rainbow);
}

void TColorArray::Changed() {
  if (OnChange) OnChange(this);
}

void TColorArray::SetSize(int32_t Value) {
  (void)Resize(Value);  // the property setter ignores a size below 1
}

// Out-of-range indexes are clamped instead of rejected: index 0 reads colour 1, and 5000 on a
// 1000-entry array reads colour 1000.
TColor TColorArray::GetColorElem(int32_t Index) const {
  if (colors_.empty()) return 0;
  Index = std::clamp(Index, 1, Size());
  return colors_[static_cast<size_t>(Index - 1)];
}

// Out-of-range writes are ignored without calling Changed, unlike reads, which clamp.
void TColorArray::SetColorElem(int32_t Index, TColor Value) {
  if (Index < 1 || Index > Size()) return;
  colors_[static_cast<size_t>(Index - 1)] = Value;
  Changed();
}

// An unchanged size answers true without calling Changed. Growing adds zero colours; shrinking
// drops the tail.
bool TColorArray::Resize(int32_t NewSize) {
  if (NewSize == Size()) return true;
  if (NewSize < 1) return false;
  try {
    colors_.resize(static_cast<size_t>(NewSize), 0);
  } catch (const std::bad_alloc&) {
    throw QEL_qelbase::EQELColArrayError(QEL_qelbase::ComponentMessage(this, "not enough memory"));
  }
  Changed();
  return true;
}

// Position i maps to x = n·c/size along n segments between the key colours; k is the segment and
// frac the fraction inside it. For example, with size 1000, 11 colours and NumSteps 0, i=150 gives
// k=1 and frac=0.5, halfway between Colors[1] and Colors[2]. i=1000 gives k=9 and frac=1, which is
// Colors[10].
void TColorArray::FillByInterpolation(int32_t NumSteps, std::span<const TColor> Colors) {
  if (Colors.empty() || colors_.empty()) return;
  const int64_t n = static_cast<int64_t>(Colors.size()) - 1;
  const int64_t size = Size();
  for (int64_t i = 1; i <= size; ++i) {
    if (n == 0) {
      // A single key colour fills every entry. The mask drops its high byte, matching the RGB()
      // results of the other path.
      colors_[static_cast<size_t>(i - 1)] = Colors[0] & 0xFFFFFF;
      continue;
    }
    int64_t c = i;
    if (NumSteps > 0) {
      // NumSteps quantises c into flat bands. With size 1000 and NumSteps 4, both i=150 and i=300
      // give steps=1 and c=250, so they get the same colour.
      int64_t steps = Round(static_cast<long double>(static_cast<double>(i) / size * NumSteps));
      c = Round(static_cast<long double>(static_cast<double>(steps) * size / NumSteps));
    }
    // Truncation toward zero; the clamp keeps k and k + 1 inside the table
    // even where c = 0 would give k = -1 for long tables.
    int64_t k = std::clamp<int64_t>(Trunc(static_cast<long double>(static_cast<double>(n) * (c - 1) / size)), 0, n - 1);
    double frac = static_cast<double>(n) * c / size - k;
    colors_[static_cast<size_t>(i - 1)] = InterpolateColor(Colors[k], Colors[k + 1], frac);
  }
  Changed();
}

// A linear scan. The strict < keeps the first of several equally near entries. Distance starts at
// its maximum of 1, so if no entry is nearer, the answer is index 1.
int32_t TColorArray::ColorToIndex(TColor Color, double& Distance) const {
  Distance = 1.0;
  int32_t best = 1;
  for (int32_t i = 1; i <= Size(); ++i) {
    double d = RGBColorDistance(Color, colors_[static_cast<size_t>(i - 1)]);
    if (d < Distance) {
      Distance = d;
      best = i;
    }
  }
  return best;
}

// The range is clamped to the source and reordered if reversed. Destinations outside 1..Size are
// skipped. For example, 5..3 is copied as 3..5, and with DestIndex 999 on 1000 entries, colour 5
// would land at 1001 and is dropped.
void TColorArray::CopyFrom(const TColorArray* Source, int32_t First, int32_t Last, int32_t DestIndex) {
  if (!Source || Source->Size() < 1) return;
  // A copy of the source first: the source may be this array.
  std::vector<TColor> src = Source->colors_;
  First = std::clamp(First, 1, Source->Size());
  Last = std::clamp(Last, 1, Source->Size());
  if (Last < First) std::swap(First, Last);
  for (int64_t k = First; k <= Last; ++k) {
    int64_t d = int64_t(DestIndex) + k - First;
    if (d >= 1 && d <= Size()) colors_[static_cast<size_t>(d - 1)] = src[static_cast<size_t>(k - 1)];
  }
  Changed();
}

// Writes a "First Last" header, then one colour per line, with CR LF line ends. The range is first
// clamped to the array. Platform write errors become a false answer.
bool TColorArray::StoreOnFile(int32_t First, int32_t Last, const std::string& FileName) const {
  if (Last < First) std::swap(First, Last);
  First = std::max(First, 1);
  Last = std::min(Last, Size());
  std::string text = std::to_string(First) + " " + std::to_string(Last) + "\r\n";
  char hex[16];
  for (int32_t i = First; i <= Last; ++i) {
    // %08X writes all 32 bits, so a high byte in a stored colour is written out as well.
    std::snprintf(hex, sizeof hex, "%08X\r\n", static_cast<unsigned>(colors_[static_cast<size_t>(i - 1)]));
    text += hex;
  }
  try {
    QEL_platform::WriteFileAtomically(FileName, text);
  } catch (const QEL_platform::Exception&) {
    return false;
  }
  return true;
}

// Reads the whole file and splits it into lines. It then parses the header and every colour line
// before touching the array, so any failure leaves the array unchanged.
bool TColorArray::LoadFromFile(const std::string& FileName, bool AdjustSize, QEL_qelbase::TLoadError* Error) {
  auto fail = [&](int64_t Line, const std::string& Reason) {
    return QEL_qelbase::LoadFailed(Error, FileName, Line, -1, Reason);
  };
  std::string data;
  try {
    QEL_platform::TFileStream f(FileName, QEL_platform::fmOpenRead);
    data.resize(static_cast<size_t>(f.Size()));
    if (!data.empty()) f.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
  } catch (const QEL_platform::Exception& e) {
    return fail(-1, e.Message());
  }
  // Lines end in CR LF, LF or CR.
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < data.size(); ++i) {
    char ch = data[i];
    if (ch == '\r' || ch == '\n') {
      lines.push_back(line);
      line.clear();
      if (ch == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      line += ch;
    }
  }
  // A last line without a terminator still counts; a terminator at the very end adds no empty
  // line.
  if (!line.empty()) lines.push_back(line);
  if (lines.empty()) return fail(1, "the file is empty");

  // Uses the same 1-based position as the scanners. It skips blanks and an optional sign, then
  // checks that a digit follows, so ScanDecimal is only called where a number exists. pos is taken
  // by value, so the check does not advance it.
  auto digits_at = [](const std::string& s, int pos) {
    while (pos <= int(s.size()) && s[static_cast<size_t>(pos - 1)] == ' ') ++pos;
    if (pos <= int(s.size()) && (s[static_cast<size_t>(pos - 1)] == '-' || s[static_cast<size_t>(pos - 1)] == '+')) ++pos;
    return pos <= int(s.size()) && std::isdigit(static_cast<unsigned char>(s[static_cast<size_t>(pos - 1)]));
  };
  int pos = 1;
  if (!digits_at(lines[0], pos)) return fail(1, "the first index is missing");
  int32_t first = QEL_streams::ScanDecimal(lines[0], pos);
  if (!digits_at(lines[0], pos)) return fail(1, "the last index is missing");
  int32_t last = QEL_streams::ScanDecimal(lines[0], pos);
  if (first < 1 || last < first) return fail(1, "the index range is not 1 <= first <= last");
  const int64_t count = int64_t(last) - first + 1;
  if (static_cast<int64_t>(lines.size()) - 1 < count)
    return fail(static_cast<int64_t>(lines.size()) + 1, "the file ends before colour " + std::to_string(last));
  std::vector<TColor> read;
  for (int64_t i = 0; i < count; ++i) {
    const std::string& s = lines[static_cast<size_t>(i + 1)];
    // Line numbers are 1-based and count the header, hence i + 2.
    if (s.empty() || !std::isxdigit(static_cast<unsigned char>(s[0])))
      return fail(i + 2, "a colour must be hexadecimal digits");
    int p = 1;
    read.push_back(static_cast<TColor>(QEL_streams::ScanHex(s, p)));
  }
  if (!AdjustSize && Size() < last)
    return fail(1, "colour " + std::to_string(last) + " is beyond the array of " + std::to_string(Size()));
  // The array is set to exactly last entries, which can also shrink it and drop colours past last.
  if (AdjustSize && last != Size()) {
    try {
      colors_.resize(static_cast<size_t>(last), 0);
    } catch (const std::bad_alloc&) {
      return fail(1, "not enough memory for " + std::to_string(last) + " colours");
    }
  }
  // Entries before first keep their colours.
  std::copy(read.begin(), read.end(), colors_.begin() + (first - 1));
  if (Error != nullptr) Error->Clear();
  Changed();
  return true;
}

// Throws EQELColArrayError with the text of Message().
void TColorArray::LoadFromFileOrThrow(const std::string& FileName, bool AdjustSize) {
  QEL_qelbase::TLoadError error;
  QEL_qelbase::ThrowIfLoadFailed<QEL_qelbase::EQELColArrayError>(LoadFromFile(FileName, AdjustSize, &error), error);
}

// Equal sizes and every colour equal; a null Other gives false.
bool TColorArray::IsEqual(const TColorArray* Other) const { return Other && Other->colors_ == colors_; }

// Copies only the colours, without calling Changed. Sources of other types go to
// TComponent::Assign.
void TColorArray::Assign(const QEL_platform::TPersistent* Source) {
  if (auto* a = dynamic_cast<const TColorArray*>(Source)) {
    colors_ = a->colors_;
    return;
  }
  TComponent::Assign(Source);
}

// Delegates to the destination's Assign, so both directions copy the same way.
void TColorArray::AssignTo(QEL_platform::TPersistent* Dest) const {
  if (auto* a = dynamic_cast<TColorArray*>(Dest)) {
    a->Assign(this);
    return;
  }
  TComponent::AssignTo(Dest);
}

}  // namespace QEL_qelcolors
