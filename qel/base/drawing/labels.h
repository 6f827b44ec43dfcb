// Settings objects that chart-like components share: a free text label, a
// cross-hair cursor and the date/time labelling of an axis. Each announces
// its changes through OnChange so the owning control can repaint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <qel/base/qelbase/loaderror.h>
#include <qel/base/qelbase/types.h>
#include <qel/base/streams/streams_reader.h>
#include <qel/platform/graphics/graphics.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_qelbase {

using QEL_platform::TAlignment;
using QEL_platform::TColor;
using QEL_platform::TFont;
using QEL_platform::TNotifyEvent;
using QEL_platform::TPenStyle;
using QEL_platform::TPersistent;

// A free text label: position (in the owner's units), layer 1..16, colours,
// shadow, alignment, font and caption (LF separates lines). Every setter
// stores and then fires OnChange, whether the value changed or not; a
// rejected Layer fires nothing. Changing the owned font through Font()
// fires OnChange too.
//
// The label stores itself in the tagged text format:
//   <custtextlbl sig="QELKitset" vers="1.0" id="...">  with the elements
//   posxy, caption, colors, shadowofs, layer, transparent, visible,
//   alignment, attachmode, font, style.
// Positions are written as the shortest exponent text that reads back to the
// same double (values beyond +-1.7E308 read back clamped there, NaN as 0).
// Colours are "$" and six hex digits; a system colour or a marker such as
// clNone keeps all eight, so it reads back as itself. The reader restores
// everything the writer writes; unknown elements are skipped.
class TCustomTextLabel : public TPersistent {
 public:
  TCustomTextLabel();
  ~TCustomTextLabel() override;

  double PosX() const { return pos_x_; }
  void SetPosX(double Value);
  double PosY() const { return pos_y_; }
  void SetPosY(double Value);
  int32_t Layer() const { return layer_; }
  // Stored only for 1..16; other values are ignored without an event.
  void SetLayer(int32_t Value);
  int32_t ShadowDx() const { return shadow_dx_; }
  void SetShadowDx(int32_t Value);
  int32_t ShadowDy() const { return shadow_dy_; }
  void SetShadowDy(int32_t Value);
  TColor ColorShadow() const { return color_shadow_; }
  void SetColorShadow(TColor Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  TVerticalAlignment VertAlignment() const { return vert_alignment_; }
  void SetVertAlignment(TVerticalAlignment Value);
  TTxtLblAttachMode AttachMode() const { return attach_mode_; }
  void SetAttachMode(TTxtLblAttachMode Value);
  TColor ColorBkg() const { return color_bkg_; }
  void SetColorBkg(TColor Value);
  TColor ColorBrd() const { return color_brd_; }
  void SetColorBrd(TColor Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  // The label's own font; SetFont copies the settings of Value into it.
  TFont& Font() { return *font_; }
  const TFont& Font() const { return *font_; }
  void SetFont(const TFont& Value);
  const std::string& Caption() const { return caption_; }
  // Control characters other than LF become blanks.
  void SetCaption(const std::string& Value);
  TTxtLblMode Mode() const { return mode_; }
  void SetMode(TTxtLblMode Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);

  TNotifyEvent OnChange;

  // Copies every property of another label and fires OnChange once.
  void Assign(const TPersistent* Source) override;

  // Writes the label as one stored object into a text file open for output.
  void WriteToOpenXMLFile(QEL_platform::TTextFile& File, bool CreateHeader, const std::string& DataID,
                          int32_t Indent) const;
  // Finds the label with identifier DataID (any label when empty) in a text
  // file open for input and reads it up to its closing tag. True when it was
  // found and complete; otherwise false with the label unchanged (a label
  // cut short by the end of the file is not taken half-read).
  [[nodiscard]] bool ReadFromOpenXMLFile(QEL_platform::TTextFile& File, const std::string& DataID);
  // The same from the start of a file. Error, when given, receives the
  // line and the cause of a failure (loaderror.h); the ...OrThrow form
  // raises EQELError "FILE:LINE: reason".
  [[nodiscard]] bool LoadFromXMLFile(const std::string& FileName, const std::string& DataID,
                                     TLoadError* Error = nullptr);
  void LoadFromXMLFileOrThrow(const std::string& FileName, const std::string& DataID);

 protected:
  void Changed();

 private:
  double pos_x_ = 100;
  double pos_y_ = 10;
  int32_t layer_ = 1;
  int32_t shadow_dx_ = 0;
  int32_t shadow_dy_ = 0;
  TColor color_shadow_ = 0x808080;
  TAlignment alignment_ = QEL_platform::taCenter;
  TVerticalAlignment vert_alignment_ = vaBottom;
  TTxtLblAttachMode attach_mode_ = tlamNone;
  TColor color_bkg_ = 0xC0C0C0;
  TColor color_brd_ = 0x000000;
  bool transparent_ = false;
  std::unique_ptr<TFont> font_;
  std::string caption_;
  TTxtLblMode mode_ = tlsimple;
  bool visible_ = true;
  bool font_quiet_ = false;  // while the label itself changes the font

  // Reads the elements after the root tag up to the closing one; on failure
  // Why says what was wrong and the label is unchanged.
  bool ReadBody(QEL_streams::TByteSource& In, std::string& Why);
};

// Caption text as a label keeps it: control characters other than LF
// become blanks.
std::string CleanCaption(const std::string& Text);

// A cross-hair cursor: position, colour, layer 1..2, mode and line. Every
// setter stores and then fires OnChange. The fields start zeroed (layer 0
// until set); the owning component sets them.
class TCrossHair : public TPersistent {
 public:
  double PosX() const { return pos_x_; }
  void SetPosX(double Value);
  double PosY() const { return pos_y_; }
  void SetPosY(double Value);
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  int32_t Layer() const { return layer_; }
  // Clamped: values <= 0 become 1, values > 2 become 2.
  void SetLayer(int32_t Value);
  TCrossHMode Mode() const { return mode_; }
  void SetMode(TCrossHMode Value);
  TPenStyle LineType() const { return line_type_; }
  void SetLineType(TPenStyle Value);
  int32_t LineWid() const { return line_wid_; }
  void SetLineWid(int32_t Value);

  TNotifyEvent OnChange;

 private:
  void Changed();
  double pos_x_ = 0;
  double pos_y_ = 0;
  TColor color_ = 0;
  int32_t layer_ = 0;
  TCrossHMode mode_ = chOff;
  TPenStyle line_type_ = QEL_platform::psSolid;
  int32_t line_wid_ = 0;
};

// How an axis labels dates and times. TimeFormat and DateOrder fire OnChange
// on every store; the other setters only when the value differs.
class TDTLabel : public TPersistent {
 public:
  TTimeFormat TimeFormat() const { return time_format_; }
  void SetTimeFormat(TTimeFormat Value);
  char DateSeparator() const { return date_separator_; }
  void SetDateSeparator(char Value);
  char TimeSeparator() const { return time_separator_; }
  void SetTimeSeparator(char Value);
  TYearLength YearLength() const { return year_length_; }
  void SetYearLength(TYearLength Value);
  bool MonthName() const { return month_name_; }
  void SetMonthName(bool Value);
  TDateOrder DateOrder() const { return date_order_; }
  void SetDateOrder(TDateOrder Value);
  TDateForTime DateForTime() const { return date_for_time_; }
  void SetDateForTime(TDateForTime Value);

  TNotifyEvent OnChange;

 private:
  void Changed();
  template <typename T>
  void StoreIfDifferent(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
  }
  TTimeFormat time_format_ = tfHHMMSS;
  char date_separator_ = 0;
  char time_separator_ = 0;
  TYearLength year_length_ = ylNone;
  bool month_name_ = false;
  TDateOrder date_order_ = doMMDDYY;
  TDateForTime date_for_time_ = dtNone;
};

}  // namespace QEL_qelbase
