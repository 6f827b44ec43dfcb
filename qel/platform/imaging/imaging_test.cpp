/*
 * Tests TJPEGImage against pictures it encoded itself. Encoded turns a gradient bitmap into JPEG
 * bytes in memory at a chosen quality, and each test loads them back through memory or a file.
 * Some tests compare the result pixel by pixel. Others cut, corrupt or enlarge the bytes and check
 * that the load raises EInvalidGraphic and keeps the picture loaded before it.
 */
#include <qel/platform/imaging/imaging.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include <qel/platform/streams/streams.h>

using namespace QEL_platform;

namespace {

// Red follows x and green follows y, scaled below 255: for w = 64 the last column gets 63 * 255 /
// 64 = 251. Neighbouring pixels differ only a little, so lossy compression stays close.
std::unique_ptr<TBitmap> Gradient(int w, int h) {
  auto b = std::make_unique<TBitmap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, RGB(x * 255 / w, y * 255 / h, 128));
  return b;
}

std::vector<uint8_t> Encoded(const TBitmap& b, int quality = 90) {
  TJPEGImage j;
  j.Assign(&b);
  j.CompressionQuality = quality;
  TMemoryStream m;
  j.SaveToStream(m);
  return {m.Memory(), m.Memory() + m.Size()};
}

}  // namespace

TEST(JPEG, RoundTripKeepsThePictureClose) {
  auto bp = Gradient(64, 48);
  TBitmap& b = *bp;
  std::vector<uint8_t> data = Encoded(b, 95);
  TJPEGImage j;
  std::vector<int> stages;
  j.OnProgress = [&](TObject*, TProgressStage stage, uint8_t) { stages.push_back(stage); };
  j.LoadFromMemory(data.data(), data.size());
  ASSERT_EQ(j.Width(), 64);
  ASSERT_EQ(j.Height(), 48);
  EXPECT_EQ(stages.front(), psStarting);
  EXPECT_EQ(stages.back(), psEnding);
  TBitmap r;
  r.Assign(&j);
  int worst = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      TColor a = b.Pixel(x, y), c = r.Pixel(x, y);
      worst = std::max({worst, std::abs(int(GetRValue(a)) - int(GetRValue(c))),
                        std::abs(int(GetGValue(a)) - int(GetGValue(c))),
                        std::abs(int(GetBValue(a)) - int(GetBValue(c)))});
    }
  // At quality 95 no channel of any pixel may drift by more than 8 from the gradient it came from.
  EXPECT_LE(worst, 8);
}

TEST(JPEG, FilesRoundTrip) {
  std::string name = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/imaging_test.jpg";
  TJPEGImage j;
  j.Assign(Gradient(20, 10).get());
  j.SaveToFile(name);
  TJPEGImage k;
  k.LoadFromFile(name);
  EXPECT_EQ(k.Width(), 20);
  std::remove(name.c_str());
  // The file is gone, so the open fails before any decoding, and the picture from the earlier load
  // must stay 20 pixels wide.
  EXPECT_THROW(k.LoadFromFile(name), EFOpenError);
  EXPECT_EQ(k.Width(), 20);
}

TEST(JPEG, DamagedDataFailsCleanlyAndLeavesTheImage) {
  std::vector<uint8_t> good = Encoded(*Gradient(40, 40));
  TJPEGImage j;
  j.LoadFromMemory(good.data(), good.size());
  // Every truncation fails, none yields a padded picture.
  for (size_t cut : {size_t(0), size_t(2), size_t(20), good.size() / 2, good.size() - 3}) {
    EXPECT_THROW(j.LoadFromMemory(good.data(), cut), EInvalidGraphic) << cut;
    // The width of 40 is left from the good load before the loop, so each failed load must not
    // touch it.
    EXPECT_EQ(j.Width(), 40);
  }
  std::vector<uint8_t> noise(500, 0x5A);
  EXPECT_THROW(j.LoadFromMemory(noise.data(), noise.size()), EInvalidGraphic);
}

TEST(JPEG, OversizedHeaderIsRefusedBeforeDecoding) {
  std::vector<uint8_t> data = Encoded(*Gradient(16, 16));
  // Start-of-frame: FF C0, length, precision, height, width.
  size_t at = 0;
  for (size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] == 0xFF && data[i + 1] == 0xC0) {
      at = i;
      break;
    }
  // at stays 0 when no marker is found, so requiring it above zero also proves the marker was
  // found.
  ASSERT_GT(at, 0u);
  // By the layout in the comment above, at + 5 is the height and at + 7 is the width. 65000 *
  // 65000 is about 4.2 billion pixels, far above the default MaxPixels of 100 million.
  for (size_t k : {at + 5, at + 7}) data[k] = 0xFD, data[k + 1] = 0xE8;  // 65000
  TJPEGImage j;
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(j.LoadFromMemory(data.data(), data.size()), EInvalidGraphic);
  // Finishing within a second shows the refusal came from the header, before any pixel memory was
  // taken for the huge picture.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  j.MaxPixels = 100;
  std::vector<uint8_t> small = Encoded(*Gradient(16, 16));
  // With MaxPixels = 100, even an intact 16 x 16 picture (256 pixels) is refused.
  EXPECT_THROW(j.LoadFromMemory(small.data(), small.size()), EInvalidGraphic);
}
