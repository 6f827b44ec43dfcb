// Opening, closing, the header, adding, replacing, deleting and reading.
#include <algorithm>
#include <climits>
#include <cmath>

#include <sys/stat.h>

#include <qel/base/filesys/filesys_paths.h>
#include <qel/base/stringl/stringl_trim.h>
#include <qel/geo/geodb/geodb.h>
#include <qel/platform/streams/atomicfile.h>

namespace QEL_GeoDB {

using detail::TGdbFile;

// A new component holds an empty, closed database state until SetGDBName opens one.
TGeoDB::TGeoDB(TComponent* AOwner) : TComponent(AOwner) { ResetState(); }

TGeoDB::~TGeoDB() {
  // A destructor must not throw; indexes that cannot be saved are rebuilt
  // from the summary file at the next opening.
  try {
    // Only lazy mode can hold index changes that are not yet on disk; otherwise every change has
    // already saved them.
    if (lazy_ && IsOpen()) SaveAllIndexes();
  } catch (...) {
  }
}

void TGeoDB::Progress(int32_t Percent) {
  // Progress reports reach OnPercentDone only when a handler is set.
  if (OnPercentDone) OnPercentDone(this, Percent);
}

// Fail never returns: it throws EQELGeoDBError with the text turned into a component message.
void TGeoDB::Fail(const std::string& Text) const { throw EQELGeoDBError(QEL_qelbase::ComponentMessage(this, Text)); }

void TGeoDB::RequireWritable(const char* Operation) const {
  if (!writable_) Fail(std::string(Operation) + ": database " + base_ + " is open read-only.");
}

void TGeoDB::ResetState() {
  // The whole header is zeroed before the version is set, so a fresh database writes a header with
  // count 0 and the current version.
  std::memset(&header_, 0, sizeof header_);
  header_.DBVersion = kDBVersion;
  table_.clear();
  // shrink_to_fit also gives back the memory a large table held, not only its elements.
  table_.shrink_to_fit();
  ix_id_.clear();
  // All four edge indexes are emptied and marked unsorted along with the item-ID index.
  for (int e = 0; e < 4; ++e) {
    ix_edge_[e].clear();
    edge_sorted_[e] = 0;
  }
  InvalidateBoxes();
}

// Closing releases the lock last and always leaves the object not writable, so write methods
// refuse until a new opening.
void TGeoDB::CloseFiles() {
  summary_.Close();
  data_.Close();
  for (auto& f : ix_files_) f.Close();
  lock_.Release();
  writable_ = false;
}

void TGeoDB::SetGDBName(const std::string& Name) {
  // Pending lazy indexes of the old database are written before its files close. An empty Name
  // leaves the object closed and switches lazy mode off.
  if (IsOpen() && lazy_) SaveAllIndexes();
  CloseFiles();
  ResetState();
  base_.clear();
  if (Name.empty()) {
    lazy_ = false;
    return;
  }
  // The extension is removed, so "x.abc" and "x" name the same set of files. A name whose leaf is
  // empty after that is refused.
  const std::string base = QEL_filesys::StripExtension(Name);
  if (QEL_filesys::StripPath(base).empty()) Fail("SetGDBName: invalid database name \"" + Name + "\".");
  // Any failure while opening leaves the object closed and cleared before the exception travels
  // on, so no half-opened database remains.
  try {
    OpenDatabase(base);
  } catch (...) {
    CloseFiles();
    ResetState();
    base_.clear();
    throw;
  }
}

void TGeoDB::OpenDatabase(const std::string& Base) {
  base_ = Base;
  warnings_.clear();
  // read_only_ is read here, so a change to it takes effect at the next opening.
  const bool ro = read_only_;
  const std::string lockName = Base + kLockExt;
  if (!ro) {
    // A writer creates the lock file if needed and waits up to lock_timeout_ ms for the writer
    // lock. A second writer fails rather than sharing the database.
    lock_.Open(lockName, true);
    if (!lock_.Lock(detail::TGdbLock::lsWriter, true, lock_timeout_))
      Fail("SetGDBName: " + Base + ": another writer has the database open (waited " + std::to_string(lock_timeout_) +
           " ms).");
  } else {
    // A database that never had a writer of this kind has no lock file.
    (void)lock_.Open(lockName, false);
  }
  // The files are opened and read while no garbage collection swaps them.
  if (lock_.IsOpen() && !lock_.Lock(detail::TGdbLock::lsFiles, !ro, lock_timeout_))
    Fail("SetGDBName: " + Base + ": a garbage collection keeps the files (waited " + std::to_string(lock_timeout_) +
         " ms).");
  // Only a writer may complete an interrupted garbage collection; a reader that finds the marker
  // refuses to open.
  if (!ro)
    FinishInterruptedCompaction();
  else if (detail::FileExists(Base + kCompactionMarkerExt))
    Fail("SetGDBName: " + Base + ": an interrupted garbage collection must be completed by opening it for writing.");
  summary_.Open(Base + kSummaryExt, ro);
  // data_.Open reports whether it created the file, which LoadHeader needs to tell a new database
  // from an existing one.
  const bool dataCreated = data_.Open(Base + kDataExt, ro);
  // There are five index files, and a read-only opening skips those that do not exist.
  for (int i = 0; i < 5; ++i) {
    const std::string name = Base + kIndexExt[i];
    // Indexes can be rebuilt, so a read-only opening does without them.
    if (!ro || detail::FileExists(name)) ix_files_[i].Open(name, ro);
  }
  // writable_ is set before loading because LoadSummary, LoadHeader and CheckRecords repair files
  // only when writable.
  writable_ = !ro;
  // The order matters. The summary fills table_, the header check needs to know whether table_ is
  // empty, and the record checks need the data file size and raise the header's count. The index
  // steps then compare against the final table.
  LoadSummary();
  LoadHeader(dataCreated);
  CheckRecords();
  CheckAgainstIdIndex();
  LoadIndexes();
  // In lazy mode the index files stay empty while the database is open, so the disk never holds
  // indexes older than the summary. SaveAllIndexes writes them back.
  if (lazy_) EmptyIndexFiles();
  // A reader gives up its lock entirely once everything is in memory. A writer keeps the writer
  // lock and releases only the files lock.
  if (ro) lock_.Release();
  else lock_.Unlock(detail::TGdbLock::lsFiles);
}

void TGeoDB::LoadSummary() {
  const int64_t size = summary_.Size();
  // Example: a summary of 3 records plus 5 bytes gives n = 3 and a torn tail of 5 bytes.
  const int64_t n = size / kRecordBytes;
  // Capping the count at INT32_MAX - 1 records keeps 1-based entry numbers and NumEntries() + 1
  // within int32_t.
  if (n > INT32_MAX - 1) Fail("SetGDBName: " + summary_.Name() + ": too many records.");
  table_.resize(static_cast<size_t>(n));
  if (n > 0) summary_.ReadAt(table_.data(), n * kRecordBytes, 0);
  // A torn tail is the record of an addition the process did not live to
  // finish: it was never committed.
  if (size % kRecordBytes != 0) {
    warnings_.push_back(summary_.Name() + ": torn tail of " + std::to_string(size % kRecordBytes) + " bytes " +
                        (writable_ ? "cut off" : "ignored") + ".");
    // Only a writer shortens the file; a reader ignores the tail in memory and leaves the file
    // alone.
    if (writable_) summary_.Truncate(n * kRecordBytes);
  }
}

void TGeoDB::LoadHeader(bool DataFileCreated) {
  const int64_t size = data_.Size();
  // DataFileCreated marks a data file that was created by this opening.
  if (DataFileCreated || size < kHeaderBytes) {
    // A new database, or one whose creation was cut short before its header
    // was written: without items there is nothing a header could describe.
    if (!table_.empty())
      Fail("SetGDBName: " + data_.Name() + ": data file shorter than its header, but the summary holds items.");
    // The default header from ResetState is written only when writable; a reader just keeps it in
    // memory.
    if (writable_) data_.WriteAt(&header_, kHeaderBytes, 0);
    return;
  }
  data_.ReadAt(&header_, kHeaderBytes, 0);
  // A header whose description does not fit its field, or whose count is negative, is refused.
  if (!header_.Description.Valid() || header_.Count < 0)
    Fail("SetGDBName: " + data_.Name() + ": damaged header.");
}

void TGeoDB::CheckRecords() {
  const int64_t dataSize = data_.Size();
  const int32_t n = NumEntries();
  // Messages number records from 1, the way entries are numbered outside this class.
  auto bad = [&](int32_t k, const std::string& what) {
    Fail("SetGDBName: " + summary_.Name() + ": record " + std::to_string(k + 1) + ": " + what + ".");
  };
  int32_t maxID = 0;
  for (int32_t k = 0; k < n; ++k) {
    const TgdbData& r = table_[k];
    // gitUndefined is the highest accepted kind, and every kind above it is refused.
    if (r.ItemType > gitUndefined) bad(k, "item kind " + std::to_string(r.ItemType) + " out of range");
    if (!r.Name.Valid()) bad(k, "name length " + std::to_string(r.Name.Length) + " beyond its field");
    if (r.DataSize < 0) bad(k, "negative data size");
    if (r.ItemID <= 0) bad(k, "ItemID " + std::to_string(r.ItemID) + " not positive");
    if (std::isnan(r.LatLow) || std::isnan(r.LatHigh) || std::isnan(r.LongLow) || std::isnan(r.LongHigh))
      bad(k, "bounding box is not a number");
    const int64_t off = r.DataOffset();
    const int64_t bytes = r.DataBlockBytes();
    // Only records that own a block with a non-negative offset are checked. Their block must begin
    // after the header and end inside the data file.
    if (bytes > 0 || r.ItemType == gitBLOB)
      if (off >= 0 && (off < kHeaderBytes || off + bytes > dataSize)) bad(k, "data block outside the data file");
    maxID = std::max(maxID, r.ItemID);
  }
  // Never hand out an ItemID twice, even if the header lags behind.
  header_.Count = std::max(header_.Count, maxID);

  // A deletion cut short after moving the last record into the hole leaves
  // that record twice, the copy at the end: finishing the deletion is what
  // the caller asked for.
  std::vector<TIxItemIDRec> ids(static_cast<size_t>(n));
  // Each pair holds an ItemID and a 0-based position. Sorting by ItemID and then position puts
  // duplicates side by side, with the later position second.
  for (int32_t k = 0; k < n; ++k) ids[k] = {table_[k].ItemID, k};
  std::sort(ids.begin(), ids.end(),
            [](const TIxItemIDRec& a, const TIxItemIDRec& b) { return a.ItemID != b.ItemID ? a.ItemID < b.ItemID : a.Entry < b.Entry; });
  bool dropLast = false;
  for (size_t j = 1; j < ids.size(); ++j) {
    if (ids[j].ItemID != ids[j - 1].ItemID) continue;
    const int32_t first = ids[j - 1].Entry, second = ids[j].Entry;
    // Exactly one duplicate is forgiven: the later copy must be the last record and byte-for-byte
    // equal to the earlier one. Example: with 5 records, identical records at positions 1 and 4
    // drop position 4. A duplicate anywhere else, or a second one, fails the opening.
    if (!dropLast && second == n - 1 && std::memcmp(&table_[first], &table_[second], sizeof(TgdbData)) == 0)
      dropLast = true;
    else
      bad(second, "ItemID " + std::to_string(ids[j].ItemID) + " used twice");
  }
  if (dropLast) {
    // The copy is always removed from memory, but only a writer cuts it from the file.
    table_.pop_back();
    if (writable_) summary_.Truncate(int64_t(table_.size()) * kRecordBytes);
  }
}

void TGeoDB::SetLazyWrite(bool Value) {
  // Turning lazy mode off writes the indexes at once; turning it on empties the index files, as at
  // opening.
  if (Value == lazy_) return;
  lazy_ = Value;
  if (!Value && IsOpen()) SaveAllIndexes();
  if (Value && IsOpen()) EmptyIndexFiles();
}

void TGeoDB::EmptyIndexFiles() {
  // A reader never touches the index files.
  if (!writable_) return;
  for (auto& f : ix_files_)
    if (f.IsOpen()) f.Truncate(0);
}

void TGeoDB::CheckAgainstIdIndex() {
  // Indexes follow the summary: after a crash they lag behind, or list the
  // one item whose deletion was cut short. ItemIDs beyond that were
  // committed and are gone from the summary.
  detail::TGdbFile& f = ix_files_[kIxID];
  // Without an ID index file there is nothing to compare against.
  if (!f.IsOpen()) return;
  const int64_t size = f.Size();
  // Each item-ID record is 8 bytes. A size that is not a multiple of 8, or is too large, counts as
  // damage, and the index is left to be rebuilt.
  if (size % 8 != 0 || size / 8 > int64_t(INT32_MAX)) return;  // a damaged index is rebuilt
  std::vector<TIxItemIDRec> ix(static_cast<size_t>(size / 8));
  if (!ix.empty()) f.ReadAt(ix.data(), size, 0);
  std::vector<int32_t> have;
  have.reserve(table_.size());
  for (const TgdbData& r : table_) have.push_back(r.ItemID);
  std::sort(have.begin(), have.end());
  std::vector<int32_t> missing;
  for (const TIxItemIDRec& r : ix)
    if (r.ItemID > 0 && !std::binary_search(have.begin(), have.end(), r.ItemID)) missing.push_back(r.ItemID);
  // No missing ID, or one (the cut-short deletion), is normal; two or more mean committed items
  // are gone.
  if (missing.size() <= 1) return;
  std::string list;
  // The message lists at most ten ItemIDs, followed by "...".
  for (size_t k = 0; k < missing.size() && k < 10; ++k) list += (k ? ", " : "") + std::to_string(missing[k]);
  if (missing.size() > 10) list += ", ...";
  const std::string what = summary_.Name() + ": " + std::to_string(missing.size()) +
                           " items of the item-ID index are missing from the summary (ItemIDs " + list + ")";
  // Without recover_ the opening fails. With it, the database opens on what remains and the loss
  // is kept as a warning.
  if (!recover_) Fail("SetGDBName: " + what + "; set RecoverDamage to open what is left.");
  warnings_.push_back(what + "; opened without them.");
}

void TGeoDB::WriteHeader(const char* Operation) {
  try {
    // A platform error while writing the header becomes a GeoDB error that names the operation.
    data_.WriteAt(&header_, kHeaderBytes, 0);
  } catch (const QEL_platform::Exception&) {
    Fail(std::string(Operation) + ": cannot open database.");
  }
}

void TGeoDB::SetDescription(const std::string& Description) {
  // On a closed database both setters do nothing; on a read-only one they throw.
  if (!IsOpen()) return;
  RequireWritable("SetDescription");
  // Descriptions longer than kMaxDescriptionLength are cut rather than refused.
  header_.Description.Set(Description.substr(0, kMaxDescriptionLength));
  WriteHeader("SetDescription");
}

void TGeoDB::SetRevision(int32_t Revision) {
  if (!IsOpen()) return;
  RequireWritable("SetRevision");
  header_.Revision = Revision;
  WriteHeader("SetRevision");
}

// --- Adding and replacing -------------------------------------------------

int32_t TGeoDB::Store(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, bool Closed, TgdbItem ItemType,
                      uint8_t Category, double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4,
                      float F5, int32_t IntAttrib2, const TMetaInfo& MetaInfo, const void* Data, int64_t Size,
                      const std::string& SourceFile) {
  // Entry 0 means add. Any other value is the 1-based entry to replace, which the public callers
  // check with ValidEntry first.
  const bool adding = Entry == 0;
  const char* op = adding ? "AddData" : "ReplaceData";
  RequireWritable(op);
  if (ItemType > gitUndefined) Fail(std::string(op) + ": invalid item kind.");
  // This limit matches the one LoadSummary enforces at opening.
  if (adding && NumEntries() == INT32_MAX - 1) Fail(std::string(op) + ": the database is full.");
  Progress(0);

  TgdbData rec;
  rec.DataSize = 0;
  ClearGdbData(rec);
  rec.Name.Set(Name, ' ');
  rec.Category = Category;
  rec.IntAttrib1 = IntAttrib1;
  rec.IntAttrib2 = IntAttrib2;
  rec.DateTime = Date;
  // For non-polygon kinds, F1..F4 are taken as the bounding box; polygon kinds recompute it from
  // their coordinates below.
  rec.LatLow = F1;
  rec.LatHigh = F2;
  rec.LongLow = F3;
  rec.LongHigh = F4;
  rec.FloatAttrib = F5;
  rec.ItemType = ItemType;

  // Everything that can refuse the change is checked before the first byte
  // is written.
  TGdbFile source;
  if (IsPolygonKind(ItemType)) {
    if (Coords.size() > size_t(INT32_MAX)) Fail(std::string(op) + ": too many coordinates.");
    rec.Closed = Closed;
    // The box starts inverted so the first coordinate sets all four sides. An empty polygon keeps
    // LatLow 90 above LatHigh -90.
    rec.LatLow = 90, rec.LatHigh = -90, rec.LongLow = 180, rec.LongHigh = -180;
    for (const TSCoords& c : Coords) {
      if (c.Lat < rec.LatLow) rec.LatLow = c.Lat;
      if (c.Lat > rec.LatHigh) rec.LatHigh = c.Lat;
      if (c.Long < rec.LongLow) rec.LongLow = c.Long;
      if (c.Long > rec.LongHigh) rec.LongHigh = c.Long;
    }
    // DataSize counts coordinates for polygon kinds and bytes for BLOBs.
    rec.DataSize = static_cast<int32_t>(Coords.size());
  } else if (ItemType == gitBLOB) {
    if (!SourceFile.empty()) {
      // For a BLOB read from a file, the file's size overrides Size. When stat succeeds, a value
      // derived from the file's modification time replaces Date.
      source.Open(SourceFile, true);
      struct stat st;
      if (::stat(SourceFile.c_str(), &st) == 0) rec.DateTime = double(st.st_mtime) / 86400.0 + 25569.0;
      Size = source.Size();
    }
    // BLOBs of 2 GiB or more are refused, and a negative Size stores 0 bytes.
    if (Size > INT32_MAX) Fail(std::string(op) + ": BLOB of 2 GiB or more.");
    rec.DataSize = static_cast<int32_t>(std::max<int64_t>(Size, 0));
  }
  // This runs after the polygon box has been computed, so it covers given and computed boxes
  // alike.
  if (std::isnan(rec.LatLow) || std::isnan(rec.LatHigh) || std::isnan(rec.LongLow) || std::isnan(rec.LongHigh))
    Fail(std::string(op) + ": bounding box value is not a number.");
  const bool hasBlock = IsPolygonKind(ItemType) || ItemType == gitBLOB;
  // Every block is appended at the end of the data file. A replacement writes a new block and
  // leaves the old one where it was.
  const int64_t blockStart = hasBlock ? data_.Size() : -1;
  // The offset must fit DataPos, an int32_t that holds the unsigned 32-bit offset.
  if (blockStart > kMaxBlockStart) Fail(std::string(op) + ": the data file has grown beyond 4 GiB of offsets.");

  if (adding) {
    // The header with the new count is written before any block or record. A later failure
    // therefore leaves that ItemID used and never given out again; only a failed header write
    // takes the count back.
    ++header_.Count;
    try {
      WriteHeader(op);
    } catch (...) {
      --header_.Count;
      throw;
    }
    rec.ItemID = header_.Count;
  } else {
    // Replacing keeps the item's ItemID.
    rec.ItemID = table_[Entry - 1].ItemID;
  }
  if (hasBlock) {
    rec.DataPos = static_cast<int32_t>(static_cast<uint32_t>(blockStart));
    AppendBlock(rec, blockStart, Coords, MetaInfo, Data, source);
  }

  // The commit point: one write of the whole record.
  const int32_t entry = adding ? NumEntries() + 1 : Entry;
  // Adding writes at position NumEntries(), just past the last record. A torn write there is the
  // tail that LoadSummary cuts off.
  summary_.WriteAt(&rec, kRecordBytes, int64_t(entry - 1) * kRecordBytes);
  if (adding) {
    table_.push_back(rec);
  } else {
    // The old index entries are removed while table_ still holds the old record; the new record is
    // indexed afterwards.
    RemoveIndexEntries(entry);
    table_[entry - 1] = rec;
  }
  InsertIntoIndex(entry, rec);
  // Without lazy mode, every change saves the indexes at once.
  if (!lazy_) SaveAllIndexes();
  Progress(100);
  return entry;
}

void TGeoDB::AppendBlock(const TgdbData& Rec, int64_t Start, const TgdbPolygon& Coords, const TMetaInfo& MetaInfo,
                         const void* Data, TGdbFile& Source) {
  int64_t at = Start;
  if (IsPolygonKind(static_cast<TgdbItem>(Rec.ItemType))) {
    // The block is written in chunks of kBlockBytes, with progress reported after each. Example: a
    // total of 2.5 chunks gives three writes and progress 40, 80 and 100.
    const int64_t total = int64_t(Coords.size()) * int64_t(sizeof(TSCoords));
    const auto* bytes = reinterpret_cast<const char*>(Coords.data());
    for (int64_t done = 0; done < total;) {
      const int64_t n = std::min(kBlockBytes, total - done);
      data_.WriteAt(bytes + done, n, at + done);
      done += n;
      Progress(static_cast<int32_t>(std::lround(double(done) * 100 / double(total))));
    }
    return;
  }
  // A BLOB block is its TMetaInfo followed by DataSize bytes of data.
  data_.WriteAt(&MetaInfo, sizeof(TMetaInfo), at);
  at += sizeof(TMetaInfo);
  const int64_t total = Rec.DataSize;
  std::vector<char> buffer;
  for (int64_t done = 0; done < total;) {
    const int64_t n = std::min(kBlockBytes, total - done);
    const char* chunk;
    // Data comes from the open source file when there is one, otherwise from the caller's memory
    // at Data.
    if (Source.IsOpen()) {
      buffer.resize(static_cast<size_t>(n));
      Source.ReadAt(buffer.data(), n, done);
      chunk = buffer.data();
    } else {
      chunk = static_cast<const char*>(Data) + done;
    }
    data_.WriteAt(chunk, n, at + done);
    done += n;
    Progress(static_cast<int32_t>(std::lround(double(done) * 100 / double(total))));
  }
}

int32_t TGeoDB::AddData(const TgdbName& Name, const TgdbPolygon& Coords, bool Closed, TgdbItem ItemType,
                        uint8_t Category, double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4,
                        float F5, int32_t IntAttrib2, const TMetaInfo& MetaInfo, const void* Data, int32_t Size,
                        bool FromFile) {
  // On a closed database AddData returns -1 instead of throwing.
  if (!IsOpen()) return -1;
  // With FromFile set, the BLOB is read from the path held in MetaInfo.FilePath, and an empty path
  // is refused.
  const std::string source = ItemType == gitBLOB && FromFile ? MetaInfo.FilePath.Str() : std::string();
  if (ItemType == gitBLOB && FromFile && source.empty()) Fail("AddData: no BLOB source file named.");
  return Store(0, Name, Coords, Closed, ItemType, Category, Date, IntAttrib1, F1, F2, F3, F4, F5, IntAttrib2,
               MetaInfo, Data, Size, source);
}

bool TGeoDB::ReplaceData(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, bool Closed,
                         TgdbItem ItemType, uint8_t Category, double Date, int32_t IntAttrib1, float F1, float F2,
                         float F3, float F4, float F5, int32_t IntAttrib2, const TMetaInfo& MetaInfo,
                         const void* Data, int32_t Size, bool FromFile) {
  // ReplaceData returns false for any entry that ValidEntry refuses, before any other check.
  if (!ValidEntry(Entry)) return false;
  const std::string source = ItemType == gitBLOB && FromFile ? MetaInfo.FilePath.Str() : std::string();
  if (ItemType == gitBLOB && FromFile && source.empty()) Fail("ReplaceData: no BLOB source file named.");
  Store(Entry, Name, Coords, Closed, ItemType, Category, Date, IntAttrib1, F1, F2, F3, F4, F5, IntAttrib2, MetaInfo,
        Data, Size, source);
  return true;
}

namespace {
// These shared empty coordinates and zeroed meta information serve kinds that have neither.
const TgdbPolygon kNoCoords;
const TMetaInfo kNoMeta{};
}  // namespace

// Each use defines an Add and Replace pair with a fixed Closed value: lakes are always closed, and
// rivers, roads and routes always open.
#define QEL_GEODB_POLYGON_OPS(Kind, Item, ClosedValue)                                                              \
  int32_t TGeoDB::Add##Kind(const TgdbName& Name, const TgdbPolygon& Coords, double Date, int32_t IntAttrib1,      \
                            float F1, float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2) { \
    return AddData(Name, Coords, ClosedValue, Item, Category, Date, IntAttrib1, F1, F2, F3, F4, F5, IntAttrib2,     \
                   kNoMeta, nullptr, 0, false);                                                                     \
  }                                                                                                                 \
  bool TGeoDB::Replace##Kind(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, double Date,           \
                             int32_t IntAttrib1, float F1, float F2, float F3, float F4, float F5, uint8_t Category, \
                             int32_t IntAttrib2) {                                                                  \
    return ReplaceData(Entry, Name, Coords, ClosedValue, Item, Category, Date, IntAttrib1, F1, F2, F3, F4, F5,      \
                       IntAttrib2, kNoMeta, nullptr, 0, false);                                                     \
  }
QEL_GEODB_POLYGON_OPS(Lake, gitLake, true)
QEL_GEODB_POLYGON_OPS(River, gitRiver, false)
QEL_GEODB_POLYGON_OPS(Road, gitRoad, false)
QEL_GEODB_POLYGON_OPS(Route, gitRoute, false)
#undef QEL_GEODB_POLYGON_OPS

#define QEL_GEODB_CLOSABLE_OPS(Kind, Item)                                                                          \
  int32_t TGeoDB::Add##Kind(const TgdbName& Name, const TgdbPolygon& Coords, bool Closed, double Date,             \
                            int32_t IntAttrib1, float F1, float F2, float F3, float F4, float F5, uint8_t Category,  \
                            int32_t IntAttrib2) {                                                                   \
    return AddData(Name, Coords, Closed, Item, Category, Date, IntAttrib1, F1, F2, F3, F4, F5, IntAttrib2, kNoMeta, \
                   nullptr, 0, false);                                                                              \
  }                                                                                                                 \
  bool TGeoDB::Replace##Kind(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, bool Closed,          \
                             double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4, float F5,      \
                             uint8_t Category, int32_t IntAttrib2) {                                                \
    return ReplaceData(Entry, Name, Coords, Closed, Item, Category, Date, IntAttrib1, F1, F2, F3, F4, F5,           \
                       IntAttrib2, kNoMeta, nullptr, 0, false);                                                     \
  }
QEL_GEODB_CLOSABLE_OPS(Border, gitBorder)
QEL_GEODB_CLOSABLE_OPS(City, gitCity)
#undef QEL_GEODB_CLOSABLE_OPS

int32_t TGeoDB::AddTown(const TgdbName& Name, double Date, int32_t IntAttrib1, const TSCoords& Position, float F,
                        uint8_t Category, int32_t IntAttrib2) {
  // A town's position is stored as a box of zero size, with low and high equal on each axis.
  return AddData(Name, kNoCoords, false, gitTown, Category, Date, IntAttrib1, Position.Lat, Position.Lat,
                 Position.Long, Position.Long, F, IntAttrib2, kNoMeta, nullptr, 0, false);
}

bool TGeoDB::ReplaceTown(int32_t Entry, const TgdbName& Name, double Date, int32_t IntAttrib1,
                         const TSCoords& Position, float F, uint8_t Category, int32_t IntAttrib2) {
  return ReplaceData(Entry, Name, kNoCoords, false, gitTown, Category, Date, IntAttrib1, Position.Lat, Position.Lat,
                     Position.Long, Position.Long, F, IntAttrib2, kNoMeta, nullptr, 0, false);
}

int32_t TGeoDB::AddBLOB(const std::string& FileName, double Date, int32_t IntAttrib1, float F1, float F2, float F3,
                        float F4, float F5, uint8_t Category, int32_t IntAttrib2, const TMetaInfo& MetaInfo) {
  // One file name serves as the source, as the source of the item name, and as the stored path.
  return AddBLOB(FileName, FileName, FileName, Date, IntAttrib1, F1, F2, F3, F4, F5, Category, IntAttrib2, MetaInfo);
}

int32_t TGeoDB::AddBLOB(const std::string& FileName, const std::string& NameSource, double Date, int32_t IntAttrib1,
                        float F1, float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2,
                        const TMetaInfo& MetaInfo) {
  return AddBLOB(FileName, NameSource, FileName, Date, IntAttrib1, F1, F2, F3, F4, F5, Category, IntAttrib2,
                 MetaInfo);
}

int32_t TGeoDB::AddBLOB(const std::string& FileName, const std::string& NameSource, const std::string& StoredPath,
                        double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4, float F5,
                        uint8_t Category, int32_t IntAttrib2, const TMetaInfo& MetaInfo) {
  if (!IsOpen()) return -1;
  if (FileName.empty()) Fail("AddBLOB: no source file named.");
  // The source is read under its full name; only the stored copy of the
  // path is cut to its field.
  TMetaInfo meta = MetaInfo;
  // Set may cut the stored path to fit its field.
  meta.FilePath.Set(StoredPath);
  // The item name is the leaf of NameSource, without its directory.
  return Store(0, QEL_filesys::StripPath(NameSource), kNoCoords, false, gitBLOB, Category, Date, IntAttrib1, F1, F2,
               F3, F4, F5, IntAttrib2, meta, nullptr, 0, FileName);
}

int32_t TGeoDB::AddBLOB(const TgdbName& Name, double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4,
                        float F5, uint8_t Category, int32_t IntAttrib2, const TMetaInfo& MetaInfo, const void* Data,
                        int32_t Size) {
  return AddData(Name, kNoCoords, false, gitBLOB, Category, Date, IntAttrib1, F1, F2, F3, F4, F5, IntAttrib2,
                 MetaInfo, Data, Size, false);
}

int32_t TGeoDB::AddBLOB(const TgdbName& Name, double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4,
                        float F5, uint8_t Category, int32_t IntAttrib2, const TMetaInfo& MetaInfo,
                        const TMemoryStream& Stream) {
  if (!IsOpen()) return -1;
  // The stream's memory and size are stored as an in-memory BLOB, with no source file.
  return Store(0, Name, kNoCoords, false, gitBLOB, Category, Date, IntAttrib1, F1, F2, F3, F4, F5, IntAttrib2,
               MetaInfo, Stream.Memory(), const_cast<TMemoryStream&>(Stream).Size(), std::string());
}

bool TGeoDB::ReplaceBLOB(int32_t Entry, const std::string& FileName, double Date, int32_t IntAttrib1, float F1,
                         float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2,
                         const TMetaInfo& MetaInfo) {
  if (!ValidEntry(Entry)) return false;
  if (FileName.empty()) Fail("ReplaceBLOB: no source file named.");
  TMetaInfo meta = MetaInfo;
  // Here the full FileName is both the file that is read and the stored path.
  meta.FilePath.Set(FileName);
  Store(Entry, QEL_filesys::StripPath(FileName), kNoCoords, false, gitBLOB, Category, Date, IntAttrib1, F1, F2, F3,
        F4, F5, IntAttrib2, meta, nullptr, 0, FileName);
  return true;
}

bool TGeoDB::ReplaceBLOB(int32_t Entry, const TgdbName& Name, double Date, int32_t IntAttrib1, float F1, float F2,
                         float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2,
                         const TMetaInfo& MetaInfo, const void* Data, int32_t Size) {
  return ReplaceData(Entry, Name, kNoCoords, false, gitBLOB, Category, Date, IntAttrib1, F1, F2, F3, F4, F5,
                     IntAttrib2, MetaInfo, Data, Size, false);
}

bool TGeoDB::ReplaceBLOB(int32_t Entry, const TgdbName& Name, double Date, int32_t IntAttrib1, float F1, float F2,
                         float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2,
                         const TMetaInfo& MetaInfo, const TMemoryStream& Stream) {
  if (!ValidEntry(Entry)) return false;
  Store(Entry, Name, kNoCoords, false, gitBLOB, Category, Date, IntAttrib1, F1, F2, F3, F4, F5, IntAttrib2, MetaInfo,
        Stream.Memory(), const_cast<TMemoryStream&>(Stream).Size(), std::string());
  return true;
}

// --- Deleting and changing in place ----------------------------------------

bool TGeoDB::DeleteData(int32_t Entry) {
  if (!ValidEntry(Entry)) return false;
  RequireWritable("DeleteData");
  // hole is the 0-based position being deleted, and last is the 0-based position of the final
  // record.
  const int32_t hole = Entry - 1, last = NumEntries() - 1;
  // Moving the last record into the hole is the commit point; a crash before
  // the file is shortened leaves a duplicate that the next opening drops.
  if (hole != last) summary_.WriteAt(&table_[last], kRecordBytes, int64_t(hole) * kRecordBytes);
  // The final slot is removed whether or not a record was moved; deleting the last entry needs
  // only this step.
  summary_.Truncate(int64_t(last) * kRecordBytes);
  // The deleted item's index entries are removed first, while table_ still holds it.
  RemoveIndexEntries(Entry);
  if (hole != last) {
    const TgdbData& moved = table_[last];
    // The moved record's item-ID and edge index entries are renumbered from its old position to
    // the hole.
    auto id = std::lower_bound(ix_id_.begin(), ix_id_.end(), moved.ItemID,
                               [](const TIxItemIDRec& r, int32_t v) { return r.ItemID < v; });
    if (id != ix_id_.end() && id->Entry == last) id->Entry = hole;
    for (int e = 0; e < 4; ++e) ix_edge_[e][FindInEdgeIndex(e, last)].Entry = hole;
    table_[hole] = moved;
  }
  table_.pop_back();
  // Any cached boxes are dropped because positions have changed.
  InvalidateBoxes();
  if (!lazy_) SaveAllIndexes();
  return true;
}

bool TGeoDB::UpdateBasicData(int32_t Entry, const TgdbData& Data) {
  if (!ValidEntry(Entry)) return false;
  RequireWritable("UpdateBasicData");
  // The update starts from the stored record, so the kind, ItemID and data block stay as they are;
  // only the name, attributes and date change.
  TgdbData rec = table_[Entry - 1];
  rec.Name.Set(Data.Name.Str(), ' ');
  rec.FloatAttrib = Data.FloatAttrib;
  rec.Category = Data.Category;
  rec.IntAttrib1 = Data.IntAttrib1;
  rec.IntAttrib2 = Data.IntAttrib2;
  rec.DateTime = Data.DateTime;
  // Polygon kinds keep the box computed from their coordinates. Other kinds take the new box,
  // which must not contain NaN.
  if (!IsPolygonKind(static_cast<TgdbItem>(rec.ItemType))) {
    if (std::isnan(Data.LatLow) || std::isnan(Data.LatHigh) || std::isnan(Data.LongLow) || std::isnan(Data.LongHigh))
      Fail("UpdateBasicData: bounding box value is not a number.");
    rec.LatLow = Data.LatLow;
    rec.LatHigh = Data.LatHigh;
    rec.LongLow = Data.LongLow;
    rec.LongHigh = Data.LongHigh;
  }
  // As in Store, the summary is written first, then memory and the indexes.
  summary_.WriteAt(&rec, kRecordBytes, int64_t(Entry - 1) * kRecordBytes);
  RemoveIndexEntries(Entry);
  table_[Entry - 1] = rec;
  InsertIntoIndex(Entry, rec);
  if (!lazy_) SaveAllIndexes();
  return true;
}

// --- Reading ----------------------------------------------------------------

const TgdbData* TGeoDB::BlobRecord(int32_t Entry) const {
  if (!ValidEntry(Entry)) return nullptr;
  const TgdbData& r = table_[Entry - 1];
  // Only a BLOB record with a non-negative block offset is returned. Every other entry gives
  // nullptr, so the callers return false.
  return r.ItemType == gitBLOB && r.DataOffset() >= 0 ? &r : nullptr;
}

bool TGeoDB::RetrievePolygon(int32_t Entry, TgdbPolygon& Coords) {
  if (!IsOpen()) return false;
  Progress(0);
  bool ok = false;
  if (ValidEntry(Entry)) {
    const TgdbData& r = table_[Entry - 1];
    if (IsPolygonKind(static_cast<TgdbItem>(r.ItemType)) && r.DataOffset() >= 0) {
      // Reading goes into a new vector that replaces Coords only after all chunks have arrived, so
      // a failed read leaves the caller's vector untouched.
      TgdbPolygon coords(static_cast<size_t>(r.DataSize));
      const int64_t total = int64_t(coords.size()) * int64_t(sizeof(TSCoords));
      auto* bytes = reinterpret_cast<char*>(coords.data());
      for (int64_t done = 0; done < total;) {
        const int64_t n = std::min(kBlockBytes, total - done);
        data_.ReadAt(bytes + done, n, r.DataOffset() + done);
        done += n;
        Progress(static_cast<int32_t>(std::lround(double(done) * 100 / double(total))));
      }
      Coords = std::move(coords);
      ok = true;
    }
  }
  // Progress ends at 100 even when nothing was read.
  Progress(100);
  return ok;
}

bool TGeoDB::GetMetaInfo(int32_t Entry, TMetaInfo& MetaInfo) {
  const TgdbData* r = BlobRecord(Entry);
  if (r == nullptr) return false;
  // The meta information sits at the start of the BLOB's block.
  data_.ReadAt(&MetaInfo, sizeof MetaInfo, r->DataOffset());
  return true;
}

bool TGeoDB::UpdateMetaInfo(int32_t Entry, const TMetaInfo& MetaInfo) {
  const TgdbData* r = BlobRecord(Entry);
  if (r == nullptr) return false;
  RequireWritable("UpdateMetaInfo");
  // The new meta information overwrites the old in place, and the block's size does not change.
  data_.WriteAt(&MetaInfo, sizeof MetaInfo, r->DataOffset());
  return true;
}

void TGeoDB::CopyBlobOut(const TgdbData& Rec, const std::function<void(const char*, int64_t)>& Sink) {
  const int64_t total = Rec.DataSize;
  // The data starts after the TMetaInfo at the block's start. One buffer of at most kBlockBytes is
  // reused, and an empty BLOB reads nothing.
  std::vector<char> buffer(static_cast<size_t>(std::min(kBlockBytes, total)));
  for (int64_t done = 0; done < total;) {
    const int64_t n = std::min(kBlockBytes, total - done);
    data_.ReadAt(buffer.data(), n, Rec.DataOffset() + int64_t(sizeof(TMetaInfo)) + done);
    Sink(buffer.data(), n);
    done += n;
    Progress(static_cast<int32_t>(std::lround(double(done) * 100 / double(total))));
  }
}

bool TGeoDB::RetrieveBLOB(int32_t Entry, const std::string& FileName, TMetaInfo& MetaInfo) {
  const TgdbData* r = BlobRecord(Entry);
  if (r == nullptr) return false;
  Progress(0);
  std::string name = FileName;
  // When the name is empty or ends in '/', the item name is appended as the file name after
  // ReduceStringToFN83CompliantChars reduces it.
  if (name.empty() || name.back() == '/') name += QEL_stringl::ReduceStringToFN83CompliantChars(r->Name.Str());
  const std::string leaf = QEL_filesys::StripPath(name);
  // A leaf that is empty, "." or ".." is refused before any file is created.
  if (leaf.empty() || leaf == "." || leaf == "..") Fail("RetrieveBLOB: invalid filename.");
  TMetaInfo meta;
  data_.ReadAt(&meta, sizeof meta, r->DataOffset());
  QEL_platform::TAtomicFileStream out(name);
  CopyBlobOut(*r, [&](const char* p, int64_t n) { out.WriteBuffer(p, n); });
  out.Commit();
  // MetaInfo is handed out only after Commit, so a failure leaves the caller's copy unchanged.
  MetaInfo = meta;
  Progress(100);
  return true;
}

bool TGeoDB::RetrieveBLOB(int32_t Entry, TMetaInfo& MetaInfo, void* Buffer, int32_t SizeOfBlobData) {
  const TgdbData* r = BlobRecord(Entry);
  if (r == nullptr) return false;
  Progress(0);
  data_.ReadAt(&MetaInfo, sizeof MetaInfo, r->DataOffset());
  // Buffer must hold the whole BLOB, and a null Buffer is accepted only for an empty BLOB.
  // MetaInfo has already been filled when this check throws.
  if (r->DataSize > SizeOfBlobData || (Buffer == nullptr && r->DataSize > 0))
    Fail("RetrieveBLOB: BLOB to be retrieved is larger than SizeOfBlobData.");
  auto* out = static_cast<char*>(Buffer);
  CopyBlobOut(*r, [&](const char* p, int64_t n) {
    std::memcpy(out, p, static_cast<size_t>(n));
    out += n;
  });
  Progress(100);
  return true;
}

bool TGeoDB::RetrieveBLOB(int32_t Entry, TMetaInfo& MetaInfo, TMemoryStream& Stream) {
  const TgdbData* r = BlobRecord(Entry);
  if (r == nullptr) return false;
  Progress(0);
  data_.ReadAt(&MetaInfo, sizeof MetaInfo, r->DataOffset());
  // The stream is sized to the BLOB and rewound, so its earlier contents are replaced rather than
  // appended to.
  Stream.SetSize(r->DataSize);
  Stream.SetPosition(0);
  CopyBlobOut(*r, [&](const char* p, int64_t n) { Stream.WriteBuffer(p, n); });
  Progress(100);
  return true;
}

TgdbData TGeoDB::GetSumdata(int32_t i) const {
  // An empty table gives a zeroed record with DataPos -1 and kind gitUndefined.
  if (table_.empty()) {
    TgdbData none;
    std::memset(&none, 0, sizeof none);
    none.DataPos = -1;
    none.ItemType = gitUndefined;
    return none;
  }
  // Out-of-range indexes are clamped: with 5 entries, 0 reads entry 1 and 9 reads entry 5.
  return table_[std::clamp(i, 1, NumEntries()) - 1];
}

}  // namespace QEL_GeoDB
