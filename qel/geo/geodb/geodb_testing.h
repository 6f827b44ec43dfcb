// Scratch directories and raw file access for the database tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <qel/geo/geodb/geodb.h>

namespace QEL_GeoDB::testing {

class TempDir {
 public:
  // Builds the directory under TMPDIR, or under /tmp when TMPDIR is unset or empty; mkdtemp fills
  // in the XXXXXX suffix in place, and a failure throws.
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/qelgeodb-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  // Deletes the whole tree; the error_code overload keeps a removal failure from throwing out of
  // the destructor.
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Copying is disabled so that only one object owns the directory and deletes it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& rel) const { return root_ + "/" + rel; }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

// A missing file gives an empty vector.
inline std::vector<char> ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& name, const std::vector<char>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns -1 when the size cannot be read, for example when the file does not exist.
inline int64_t FileSize(const std::string& name) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(name, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

// The offset must leave sizeof(T) bytes inside the file.
template <class T>
T ReadAt(const std::string& name, int64_t offset) {
  const auto bytes = ReadBytes(name);
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Rewrites the whole file with the patched bytes.
template <class T>
void PatchAt(const std::string& name, int64_t offset, const T& value) {
  auto bytes = ReadBytes(name);
  std::memcpy(bytes.data() + offset, &value, sizeof value);
  WriteBytes(name, bytes);
}

inline TgdbPolygon Square(float lat, float lon, float size, int points = 4) {
  TgdbPolygon p;
  for (int i = 0; i < points; ++i) {
    // With points = 4, t is 0, 0.25, 0.5 and 0.75, so the vertices run from (lat, lon + size)
    // toward (lat + size, lon) without reaching it.
    const float t = float(i) / float(points);
    p.push_back({lat + size * t, lon + size * (1 - t)});
  }
  return p;
}

}  // namespace QEL_GeoDB::testing
