// The clipboard, kept inside the process: one text and one bitmap at a time,
// as the system clipboard would hold them for this application. When the
// controls are shown by a window-system host, it is the system clipboard.
#pragma once

#include <memory>
#include <string>

#include <qel/platform/graphics/graphics.h>

namespace QEL_platform {

enum TClipboardFormat : uint8_t { CF_TEXT, CF_BITMAP };

class TClipboard : public TPersistent {
 public:
  // Setting text or a bitmap replaces what the clipboard held before.
  std::string AsText() const;
  void SetAsText(const std::string& Value);
  bool HasFormat(TClipboardFormat Format) const;
  // Copies a TBitmap onto the clipboard.
  void Assign(const TPersistent* Source) override;
  // Copies the clipboard's bitmap into Dest; false when it holds none.
  [[nodiscard]] bool GetBitmap(TBitmap& Dest) const;
  void Clear();

 private:
  bool has_text_ = false;
  std::string text_;
  std::unique_ptr<TBitmap> bitmap_;
};

TClipboard& Clipboard();

}  // namespace QEL_platform
