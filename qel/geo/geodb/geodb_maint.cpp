// Garbage collection, the debug dump and the system information text.
#include <cstdio>
#include <sstream>

#include <qel/base/filesys/filesys_paths.h>
#include <qel/geo/geodb/geodb.h>
#include <qel/platform/streams/atomicfile.h>

namespace QEL_GeoDB {

using detail::TGdbFile;

// The swap of a garbage collection: B.qelgdd.gc and B.qelgds.gc are complete
// and flushed before the marker B.qelgc appears; then the data file and the
// summary file are replaced by rename, and the marker goes. So a marker means
// "finish the swap", no marker means "the new files are leftovers".
void TGeoDB::FinishInterruptedCompaction() {
  const std::string marker = base_ + kCompactionMarkerExt;
  const std::string newData = base_ + kDataExt + kCompactionExt, newSummary = base_ + kSummaryExt + kCompactionExt;
  if (detail::FileExists(marker)) {
    // The new summary still present means the last rename has not happened. GarbageCollection
    // renames the data file first, so a new data file that is already gone has been renamed.
    if (detail::FileExists(newSummary)) {
      if (detail::FileExists(newData)) detail::RenameFile(newData, base_ + kDataExt);
      detail::RenameFile(newSummary, base_ + kSummaryExt);
    }
    // The renames are made durable before the marker goes, so a crash cannot leave neither the
    // marker nor the completed renames.
    detail::SyncDirectoryOf(base_);
    detail::RemoveFile(marker);
  } else {
    // No marker: the new files may be incomplete, so they are discarded; removing a missing file
    // is no failure.
    detail::RemoveFile(newData);
    detail::RemoveFile(newSummary);
  }
}

// Copies each live data block into a new data file in table order and writes a summary with the
// new positions. It then swaps both files in by the marker protocol above. Returns the bytes
// freed, the old data file size minus the new one.
int64_t TGeoDB::GarbageCollection() {
  if (!IsOpen()) return 0;
  RequireWritable("GarbageCollection");
  const std::string marker = base_ + kCompactionMarkerExt;
  const std::string dataName = base_ + kDataExt, summaryName = base_ + kSummaryExt;
  const std::string newData = dataName + kCompactionExt, newSummary = summaryName + kCompactionExt;
  const int64_t oldSize = data_.Size();
  Progress(0);

  // Works on a copy: table_ and the open files stay unchanged until the swap, so a failure before
  // the swap leaves the database as it was.
  std::vector<TgdbData> table = table_;
  int64_t at = kHeaderBytes;
  {
    // Leftovers of an earlier run are removed, so both new files start empty.
    detail::RemoveFile(newData);
    detail::RemoveFile(newSummary);
    TGdbFile out;
    out.Open(newData, false);
    out.WriteAt(&header_, kHeaderBytes, 0);
    std::vector<char> buffer(kBlockBytes);
    for (size_t k = 0; k < table.size(); ++k) {
      TgdbData& r = table[k];
      const int64_t bytes = r.DataBlockBytes();
      // Items without a block are skipped. A polygon or BLOB with an empty block still gets a
      // DataPos at the current end.
      if (r.DataOffset() < 0 || (bytes == 0 && r.ItemType != gitBLOB && !IsPolygonKind(TgdbItem(r.ItemType)))) continue;
      // A block must start where DataPos can hold it; beyond kMaxBlockStart the collection stops
      // before anything is swapped.
      if (at > kMaxBlockStart) Fail("GarbageCollection: the data file has grown beyond 4 GiB of offsets.");
      // Copies in chunks of kBlockBytes, so the memory used does not depend on the block size.
      for (int64_t done = 0; done < bytes;) {
        const int64_t n = std::min(kBlockBytes, bytes - done);
        data_.ReadAt(buffer.data(), n, r.DataOffset() + done);
        out.WriteAt(buffer.data(), n, at + done);
        done += n;
      }
      // at is at most kMaxBlockStart here, so it fits in 32 bits; going through uint32_t keeps
      // offsets above 2 GiB.
      r.DataPos = static_cast<int32_t>(static_cast<uint32_t>(at));
      at += bytes;
      Progress(static_cast<int32_t>(k * 100 / table.size()));
    }
    // Both new files are flushed before the marker exists.
    out.Sync();
    TGdbFile sum;
    sum.Open(newSummary, false);
    if (!table.empty()) sum.WriteAt(table.data(), int64_t(table.size()) * kRecordBytes, 0);
    sum.Sync();
  }
  // The marker is created only now that both new files are whole on disk.
  {
    TGdbFile m;
    m.Open(marker, false);
    m.Sync();
  }
  detail::SyncDirectoryOf(base_);
  // Readers opening now would pair an old file with a new one.
  if (lock_.IsOpen() && !lock_.Lock(detail::TGdbLock::lsFiles, true, lock_timeout_))
    Fail("GarbageCollection: readers keep the files (waited " + std::to_string(lock_timeout_) + " ms).");
  // Data before summary: FinishInterruptedCompaction relies on this order.
  detail::RenameFile(newData, dataName);
  detail::RenameFile(newSummary, summaryName);
  detail::SyncDirectoryOf(base_);
  detail::RemoveFile(marker);
  // The open descriptors still name the old files.
  data_.Open(dataName, false);
  summary_.Open(summaryName, false);
  if (lock_.IsOpen()) lock_.Unlock(detail::TGdbLock::lsFiles);
  table_ = std::move(table);
  Progress(100);
  // Example: a 2-point block left by a replacement (16 bytes) and a deleted 1000-point river (8000
  // bytes) free 8016 bytes.
  return oldSize - at;
}

// Writes a tab-separated dump: header lines, a column line, then one line per entry. The text is
// built in memory and written in one go by WriteFileAtomically.
void TGeoDB::ExportDataDebug(const std::string& FileName) {
  std::ostringstream out;
  out << "database\t" << base_ << "\nversion\t" << header_.DBVersion << "\nlast ItemID\t" << header_.Count
      << "\ndescription\t" << header_.Description.Str() << "\nrevision\t" << header_.Revision << "\nentries\t"
      << table_.size() << "\n";
  out << "entry\tItemID\tkind\tname\tLatLow\tLatHigh\tLongLow\tLongHigh\tDataPos\tDataSize\tClosed\tCategory"
         "\tIntAttrib1\tIntAttrib2\tFloatAttrib\tDateTime\n";
  out.precision(9);
  for (size_t k = 0; k < table_.size(); ++k) {
    const TgdbData& r = table_[k];
    // Kinds above gitUndefined print under the gitUndefined name.
    out << k + 1 << '\t' << r.ItemID << '\t' << GDB_ITEMNAMES[std::min<int>(r.ItemType, gitUndefined)] << '\t'
        << r.Name.Str() << '\t' << r.LatLow << '\t' << r.LatHigh << '\t' << r.LongLow << '\t' << r.LongHigh << '\t'
        << r.DataOffset() << '\t' << r.DataSize << '\t' << int(r.Closed) << '\t' << int(r.Category) << '\t'
        << r.IntAttrib1 << '\t' << r.IntAttrib2 << '\t' << r.FloatAttrib << '\t' << r.DateTime << '\n';
  }
  try {
    QEL_platform::WriteFileAtomically(FileName, out.str());
  } catch (const QEL_platform::EStreamError& e) {
    // Stream errors reach the caller as EInOutError with ioWriteFailed.
    throw QEL_platform::EInOutError(e.Message(), QEL_platform::ioWriteFailed);
  }
}

// Reports on a database from its files alone, opened read-only without TGeoDB. Returns an empty
// string, and creates nothing, when the summary or data file is missing.
std::string ReadSystemInformation(const std::string& DBName) {
  // Any of the database's file names, or its base name, works as DBName.
  const std::string base = QEL_filesys::StripExtension(DBName);
  if (!detail::FileExists(base + kSummaryExt) || !detail::FileExists(base + kDataExt)) return "";
  std::ostringstream s;
  s << "database\t" << base << "\n";
  auto size = [](const std::string& name) -> int64_t {
    if (!detail::FileExists(name)) return -1;
    TGdbFile f;
    f.Open(name, true);
    return f.Size();
  };
  const char* exts[7] = {kSummaryExt, kDataExt, kIndexExt[0], kIndexExt[1], kIndexExt[2], kIndexExt[3], kIndexExt[4]};
  for (const char* ext : exts) {
    const int64_t n = size(base + ext);
    s << "file\t" << base << ext << "\t" << (n < 0 ? std::string("missing") : std::to_string(n) + " bytes") << "\n";
  }
  const int64_t summaryBytes = size(base + kSummaryExt);
  s << "records\t" << summaryBytes / kRecordBytes << "\n";
  // Example: a 530-byte summary reports 4 records and a torn tail of 50 bytes.
  if (summaryBytes % kRecordBytes != 0) s << "torn tail\t" << summaryBytes % kRecordBytes << " bytes\n";
  TGdbFile data;
  data.Open(base + kDataExt, true);
  // The header is shown only when the data file holds all 260 bytes of it.
  if (data.Size() >= kHeaderBytes) {
    TgdbHeader h;
    data.ReadAt(&h, kHeaderBytes, 0);
    s << "version\t" << h.DBVersion << "\nlast ItemID\t" << h.Count << "\ndescription\t" << h.Description.Str()
      << "\nrevision\t" << h.Revision << "\n";
  } else {
    s << "header\tmissing\n";
  }
  if (detail::FileExists(base + kCompactionMarkerExt)) s << "garbage collection\tinterrupted\n";
  return s.str();
}

}  // namespace QEL_GeoDB
