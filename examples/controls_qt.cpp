// The platform's visual controls in a real window: a tool panel with two
// speed buttons and a combo box above a sketch pad, all shown by one Qt
// widget. Drag with the left button to draw (or, with the hand button down,
// to move the drawing), turn the wheel to change the pen width, press Delete
// to clear, Ctrl+C to copy the picture to the system clipboard; a timer
// makes the pen marker blink. The map and structure viewers will be hosted
// the same way once those controls exist.
//
//   example_controls_qt [--screenshot FILE.png]
// With --screenshot the window is drawn once (any Qt platform, offscreen
// too: QT_QPA_PLATFORM=offscreen) and saved instead of being shown.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>

#include <qel/platform/controls/clipboard.h>
#include <qel/platform/controls/controls.h>
#include <qel/qt/qthost/controlwidget.h>

using namespace QEL_platform;

namespace {

// Strokes of a pen in a few colours; the drawing can be dragged around.
class TSketchPad : public TCustomControl {
 public:
  explicit TSketchPad(TComponent* Owner) : TCustomControl(Owner), blink_(new TTimer(this)) {
    SetCursor(crCross);
    blink_->SetInterval(500);
    blink_->OnTimer = [this](TObject*) { marker_ = !marker_, Invalidate(); };
  }
  bool Moving = false;
  TColor PenColor = clNavy;
  void Clear() { strokes_.clear(), Invalidate(); }
  void AddStroke(std::vector<TPoint> Points) { strokes_.push_back({PenColor, width_, std::move(Points)}), Invalidate(); }

  void MouseDown(TMouseButton Button, TShiftState, int32_t X, int32_t Y) override {
    if (Button != mbLeft) return;
    last_ = {X, Y};
    if (!Moving) AddStroke({{X, Y}});
  }
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override {
    mouse_ = {X, Y};
    if (Shift & ssLeft) {
      if (Moving) {
        for (auto& s : strokes_)
          for (auto& p : s.points) p.X += X - last_.X, p.Y += Y - last_.Y;
      } else if (!strokes_.empty()) {
        strokes_.back().points.push_back({X, Y});
      }
      last_ = {X, Y};
    }
    Invalidate();
  }
  bool MouseWheel(TShiftState, int32_t Delta, int32_t, int32_t) override {
    width_ = std::clamp(width_ + (Delta > 0 ? 1 : -1), 1, 20);
    Invalidate();
    return true;
  }
  void KeyDown(uint16_t& Key, TShiftState Shift) override {
    if (Key == VK_DELETE) Clear();
    if (Key == 'C' && (Shift & ssCtrl)) Clipboard().Assign(&Surface());
  }

 protected:
  void Paint() override {
    TCanvas& c = Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(Rect(0, 0, Width(), Height()));
    for (const auto& s : strokes_) {
      c.Pen().SetColor(s.color);
      c.Pen().SetWidth(s.width);
      c.MoveTo(s.points.front().X, s.points.front().Y);
      for (const TPoint& p : s.points) c.LineTo(p.X, p.Y);
      c.LineTo(s.points.back().X + 1, s.points.back().Y);
    }
    c.Pen().SetWidth(1);
    c.Pen().SetColor(marker_ ? clRed : clSilver);
    c.Brush().SetStyle(bsClear);
    c.Ellipse(mouse_.X - width_ - 2, mouse_.Y - width_ - 2, mouse_.X + width_ + 3, mouse_.Y + width_ + 3);
    c.Brush().SetStyle(bsSolid);
    c.Font().SetColor(clGray);
    c.Brush().SetColor(clWhite);
    c.TextOut(6, Height() - 18, "pen width " + std::to_string(width_) + "  (wheel; Delete clears, Ctrl+C copies)");
  }

 private:
  struct TStroke {
    TColor color;
    int32_t width;
    std::vector<TPoint> points;
  };
  std::vector<TStroke> strokes_;
  TTimer* blink_;
  TPoint last_, mouse_{-100, -100};
  int32_t width_ = 2;
  bool marker_ = true;
};

// The form: a tool bar panel on top, the pad below.
struct TSketchForm {
  TPanel form;
  TPanel* tools = new TPanel(&form);
  TSpeedButton* pen = new TSpeedButton(&form);
  TSpeedButton* hand = new TSpeedButton(&form);
  TComboBox* colors = new TComboBox(&form);
  TSketchPad* pad = new TSketchPad(&form);

  TSketchForm() {
    form.SetBounds(0, 0, 640, 420);
    tools->SetParent(&form);
    tools->SetAlign(alTop);
    tools->SetHeight(32);
    tools->BevelOuter = bvRaised;
    pad->SetParent(&form);
    pad->SetAlign(alClient);
    for (TSpeedButton* b : {pen, hand}) {
      b->SetParent(tools);
      b->GroupIndex = 1;
      b->Glyph().SetSize(15, 15);
    }
    pen->SetBounds(5, 5, 23, 22);
    hand->SetBounds(30, 5, 23, 22);
    hand->SetCursor(crHandPoint);
    DrawGlyphs();
    pen->SetDown(true);
    pen->OnClick = [this](TObject*) { pad->Moving = false, pad->SetCursor(crCross); };
    hand->OnClick = [this](TObject*) { pad->Moving = true, pad->SetCursor(crSizeAll); };
    colors->SetParent(tools);
    colors->SetBounds(62, 5, 120, 21);
    for (const char* name : {"navy", "maroon", "green"}) colors->Items().Add(name);
    colors->SetItemIndex(0);
    // The combo box has no drop-down of its own yet: a click steps to the next colour.
    colors->OnClick = [this](TObject*) { colors->SelectItem((colors->ItemIndex() + 1) % colors->Items().Count()); };
    colors->OnChange = [this](TObject*) {
      const TColor c[] = {clNavy, clMaroon, clGreen};
      pad->PenColor = c[colors->ItemIndex()];
    };
  }
  void DrawGlyphs() {
    TCanvas& p = pen->Glyph().Canvas();
    p.Brush().SetColor(clBtnFace);
    p.FillRect(Rect(0, 0, 15, 15));
    p.Pen().SetColor(clBlack);
    p.MoveTo(2, 12);
    p.LineTo(12, 2);
    TCanvas& h = hand->Glyph().Canvas();
    h.Brush().SetColor(clBtnFace);
    h.FillRect(Rect(0, 0, 15, 15));
    h.Pen().SetColor(clBlack);
    h.MoveTo(7, 1), h.LineTo(7, 14);
    h.MoveTo(1, 7), h.LineTo(14, 7);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string shot;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) shot = argv[++i];
  QApplication app(argc, argv);
  TSketchForm f;
  QEL_qthost::TControlWidget window(&f.form);
  window.setWindowTitle("qel controls in a Qt window");
  window.resize(640, 420);
  if (!shot.empty()) {
    // A sample drawing, so the picture shows something.
    for (int k = 0; k < 3; ++k) {
      std::vector<TPoint> wave;
      for (int x = 40; x < 600; x += 4) wave.push_back({x, 150 + 40 * k + int(30 * std::sin(x / 40.0 + k))});
      f.pad->PenColor = std::vector<TColor>{clNavy, clMaroon, clGreen}[size_t(k)];
      f.pad->AddStroke(wave);
    }
    Application().PaintInvalid();
    if (!window.grab().save(QString::fromLocal8Bit(shot.c_str()))) {
      std::fprintf(stderr, "cannot write %s\n", shot.c_str());
      return 1;
    }
    return 0;
  }
  window.show();
  return app.exec();
}
