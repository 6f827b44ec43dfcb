/*
 * Clipboard() hands out one shared TClipboard holding text or a bitmap copy; storing either clears
 * the other, and HasFormat answers CF_TEXT from the text flag and any other format from whether a
 * bitmap is held.
 */
#include <qel/platform/controls/clipboard.h>

namespace QEL_platform {

void TClipboard::SetAsText(const std::string& Value) {
  Clear();
  text_ = Value;
  has_text_ = true;
}

bool TClipboard::HasFormat(TClipboardFormat Format) const {
  return Format == CF_TEXT ? has_text_ : bitmap_ != nullptr;
}

void TClipboard::Assign(const TPersistent* Source) {
  if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
    // The copy is made before Clear, so a throwing copy leaves the old content.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(b);
    Clear();
    bitmap_ = std::move(copy);
    return;
  }
  TPersistent::Assign(Source);
}

bool TClipboard::GetBitmap(TBitmap& Dest) const {
  if (!bitmap_) return false;
  Dest.Assign(bitmap_.get());
  return true;
}

void TClipboard::Clear() {
  has_text_ = false;
  text_.clear();
  bitmap_.reset();
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace QEL_platform
