/*
 * Holds the settings of a text label (position, layer, colours, shadow offsets, alignments, attach
 * mode, font, caption, mode, visibility). Each setter calls Changed, which fires OnChange. Edits
 * to the owned font are forwarded through its own OnChange unless font_quiet_ is set during a bulk
 * copy. Persistence writes an XML envelope with one element per group of settings. It reads the
 * envelope back tag by tag into a copy, which is committed only at the closing tag, so a failed
 * read leaves the label as it was. TCrossHair and TDTLabel are simpler setting holders that notify
 * the same way.
 */
#include <qel/base/drawing/labels.h>

#include <charconv>
#include <cstdio>

#include <qel/base/qelbase/xmlnames.h>
#include <qel/base/qelbase/errors.h>
#include <qel/base/streams/streams_io.h>
#include <qel/base/streams/streams_scan.h>
#include <qel/base/streams/streams_tags.h>
#include <qel/base/streams/streams_textfile.h>
#include <qel/base/stringl/stringl_format.h>

namespace QEL_qelbase {

using namespace QEL_streams;

// ---------------------------------------------------------------------------
// TCustomTextLabel

TCustomTextLabel::TCustomTextLabel() : font_(std::make_unique<TFont>()) {
  // Edits made through Font() by callers reach the label's OnChange too, except while font_quiet_
  // is set.
  font_->OnChange = [this](TObject*) {
    if (!font_quiet_) Changed();
  };
}

TCustomTextLabel::~TCustomTextLabel() = default;

void TCustomTextLabel::Changed() {
  if (OnChange) OnChange(this);
}

void TCustomTextLabel::SetPosX(double Value) { pos_x_ = Value; Changed(); }
void TCustomTextLabel::SetPosY(double Value) { pos_y_ = Value; Changed(); }

void TCustomTextLabel::SetLayer(int32_t Value) {
  // Layers outside 1..16 are ignored without a change notification.
  if (Value < 1 || Value > 16) return;
  layer_ = Value;
  Changed();
}

void TCustomTextLabel::SetShadowDx(int32_t Value) { shadow_dx_ = Value; Changed(); }
void TCustomTextLabel::SetShadowDy(int32_t Value) { shadow_dy_ = Value; Changed(); }
void TCustomTextLabel::SetColorShadow(TColor Value) { color_shadow_ = Value; Changed(); }
void TCustomTextLabel::SetAlignment(TAlignment Value) { alignment_ = Value; Changed(); }
void TCustomTextLabel::SetVertAlignment(TVerticalAlignment Value) { vert_alignment_ = Value; Changed(); }
void TCustomTextLabel::SetAttachMode(TTxtLblAttachMode Value) { attach_mode_ = Value; Changed(); }
void TCustomTextLabel::SetColorBkg(TColor Value) { color_bkg_ = Value; Changed(); }
void TCustomTextLabel::SetColorBrd(TColor Value) { color_brd_ = Value; Changed(); }
void TCustomTextLabel::SetTransparent(bool Value) { transparent_ = Value; Changed(); }
void TCustomTextLabel::SetMode(TTxtLblMode Value) { mode_ = Value; Changed(); }
void TCustomTextLabel::SetVisible(bool Value) { visible_ = Value; Changed(); }

void TCustomTextLabel::SetFont(const TFont& Value) {
  // Quiet during Assign, so the font's change events do not fire one by one; a single Changed
  // follows.
  font_quiet_ = true;
  font_->Assign(&Value);
  font_quiet_ = false;
  Changed();
}

// Control characters below space other than LF become spaces, e.g. "a\tb\r\nc" gives "a b \nc";
// bytes of 0x80 and above are kept through the unsigned cast.
std::string CleanCaption(const std::string& Text) {
  std::string s = Text;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < ' ' && c != '\n') c = ' ';
  return s;
}

void TCustomTextLabel::SetCaption(const std::string& Value) {
  caption_ = CleanCaption(Value);
  Changed();
}

void TCustomTextLabel::Assign(const TPersistent* Source) {
  // Sources that are not text labels go to TPersistent::Assign. Copying a label onto itself does
  // nothing and sends no notification.
  auto* src = dynamic_cast<const TCustomTextLabel*>(Source);
  if (src == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  pos_x_ = src->pos_x_;
  pos_y_ = src->pos_y_;
  layer_ = src->layer_;
  shadow_dx_ = src->shadow_dx_;
  shadow_dy_ = src->shadow_dy_;
  color_shadow_ = src->color_shadow_;
  alignment_ = src->alignment_;
  vert_alignment_ = src->vert_alignment_;
  attach_mode_ = src->attach_mode_;
  color_bkg_ = src->color_bkg_;
  color_brd_ = src->color_brd_;
  transparent_ = src->transparent_;
  font_quiet_ = true;
  font_->Assign(src->font_.get());
  font_quiet_ = false;
  caption_ = src->caption_;
  mode_ = src->mode_;
  visible_ = src->visible_;
  // One notification for the whole copy.
  Changed();
}

// ---- persistence ----------------------------------------------------------

namespace {

const char* const kRoot = "custtextlbl";

// The shortest exponent text that reads back to the same double.
std::string PositionText(double Value) {
  char buf[40];
  // to_chars without a precision gives the shortest round-trip digits; 1.5 becomes "1.5e+00", then
  // "1.5E+00".
  auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// "$" and six hex digits; values with a top byte (system colours, clNone,
// clDefault) keep all eight so they are not mistaken for a plain colour.
std::string ColorText(TColor Value) {
  char buf[16];
  // 0xFF gives "$0000FF"; 0x80000005 keeps all eight digits.
  if ((Value & 0xFF000000u) == 0)
    std::snprintf(buf, sizeof buf, "$%06X", static_cast<unsigned>(Value));
  else
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(Value));
  return buf;
}

std::string FontStyleText(QEL_platform::TFontStyles Style) {
  std::string s;
  // Names follow the index order of xmlFontStyle, separated by one space; no styles gives an empty
  // string.
  for (int i = 0; i < static_cast<int>(xmlFontStyle.size()); ++i)
    if (Style.Contains(static_cast<QEL_platform::TFontStyle>(i))) {
      if (!s.empty()) s += ' ';
      s += xmlFontStyle[i];
    }
  return s;
}

QEL_platform::TFontStyles ParseFontStyle(const std::string& Text) {
  QEL_platform::TFontStyles style;
  size_t at = 0;
  // Splits on single spaces; empty tokens and unknown names add nothing.
  while (at < Text.size()) {
    size_t end = Text.find(' ', at);
    if (end == std::string::npos) end = Text.size();
    int k = FindXmlName(xmlFontStyle, Text.substr(at, end - at));
    if (k >= 0) style.Include(static_cast<QEL_platform::TFontStyle>(k));
    at = end + 1;
  }
  return style;
}

// The tag list of the reader; the last entry is the sentinel.
enum LabelTag {
  // The values must stay in the order of kLabelTags' names, since the reader's switch compares
  // LookupTag's result with them.
  kPosXY, kColors, kShadowOfs, kLayer, kTransparent, kVisible, kAlignment,
  kAttachMode, kFont, kStyle, kCaption, kEnd, kSentinel
};
const TTagList kLabelTags = {"posxy",      "colors", "shadowofs", "layer", "transparent",
                             "visible",    "alignment", "attachmode", "font", "style",
                             "caption", "/custtextlbl", "dummy"};

// Attribute readers that leave Target alone when the attribute is absent.
bool Attribute(const std::string& Attributes, const char* Name, std::string& Value) {
  // An attribute with an empty value counts as absent.
  Value = ScanForXMLAttrib(Attributes, Name);
  return !Value.empty();
}
template <typename Setter>
void ReadFloat(const std::string& Attributes, const char* Name, Setter Set) {
  std::string v;
  int pos = 1;
  if (Attribute(Attributes, Name, v)) Set(ScanFPNum(v, true, 3, pos));
}
template <typename Setter>
void ReadDecimal(const std::string& Attributes, const char* Name, Setter Set) {
  std::string v;
  int pos = 1;
  if (Attribute(Attributes, Name, v)) Set(ScanDecimal(v, pos));
}
template <typename Setter>
void ReadColor(const std::string& Attributes, const char* Name, Setter Set) {
  std::string v;
  int pos = 1;
  if (Attribute(Attributes, Name, v)) Set(static_cast<TColor>(ScanHex(v, pos)));
}
template <size_t N, typename Setter>
void ReadName(const std::string& Attributes, const char* Name, const TNameTable<N>& Table, Setter Set) {
  std::string v;
  if (!Attribute(Attributes, Name, v)) return;
  // An unknown name leaves the target unchanged.
  int k = FindXmlName(Table, v);
  if (k >= 0) Set(k);
}

// Line breaks as the file has them (CR LF from some editors) become LF.
std::string CaptionFromFile(const std::string& Contents) {
  std::string s;
  s.reserve(Contents.size());
  for (size_t i = 0; i < Contents.size(); ++i)
    if (!(Contents[i] == '\r' && i + 1 < Contents.size() && Contents[i + 1] == '\n')) s += Contents[i];
  return s;
}

}  // namespace

void TCustomTextLabel::WriteToOpenXMLFile(QEL_platform::TTextFile& File, bool CreateHeader, const std::string& DataID,
                                          int32_t Indent) const {
  using QEL_stringl::BoolToStr;
  WriteEnvelopeOpening(File, CreateHeader, "TCustomTextLabel", kRoot, "", DataID, Indent);
  const std::string p = EnvelopeElementPrefix(Indent);
  // Elements are written in a fixed order, but the reader accepts them in any order.
  File.Writeln(p + "<posxy x=" + PositionText(pos_x_) + " y=" + PositionText(pos_y_) + " />");
  File.Writeln(p + "<caption>" + caption_ + "</caption>");
  File.Writeln(p + "<colors brd=" + ColorText(color_brd_) + " bg=" + ColorText(color_bkg_) +
               " shdw=" + ColorText(color_shadow_) + " />");
  File.Writeln(p + "<shadowofs dx=" + std::to_string(shadow_dx_) + " dy=" + std::to_string(shadow_dy_) + " />");
  File.Writeln(p + "<layer val=" + std::to_string(layer_) + " />");
  File.Writeln(p + "<transparent val=" + BoolToStr(transparent_, 3) + " />");
  File.Writeln(p + "<visible val=" + BoolToStr(visible_, 3) + " />");
  File.Writeln(p + "<alignment horiz=" + xmlAlignment[alignment_] + " vert=" + xmlVerticalAlignment[vert_alignment_] +
               " />");
  File.Writeln(p + "<attachmode val=" + xmlTxtLblAttachMode[attach_mode_] + " />");
  File.Writeln(p + "<font name=\"" + font_->Name() + "\" size=" + std::to_string(font_->Size()) +
               " color=" + ColorText(font_->Color()) + " style=\"" + FontStyleText(font_->Style()) + "\" />");
  File.Writeln(p + "<style val=" + xmlTxtLblMode[mode_] + " />");
  File.Writeln(EnvelopeClosing(kRoot, Indent));
}

bool TCustomTextLabel::ReadFromOpenXMLFile(QEL_platform::TTextFile& File, const std::string& DataID) {
  // False when no envelope with this root and DataID is found; a body failure's reason is dropped
  // here.
  if (!FindEnvelopeRootInTextFile(File, kRoot, DataID)) return false;
  TTextFileBytes in(File);
  std::string why;
  return ReadBody(in, why);
}

bool TCustomTextLabel::LoadFromXMLFile(const std::string& FileName, const std::string& DataID, TLoadError* Error) {
  // The lambda returns an empty string on success or a message on failure, and sets line only for
  // a failure inside the body.
  return RunLoad(FileName, Error, [&](int64_t& line) {
    QEL_platform::TFileStream file(FileName, QEL_platform::fmOpenRead);
    if (!FindEnvelopeRootInStream(file, kRoot, DataID))
      return "no text label" + (DataID.empty() ? std::string() : " with id \"" + DataID + "\"");
    std::string why;
    {
      TStreamBytes in(file);
      if (ReadBody(in, why)) return std::string();
    }  // the stream now stands after the last byte read, where the fault shows
    line = LineAtOffset(file, file.Position());
    return why;
  });
}

void TCustomTextLabel::LoadFromXMLFileOrThrow(const std::string& FileName, const std::string& DataID) {
  TLoadError error;
  // A failed load raises EQELError built from the collected error.
  ThrowIfLoadFailed<EQELError>(LoadFromXMLFile(FileName, DataID, &error), error);
}

bool TCustomTextLabel::ReadBody(QEL_streams::TByteSource& In, std::string& Why) {
  // Read into a copy: a label cut short is not taken half-read.
  TCustomTextLabel r;
  // The copy starts from the current values, so settings whose elements or attributes are absent
  // keep them.
  r.Assign(this);
  std::string text;
  while (ReadTagText(In, text)) {
    TTagText tag = ParseTagText(text);
    std::string contents;
    // Only opening tags of non-empty elements have contents, read through to their closing tag.
    if (!tag.EmptyElement && !tag.Name.empty() && tag.Name[0] != '/') {
      std::string closing;
      contents = ReadTagContents(In, tag.Name, &closing);
      if (closing.empty()) {
        Why = "the file ends inside <" + tag.Name + ">";
        return false;
      }
    }
    const std::string& a = tag.Attributes;
    switch (LookupTag(tag.Name, kLabelTags)) {
      case kPosXY:
        ReadFloat(a, "x", [&](double v) { r.pos_x_ = v; });
        ReadFloat(a, "y", [&](double v) { r.pos_y_ = v; });
        break;
      case kColors:
        ReadColor(a, "brd", [&](TColor c) { r.color_brd_ = c; });
        ReadColor(a, "bg", [&](TColor c) { r.color_bkg_ = c; });
        ReadColor(a, "shdw", [&](TColor c) { r.color_shadow_ = c; });
        break;
      case kShadowOfs:
        ReadDecimal(a, "dx", [&](int32_t v) { r.shadow_dx_ = v; });
        ReadDecimal(a, "dy", [&](int32_t v) { r.shadow_dy_ = v; });
        break;
      case kLayer:
        ReadDecimal(a, "val", [&](int32_t v) {
          // Same 1..16 range as SetLayer; other values are ignored.
          if (v >= 1 && v <= 16) r.layer_ = v;
        });
        break;
      case kTransparent:
        // Only the value 1 reads as true; any other number reads as false.
        ReadDecimal(a, "val", [&](int32_t v) { r.transparent_ = v == 1; });
        break;
      case kVisible:
        ReadDecimal(a, "val", [&](int32_t v) { r.visible_ = v == 1; });
        break;
      case kAlignment:
        ReadName(a, "horiz", xmlAlignment, [&](int k) { r.alignment_ = static_cast<TAlignment>(k); });
        ReadName(a, "vert", xmlVerticalAlignment,
                 [&](int k) { r.vert_alignment_ = static_cast<TVerticalAlignment>(k); });
        break;
      case kAttachMode:
        ReadName(a, "val", xmlTxtLblAttachMode, [&](int k) { r.attach_mode_ = static_cast<TTxtLblAttachMode>(k); });
        break;
      case kFont: {
        TFont& f = *r.font_;
        std::string v;
        if (Attribute(a, "name", v)) f.SetName(v);
        ReadDecimal(a, "size", [&](int32_t s) { f.SetSize(s); });
        ReadColor(a, "color", [&](TColor c) { f.SetColor(c); });
        // An empty (or absent) style list means a plain font.
        f.SetStyle(ParseFontStyle(ScanForXMLAttrib(a, "style")));
        break;
      }
      case kStyle:
        ReadName(a, "val", xmlTxtLblMode, [&](int k) { r.mode_ = static_cast<TTxtLblMode>(k); });
        break;
      case kCaption:
        r.caption_ = CleanCaption(CaptionFromFile(contents));
        break;
      case kEnd:
        // The closing tag commits the copy with one Assign, which sends one notification.
        Assign(&r);
        return true;
      default:
        break;  // elements of later versions are skipped
    }
  }
  // Running out of tags leaves this label untouched.
  Why = "the file ends before </custtextlbl>";
  return false;
}

// ---------------------------------------------------------------------------
// TCrossHair

void TCrossHair::Changed() {
  if (OnChange) OnChange(this);
}

void TCrossHair::SetPosX(double Value) { pos_x_ = Value; Changed(); }
void TCrossHair::SetPosY(double Value) { pos_y_ = Value; Changed(); }
void TCrossHair::SetColor(TColor Value) { color_ = Value; Changed(); }
// Clamps to 1..2: 0 or less gives 1, 5 gives 2.
void TCrossHair::SetLayer(int32_t Value) { layer_ = Value <= 0 ? 1 : Value > 2 ? 2 : Value; Changed(); }
void TCrossHair::SetMode(TCrossHMode Value) { mode_ = Value; Changed(); }
void TCrossHair::SetLineType(TPenStyle Value) { line_type_ = Value; Changed(); }
void TCrossHair::SetLineWid(int32_t Value) { line_wid_ = Value; Changed(); }

// ---------------------------------------------------------------------------
// TDTLabel

void TDTLabel::Changed() {
  if (OnChange) OnChange(this);
}

void TDTLabel::SetTimeFormat(TTimeFormat Value) { time_format_ = Value; Changed(); }
void TDTLabel::SetDateOrder(TDateOrder Value) { date_order_ = Value; Changed(); }
// These setters go through StoreIfDifferent instead of calling Changed directly.
void TDTLabel::SetDateSeparator(char Value) { StoreIfDifferent(date_separator_, Value); }
void TDTLabel::SetTimeSeparator(char Value) { StoreIfDifferent(time_separator_, Value); }
void TDTLabel::SetYearLength(TYearLength Value) { StoreIfDifferent(year_length_, Value); }
void TDTLabel::SetMonthName(bool Value) { StoreIfDifferent(month_name_, Value); }
void TDTLabel::SetDateForTime(TDateForTime Value) { StoreIfDifferent(date_for_time_, Value); }

}  // namespace QEL_qelbase
