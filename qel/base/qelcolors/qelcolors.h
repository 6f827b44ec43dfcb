// Colour arithmetic: RGB against the HSI (hexcone), CMY and CMYK models,
// grey values, interpolation, distance, random colours, the colour of a
// light wavelength, predefined colour tables, and TColorArray, a colour
// scale addressed by index.
//
// Colours are the platform's 32-bit values with red in the lowest byte
// (0x00BBGGRR); every function here treats them as plain RGB and returns
// values within 0 .. 0xFFFFFF. Channels are integers 0..255; H is in degrees
// 0 <= H < 360 (-1 for grey, which has no hue), S, I and the CMY(K) parts in
// 0..1. Roundings to integers are to nearest with halves to even. The
// conversions clamp their inputs and never fail.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <qel/base/qelbase/loaderror.h>
#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/graphics/graphics.h>

namespace QEL_qelcolors {

using QEL_platform::TColor;

// HSI by the hexcone model: I = max/255, S = (max - min)/max, H from the
// dominant channel (ties go to red, then green).
void RGBtoHSI(int32_t R, int32_t G, int32_t B, double& H, double& S, double& I);
// The inverse; H outside [0, 360) is taken as 0, S and I are clamped to 0..1.
void HSItoRGB(double H, double S, double I, int32_t& R, int32_t& G, int32_t& B);
void RGBtoCMY(uint8_t R, uint8_t G, uint8_t B, double& C, double& M, double& Y);
void CMYtoRGB(double C, double M, double Y, uint8_t& R, uint8_t& G, uint8_t& B);
// K = the smallest of C, M, Y, which is then taken off each.
void CMYtoCMYK(double& C, double& M, double& Y, double& K);
void CMYKtoCMY(double& C, double& M, double& Y, double K);

// round(0.3 R + 0.59 G + 0.11 B), weights in extended precision.
int32_t RGBtoGray(int32_t R, int32_t G, int32_t B);
TColor RGBtoGrayColor(int32_t R, int32_t G, int32_t B);
TColor ColorToGrayColor(TColor Color);

// Channel-wise trunc((c2 - c1) * Frac + c1), Frac clamped to 0..1.
TColor InterpolateColor(TColor Color1, TColor Color2, double Frac);
// Color1 -> Color2 over Frac 0..0.5, Color2 -> Color3 over 0.5..1.
TColor Interpolate3Colors(TColor Color1, TColor Color2, TColor Color3, double Frac);
TColor MeanColor(TColor Color1, TColor Color2);
// Euclidean RGB distance scaled so that black to white is 1.
double RGBColorDistance(TColor Color1, TColor Color2);
// Red and blue exchanged.
TColor ReverseRGBColor(TColor Color);
// The complement with red and blue exchanged.
TColor InvertColor(TColor Color);
// From the platform's uniform generator: every channel 0..255, or blue, then
// green, then red drawn from their Low..High ranges.
TColor RandomColor();
TColor RandomColor(uint8_t RLow, uint8_t RHigh, uint8_t GLow, uint8_t GHigh, uint8_t BLow, uint8_t BHigh);
// The colour of light of the given wavelength (nm): linear ramps between
// 380 and 780 nm, an intensity fall-off below 420 and above 700 nm, then
// each channel round(255 * (F * value)^Gamma), clamped to 0..255 so that no
// gamma (negative ones included) spills into another channel. Black outside
// the visible range.
TColor WavelengthToColor(int32_t Wavelength, double Gamma);

// Predefined tables (values 0xBBGGRR).
extern const std::array<TColor, 11> ColorArray_Geo1;
extern const std::array<TColor, 11> ColorArray_Geo2;
extern const std::array<TColor, 11> ColorArray_Rainbow;
extern const std::array<TColor, 7> ColorArray_Circle;
extern const std::array<TColor, 16> ColorArray_Contrast;
// The named colours of the graphics layer: 16 basic, 4 further, 27 symbolic.
extern const std::array<TColor, 47> PredefinedColors;

// A colour scale of Size colours (indexed 1..Size), 1000 by default, filled
// with the rainbow table when created. OnChange fires after every change of
// colours or size, except by Assign.
class TColorArray : public QEL_platform::TComponent {
 public:
  explicit TColorArray(QEL_platform::TComponent* AOwner = nullptr);

  int32_t Size() const { return static_cast<int32_t>(colors_.size()); }
  // Resizes when the value is above 0 and differs.
  void SetSize(int32_t Value);
  // Index below 1 gives colour 1, above Size colour Size; 0 when empty.
  TColor GetColorElem(int32_t Index) const;
  // Indices outside 1..Size are ignored.
  void SetColorElem(int32_t Index, TColor Value);
  QEL_platform::TNotifyEvent OnChange;

  // True without change for the current size, false below 1; otherwise
  // colours kept, new ones black.
  [[nodiscard]] bool Resize(int32_t NewSize);
  // Fills the scale from the table Colors (entries 0..n), in NumSteps
  // constant steps (NumSteps <= 0: continuous). One colour fills the whole
  // scale with it; an empty table changes nothing.
  void FillByInterpolation(int32_t NumSteps, std::span<const TColor> Colors);
  // The first index nearest to Color; Distance receives its distance.
  int32_t ColorToIndex(TColor Color, double& Distance) const;
  // Colours First..Last of Source (clamped, ordered) to DestIndex on.
  void CopyFrom(const TColorArray* Source, int32_t First, int32_t Last, int32_t DestIndex);

  // The colour file: a line "First Last", then one line of eight upper-case
  // hexadecimal digits per colour, CR LF line ends. Both report failure
  // (a file that cannot be created or written; a missing, malformed or
  // truncated file) by false, and a failed load leaves the array unchanged;
  // Error, when given, receives the line and the cause (see loaderror.h).
  // The ...OrThrow form raises EQELColArrayError "FILE:LINE: reason".
  [[nodiscard]] bool LoadFromFile(const std::string& FileName, bool AdjustSize,
                                  QEL_qelbase::TLoadError* Error = nullptr);
  void LoadFromFileOrThrow(const std::string& FileName, bool AdjustSize);
  [[nodiscard]] bool StoreOnFile(int32_t First, int32_t Last, const std::string& FileName) const;
  bool IsEqual(const TColorArray* Other) const;

  void Assign(const QEL_platform::TPersistent* Source) override;

 protected:
  void AssignTo(QEL_platform::TPersistent* Dest) const override;
  void Changed();

 private:
  std::vector<TColor> colors_;
};

}  // namespace QEL_qelcolors
