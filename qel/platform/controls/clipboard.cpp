/*
 * Implements the clipboard with two stores, picked on every call: while Application() has a host,
 * text and bitmaps go to and come from the host; otherwise the object keeps one text and one
 * bitmap of its own. Setting either kind clears both first, so the local store holds only the most
 * recent item.
 */
#include <qel/platform/controls/clipboard.h>

#include <qel/platform/controls/controls.h>
#include <qel/platform/controls/host.h>

namespace QEL_platform {

// Shown in a window system, the clipboard is the system's: every call goes
// to the host, and the in-process copy is not used.
static TNativeHost* Host() { return Application().Host(); }

std::string TClipboard::AsText() const {
  std::string text;
  // The host fills text only on success; a failure yields an empty string.
  if (Host()) return Host()->GetClipboardText(text) ? text : std::string();
  return has_text_ ? text_ : std::string();
}

void TClipboard::SetAsText(const std::string& Value) {
  if (Host()) return Host()->SetClipboardText(Value);
  Clear();
  text_ = Value;
  has_text_ = true;
}

bool TClipboard::HasFormat(TClipboardFormat Format) const {
  if (Host()) {
    std::string text;
    // The host is probed by fetching into throwaway objects; any format other than CF_TEXT is
    // checked as a bitmap.
    TBitmap b;
    return Format == CF_TEXT ? Host()->GetClipboardText(text) : Host()->GetClipboardBitmap(b);
  }
  return Format == CF_TEXT ? has_text_ : bitmap_ != nullptr;
}

void TClipboard::Assign(const TPersistent* Source) {
  if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
    if (Host()) return Host()->SetClipboardBitmap(*b);
    // The copy is made before Clear, so a copy that throws leaves the old contents in place.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(b);
    Clear();
    bitmap_ = std::move(copy);
    return;
  }
  // Anything else is handed to Source's AssignTo, which raises EConvertError when it does not know
  // a clipboard.
  TPersistent::Assign(Source);
}

bool TClipboard::GetBitmap(TBitmap& Dest) const {
  if (Host()) return Host()->GetClipboardBitmap(Dest);
  if (!bitmap_) return false;
  Dest.Assign(bitmap_.get());
  return true;
}

void TClipboard::Clear() {
  // The local copy is cleared in both modes.
  if (Host()) Host()->ClearClipboard();
  has_text_ = false;
  text_.clear();
  bitmap_.reset();
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace QEL_platform
