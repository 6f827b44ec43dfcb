// The JPEG image class: decoding and encoding through libjpeg-turbo.
//
// A TJPEGImage holds the decoded picture as a 24-bit bitmap. Loading reads
// the header first and refuses pictures whose pixel count exceeds MaxPixels
// before any pixel memory is taken; damaged or truncated data raise
// EInvalidGraphic (a truncated stream is an error, not a picture padded with
// grey) and leave the image as it was. OnProgress reports the stages of a
// load or save with a percentage, so an application can show progress on
// large maps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <qel/platform/graphics/graphics.h>

namespace QEL_platform {

class TStream;

enum TProgressStage : uint8_t { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, uint8_t PercentDone)>;

class TJPEGImage : public TPersistent {
 public:
  TJPEGImage();
  int32_t Width() const { return bitmap_.Width(); }
  int32_t Height() const { return bitmap_.Height(); }
  bool Empty() const { return bitmap_.Empty(); }
  // The decoded picture.
  const TBitmap& Bitmap() const { return bitmap_; }

  // Quality 1..100 used when saving (default 90).
  int32_t CompressionQuality = 90;
  // Largest pixel count a load accepts.
  int64_t MaxPixels = 100'000'000;
  TProgressEvent OnProgress;

  void LoadFromFile(const std::string& FileName);
  void LoadFromStream(TStream& Stream);
  void LoadFromMemory(const uint8_t* Data, size_t Size);
  void SaveToFile(const std::string& FileName);
  void SaveToStream(TStream& Stream);

  // From a TBitmap (the picture to encode) or another TJPEGImage.
  void Assign(const TPersistent* Source) override;

 protected:
  // Into a TBitmap: the decoded picture.
  void AssignTo(TPersistent* Dest) const override;

 private:
  void Progress(TProgressStage Stage, int Percent);
  TBitmap bitmap_;
};

}  // namespace QEL_platform
