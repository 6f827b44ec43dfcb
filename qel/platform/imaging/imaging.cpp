/*
 * Adapts the JPEG codec to an image object that loads and saves through streams and files, and
 * copies to and from TBitmap. Each load and save reports a starting stage, then the codec's
 * running percentages, then an ending stage; an exception from the codec skips the ending stage.
 */
#include <qel/platform/imaging/imaging.h>

#include <vector>

#include <qel/platform/graphics/jpeg.h>
#include <qel/platform/streams/streams.h>

namespace QEL_platform {

TJPEGImage::TJPEGImage() = default;

void TJPEGImage::Progress(TProgressStage Stage, int Percent) {
  // Percent is narrowed to uint8_t; the codec passes 0..100.
  if (OnProgress) OnProgress(this, Stage, static_cast<uint8_t>(Percent));
}

void TJPEGImage::LoadFromMemory(const uint8_t* Data, size_t Size) {
  Progress(psStarting, 0);
  DecodeJPEG(Data, Size, MaxPixels, bitmap_, [this](int Percent) { Progress(psRunning, Percent); });
  Progress(psEnding, 100);
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
  int64_t size = Stream.Size() - Stream.Position();
  // Reads from the current position to the end; an empty rest reaches DecodeJPEG with size 0 and
  // fails as damaged data.
  std::vector<uint8_t> data(size > 0 ? static_cast<size_t>(size) : 0);
  if (!data.empty()) Stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
  LoadFromMemory(data.data(), data.size());
}

void TJPEGImage::LoadFromFile(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead);
  LoadFromStream(f);
}

void TJPEGImage::SaveToStream(TStream& Stream) {
  if (bitmap_.Empty()) throw EInvalidGraphic("JPEG error: cannot save an empty image");
  Progress(psStarting, 0);
  std::vector<uint8_t> data =
      EncodeJPEG(bitmap_, CompressionQuality, [this](int Percent) { Progress(psRunning, Percent); });
  Stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  Progress(psEnding, 100);
}

void TJPEGImage::SaveToFile(const std::string& FileName) {
  TMemoryStream m;
  // Encoded in memory first, so an encoding error leaves the file untouched.
  SaveToStream(m);
  m.SaveToFile(FileName);
}

void TJPEGImage::Assign(const TPersistent* Source) {
  if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
    bitmap_.Assign(b);
    // The copied bitmap is forced to 24 bits, the format decoded pictures have.
    bitmap_.SetPixelFormat(pf24bit);
    return;
  }
  if (auto* j = dynamic_cast<const TJPEGImage*>(Source)) {
    bitmap_.Assign(&j->bitmap_);
    CompressionQuality = j->CompressionQuality;
    return;
  }
  TPersistent::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) const {
  if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
    b->Assign(&bitmap_);
    return;
  }
  TPersistent::AssignTo(Dest);
}

}  // namespace QEL_platform
