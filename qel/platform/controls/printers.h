// The printer: pages are drawn on a canvas of the page's size at the
// printer's resolution and written as PNG files, one per page, named
// Title + "-" + page number + ".png" in OutputDirectory ("page" when the
// title is empty). The canvas is marked as a printer canvas and its font
// uses the printer's resolution, so text keeps its physical size.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <qel/platform/graphics/graphics.h>

namespace QEL_platform {

enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };

class EPrinter : public Exception {
  using Exception::Exception;
};

class TPrinter : public TObject {
 public:
  TPrinter();
  // Page size and resolution; they take effect at the next BeginDoc.
  int32_t PixelsPerInch = 150;
  TPrinterOrientation Orientation = poPortrait;
  std::string Title;
  // Where the page files go ("" = the current directory).
  std::string OutputDirectory;

  // A4 in pixels at PixelsPerInch.
  int32_t PageWidth() const;
  int32_t PageHeight() const;
  bool Printing() const { return printing_; }
  int32_t PageNumber() const { return page_; }
  // Files written by the last document.
  const std::vector<std::string>& PageFiles() const { return files_; }

  void BeginDoc();
  void NewPage();
  void EndDoc();
  // Ends the document without writing the current page.
  void Abort();
  // The canvas of the current page (EPrinter when not printing).
  TCanvas& Canvas();

 private:
  void StartPage();
  void WritePage();
  bool printing_ = false;
  int32_t page_ = 0;
  std::vector<std::string> files_;
  std::unique_ptr<TBitmap> page_bitmap_;
};

TPrinter& Printer();

}  // namespace QEL_platform
