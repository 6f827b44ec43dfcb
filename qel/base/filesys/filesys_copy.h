// Copying files and directory trees with progress reports and abort.
//
// Files are copied in blocks of 8192 bytes; after each block read the
// feedback hears how many bytes were copied before it, so the reports of a
// 20000-byte file are (0, 20000) once before copying, then (0, 20000),
// (8192, 20000), (16384, 20000), and (20000, 20000) at the end. Sizes and
// progress are 64-bit. AbortAnyFileCopying, callable from a feedback or from
// another thread, stops the running copy after its current block.
//
// The abort flag and the progress state of a tree copy are process-wide:
// two copies running at once disturb each other's abort and reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace QEL_filesys {

// Bytes copied so far and the size of the source file.
using TCopyFeedback = std::function<void(int64_t Copied, int64_t Total)>;
// The same for the file being copied, its destination and the number of
// files begun so far in the tree.
using TTreeFeedback =
    std::function<void(int64_t Copied, int64_t Total, const std::string& CurrentFile, int32_t FileCount)>;

// Results of FileCopyFeedBk.
enum : int32_t {
  fcOk = 0,
  fcSourceOpen = -1,   // the source cannot be opened for reading
  fcDestCreate = -2,   // the destination cannot be created, or is the source itself
  fcWriteFailed = -3,  // a write to the destination failed
  fcReadFailed = -4,   // a read from the source failed
  fcAborted = -5,      // AbortAnyFileCopying stopped the copy before its end
};

// Copies Src to Dest (into Dest/<name of Src> when Dest is a directory).
// The destination is created or truncated only after the source has been
// opened, and never when it is the source itself (also through a link). On
// success it receives the source's modification time and, with
// CopyAttributes, the source's permission bits plus the owner's write
// permission. A failed or aborted copy keeps what it has written but gets
// neither. A source that cannot be opened even for its size raises the
// platform's input/output error.
int32_t FileCopyFeedBk(const std::string& Src, const std::string& Dest, bool CopyAttributes,
                       const TCopyFeedback& FeedBack = {});

void AbortAnyFileCopying();

// Copies the directory SrcDir with everything below it into DestDir,
// creating DestDir and its missing parents. Files go through FileCopyFeedBk
// (FeedBack hears each report of each file and once more after each file);
// symbolic links are recreated as links, never followed; devices, FIFOs
// and sockets are not copied. A failure does not stop the walk: the next
// entry is tried. Returns true when everything was copied; false when
// anything failed, when the copy was aborted, when SrcDir is no directory,
// and, without copying anything, when DestDir is SrcDir or lies inside it.
[[nodiscard]] bool CopyFileTree(const std::string& SrcDir, const std::string& DestDir, bool CopyAttributes,
                  const TTreeFeedback& FeedBack = {});

}  // namespace QEL_filesys
