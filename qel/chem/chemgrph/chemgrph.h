// TChemGraph: a control that owns one connection table (TCTab) and draws it
// as a two-dimensional structure diagram -- bonds as single, double, triple
// or dashed lines, element symbols with implicit hydrogens and charges -- in
// one of four display modes inside an optional 3-D-looking frame. It maps
// mouse positions back to the nearest atom, finds the ring or the unbranched
// chain nearest to a point, and improves the atom layout by a randomised
// search.
//
// Drawing uses only canvas operations, so the same routines draw on the
// control, on a bitmap or on a printer canvas. Structure coordinates are
// mapped to pixels by x' = round(x * scale + xoff) and, because y grows
// upwards in structure files and downwards on a screen, y' = round(yoff -
// y * scale) (the draw-as-is mode takes the coordinates as screen pixels and
// does not flip). Rounding is half to even. Every DrawMolRaw stores its
// transform, and the mouse mapping inverts the stored one exactly, so a
// picture drawn into a box of another canvas (ShowMoleculeInABox) keeps the
// mapping right for that box.
//
// Controls of 16 pixels or less in width or height have no room for a
// structure: Paint then draws only the background and frame. Nothing
// raises; invalid atom numbers are ignored or give 0.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <qel/base/qelbase/types.h>
#include <qel/chem/cstruct/ctab.h>
#include <qel/platform/controls/controls.h>

namespace QEL_ChemGrph {

using QEL_qelbase::TColorScheme;
using QEL_qelbase::TFrameStyle;

enum TCGDispMode : uint8_t { dmSkeleton, dmHeteroOnly, dmAllAtoms, dmNumbers };
enum TDirection : uint8_t { diLeft, diTop, diRight, diBottom };

using TMoveOverStructEvent = std::function<void(QEL_platform::TObject* Sender, int32_t ClosestAtom, double Dist,
                                                QEL_platform::TShiftState Shift, double rMousePosX,
                                                double rMousePosY)>;

// The label of an atom: element symbol and a suffix of hydrogens and charge
// chosen from 10 * charge + sum of bond types (aromatic counts 4) for N, P,
// O and S; other elements get only a "+" or "-" for charges of +-1. An atom
// whose mass number differs from the element's nominal one (an isotope
// label) has the mass number in front: "2H", "13C", "18OH", "15NH4+".
std::string ElemLabel(const QEL_cstruct::TCTab& Tab, int32_t a);

// Measures of a 2-D layout, to judge OptimizeMolShape and the layouts read
// from files: the number of pairs of bonds that cross in the x-y plane
// (bonds sharing an atom, and bonds that only touch, do not count), and the
// spread of the bond lengths in the x-y plane as standard deviation over
// mean (0 without bonds or when all bonds have length 0). Both are
// quadratic or linear in the bonds: cheap for tables of 63 atoms.
int32_t CountBondCrossings(const QEL_cstruct::TCTab& Tab);
double BondLengthSpread(const QEL_cstruct::TCTab& Tab);

class TChemGraph : public QEL_platform::TGraphicControl {
 public:
  // 300 x 200 pixels, empty structure, raised frame, skeleton mode.
  explicit TChemGraph(QEL_platform::TComponent* AOwner = nullptr);
  ~TChemGraph() override;

  // The structure; its OnChange repaints the control.
  QEL_cstruct::TCTab& Structure() { return *structure_; }
  const QEL_cstruct::TCTab& Structure() const { return *structure_; }

  // ------------------------------------------------------------ properties
  // Each setter does nothing for an unchanged value, else stores it and
  // repaints.
  QEL_platform::TColor ColorBkg() const { return color_bkg_; }
  void SetColorBakG(QEL_platform::TColor Value);
  QEL_platform::TColor ColorStructure() const { return color_structure_; }
  void SetMolColor(QEL_platform::TColor Value);
  TColorScheme ColorScheme() const { return color_scheme_; }
  // Also sets the frame's shadow and highlight colours (grey and white, or
  // the system button-shadow and button-highlight colours).
  void SetColorScheme(TColorScheme Value);
  TFrameStyle FrameStyle() const { return frame_style_; }
  void SetFrameStyle(TFrameStyle Value);
  int32_t MaxBondLeng() const { return max_bond_leng_; }
  void SetMaxbondleng(int32_t Value);
  TCGDispMode DisplayMode() const { return display_mode_; }
  void SetDispMode(TCGDispMode Value);

  // While set, Paint does nothing; clearing it repaints.
  bool SuppressPaint() const { return suppress_paint_; }
  void SetSuppressPaint(bool Value);
  // Draws the coordinates as pixels, unscaled and unflipped.
  bool DrawAsIs() const { return draw_as_is_; }
  void SetDrawAsIs(bool Value);
  // One side of the clip boundary used by drawing with the clip flag (no
  // repaint).
  void SetClipBoundary(TDirection Side, int32_t Value) { clip_[Side] = Value; }
  int32_t GetClipBoundary(TDirection Side) const { return clip_[Side]; }

  // The atom's own colour (bits 0..25 of its display word; setting it makes
  // the atom use it) and its visibility attribute (1 bold, 2 inverse, 4
  // italic). Values above 7 are refused: they would reach the bit that
  // selects the structure colour. Atoms outside 1..n are ignored / give 0.
  void SetAtColor(int32_t a, QEL_platform::TColor Colour);
  QEL_platform::TColor GetAtColor(int32_t a) const;
  void SetVisAttrib(int32_t a, uint8_t Value);
  uint8_t GetVisAttrib(int32_t a) const;

  // ------------------------------------------------------------ drawing
  // Draws the whole structure with the given transform (y flipped unless
  // FlipY is false) and stores the transform for the mouse mapping. With
  // Clip, bond ends keep 4 pixels inside the clip boundary and labels are
  // drawn only 40 pixels inside it.
  void DrawMolRaw(TCGDispMode Mode, double Scale, double XOff, double YOff, bool Clip,
                  QEL_platform::TCanvas& Canvas, bool FlipY = true);
  // The bonds of one atom; with OnceOnly a bond is drawn only from its
  // lower-numbered end. A bond end makes room only for a label the mode
  // draws: in skeleton mode that is a charged or lone atom's, so the end at
  // an uncharged heteroatom beside a charged atom reaches its position.
  void DrawConnections(int32_t a, bool OnceOnly, TCGDispMode Mode, double Scale, double XOff, double YOff,
                       bool Clip, QEL_platform::TCanvas& Canvas, bool FlipY = true);
  // The label of one atom, centred on its position.
  void DispElemSymb(int32_t a, TCGDispMode Mode, double Scale, double XOff, double YOff, bool Clip,
                    QEL_platform::TCanvas& Canvas, bool FlipY = true);
  // The atom label (see ElemLabel) and its length.
  int32_t ConstructElemSymb(int32_t a, std::string& Text) const;
  // Draws the structure fitted into Left..Right x Top..Bottom of any canvas
  // (no margin, bonds at most LargestBond pixels, font "Courier New" of
  // 8..20 points); the control's mouse mapping then refers to that box.
  // Boxes of 16 pixels or less in either direction draw nothing.
  void ShowMoleculeInABox(QEL_platform::TCanvas& Canvas, TCGDispMode Mode, int32_t Left, int32_t Top,
                          int32_t Right, int32_t Bottom, int32_t LargestBond);

  // The stored transform: pixel = (x * Scale + XOff, YOff - y * Scale) when
  // flipped.
  double TransformScale() const { return scale_; }
  double TransformXOff() const { return xoff_; }
  double TransformYOff() const { return yoff_; }
  bool TransformFlipped() const { return flip_; }
  // Structure coordinates of a pixel position by the stored transform.
  void PixelToStructure(double px, double py, double& x, double& y) const;

  // ------------------------------------------------------------ geometry
  // The ring nearest to (x, y) in structure coordinates: among the smallest
  // rings through the six nearest atoms, the first one with the smallest
  // sum of |dx| + |dy| over its atoms. Ring[0] = 0 when there is none.
  void FindRingNextToCursor(float x, float y, QEL_cstruct::RingType& Ring) const;
  // The unbranched chain through the atom with at most two bonds nearest to
  // (x, y), walked both ways up to atoms with one or more than two bonds,
  // running from left to right; Chain[0] and the result are its length. On
  // a ring of two-bonded atoms the walk stops when it gets back to the
  // start atom, so the chain is the ring.
  int32_t FindChainNexttoCursor(float x, float y, QEL_cstruct::AtListType& Chain) const;
  // Randomised improvement of the x-y layout towards bond length L:
  // maximises the spread of unbonded pairs less the squared deviations of
  // bond lengths from L and of 1-3 distances from 1.732 L. 100 n trials of
  // shifting one or two random atoms by up to L times a step factor that
  // falls from 1.09 to 0.1 and then stays there (it would otherwise grow
  // again for long runs). Uses the platform's random generator. The trials
  // work on a copy; the table receives the best layout at the end, drawn
  // with one repaint.
  void OptimizeMolShape(int32_t L);
  // The step factor of trial i (1-based): (110 - i) / 100, but not below
  // 0.1.
  static double LayoutStepFactor(int32_t i);
  // The score OptimizeMolShape maximises.
  double LayoutScore(int32_t L) const;

  // ------------------------------------------------------------ events
  void StructureHasChanged(QEL_platform::TObject* Sender);
  void MoveOverStruct(int32_t ClosestAtom, double Dist, QEL_platform::TShiftState Shift, double rMousePosX,
                      double rMousePosY);
  TMoveOverStructEvent OnMoveOverStruct;

  void MouseMove(QEL_platform::TShiftState Shift, int32_t X, int32_t Y) override;

 protected:
  void Paint() override;

 private:
  void Redraw();
  void DrawFrameOn(QEL_platform::TCanvas& C, int32_t W, int32_t H);
  // Scale and font size fitting the structure into W x H pixels less the
  // margin, with bonds of at most Limit pixels, and the centre of its
  // extents; false for 16 pixels or less.
  bool Fit(int32_t W, int32_t H, int32_t Margin, int32_t Limit, double& Scale, double& FontSize, double& CX,
           double& CY) const;

  // Width and height of a label text in the canvas font: text metrics cost
  // as much as drawing the glyphs, and the same few labels recur.
  QEL_platform::TPoint LabelExtent(QEL_platform::TCanvas& Canvas, const std::string& Text);

  QEL_cstruct::TCTab* structure_;
  std::map<std::string, QEL_platform::TPoint> extents_;
  QEL_platform::TColor color_bkg_ = QEL_platform::clBtnFace;
  QEL_platform::TColor color_structure_ = QEL_platform::clMaroon;
  QEL_platform::TColor color_shadow_ = 0x808080, color_highlight_ = 0xFFFFFF, color_dark_ = 0;
  TColorScheme color_scheme_ = QEL_qelbase::csBWG;
  TFrameStyle frame_style_ = QEL_qelbase::fsRaised;
  int32_t max_bond_leng_ = 30;
  TCGDispMode display_mode_ = dmSkeleton;
  bool suppress_paint_ = true;
  bool draw_as_is_ = false;
  std::array<int32_t, 4> clip_{0, 0, 800, 600};
  double scale_ = 1, xoff_ = 0, yoff_ = 0;
  bool flip_ = true;
};

}  // namespace QEL_ChemGrph
