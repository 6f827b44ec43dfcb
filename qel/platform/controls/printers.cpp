/*
 * Renders print documents as PNG files. BeginDoc starts page 1 on a reused A4 bitmap, NewPage
 * writes the current page and starts the next, and EndDoc writes the last page. Canvas is usable
 * only between BeginDoc and EndDoc or Abort, and a single shared instance comes from Printer().
 */
#include <qel/platform/controls/printers.h>

#include <cmath>

namespace QEL_platform {

namespace {
// A4: 210 mm x 297 mm.
int32_t Pixels(double mm, int32_t ppi) { return static_cast<int32_t>(std::lround(mm / 25.4 * ppi)); }
}  // namespace

// The page bitmap is created once and marked as a printer canvas. StartPage only resizes and
// resets it for each page.
TPrinter::TPrinter() : page_bitmap_(std::make_unique<TBitmap>()) { page_bitmap_->Canvas().SetPrinterCanvas(true); }

int32_t TPrinter::PageWidth() const {
  // Portrait swaps nothing: at the default 150 ppi the page is lround(210 / 25.4 * 150) = 1240 by
  // lround(297 / 25.4 * 150) = 1754 pixels. Landscape exchanges the two.
  return Pixels(Orientation == poPortrait ? 210 : 297, PixelsPerInch);
}
int32_t TPrinter::PageHeight() const {
  return Pixels(Orientation == poPortrait ? 297 : 210, PixelsPerInch);
}

// Pen, brush, font resolution and pen position are reset so that drawing state left from the
// previous page does not carry over. The page number counts from 1 because BeginDoc sets it to 0.
void TPrinter::StartPage() {
  ++page_;
  TBitmap& b = *page_bitmap_;
  b.SetSize(0, 0);
  b.SetSize(PageWidth(), PageHeight());
  TCanvas& c = b.Canvas();
  c.Font().SetPixelsPerInch(PixelsPerInch);
  c.Pen().SetColor(clBlack);
  c.Pen().SetMode(pmCopy);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(1);
  c.Brush().SetColor(clWhite);
  c.Brush().SetStyle(bsSolid);
  c.MoveTo(0, 0);
}

void TPrinter::WritePage() {
  std::string dir = OutputDirectory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // For example, Title "report" on page 2 in "/tmp" gives "/tmp/report-2.png". With an empty
  // directory, the name has no directory part.
  std::string name = dir + (Title.empty() ? "page" : Title) + "-" + std::to_string(page_) + ".png";
  SavePNGToFile(*page_bitmap_, name);
  files_.push_back(name);
}

void TPrinter::BeginDoc() {
  if (printing_) throw EPrinter("Printing in progress");
  printing_ = true;
  page_ = 0;
  files_.clear();
  // files_ is cleared here, so PageFiles lists only the pages of the current document.
  StartPage();
}

void TPrinter::NewPage() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  WritePage();
  StartPage();
}

void TPrinter::EndDoc() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  // printing_ is cleared before writing, so a failed save still leaves the printer out of printing
  // mode.
  printing_ = false;
  WritePage();
}

// Pages already written by NewPage stay on disk and stay in PageFiles.
void TPrinter::Abort() { printing_ = false; }

TCanvas& TPrinter::Canvas() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  return page_bitmap_->Canvas();
}

TPrinter& Printer() {
  // A function-local static, created at the first call and shared by every caller.
  static TPrinter printer;
  return printer;
}

}  // namespace QEL_platform
