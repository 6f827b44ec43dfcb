// TGeoDB: a small spatial database of geographic items in seven files.
//
// A database named B lives in B.qelgds (the 120-byte summary records, one per
// item), B.qelgdd (a 260-byte header, then the data blocks of polygons and
// BLOBs, appended), B.qelgi0 (the item-ID index) and B.qelgi1..4 (indexes of
// the four edges of the bounding boxes: LatLow, LatHigh, LongLow, LongHigh).
// The summary table and the indexes are held in memory while the database is
// open; polygon and BLOB data are read from the data file on demand.
//
// Entry numbers are 1-based positions in the summary table; they change when
// an item is deleted (the last item moves into the hole). ItemID is the
// stable key: handed out once (1, 2, 3, ...) and never reused.
//
// Searches: SearchForItemID and the GetClosest...Ix are binary searches on
// the sorted indexes, O(log n). SearchBoundingBox scans only the items whose
// lower edge lies within the query strip (plus the few items of unusual
// size), on compact copies of the boxes built on the first query after a
// change: O(log n + k) for a strip of k items. With LazyWrite the bounding-box
// indexes collect new records unsorted and sort them once when next needed,
// so a bulk load of n items costs O(n log n) rather than O(n^2).
//
// Durability. Every change is either wholly in the files or not at all,
// whenever the process dies: data blocks are written before the summary
// record that refers to them, a summary record is written by one system call
// (the commit point), and the indexes follow. On opening, a torn tail of the
// summary file is ignored (and cut off when writing is allowed), a deletion
// cut short between moving the last record and shortening the file is
// completed, and indexes that do not match the summary table exactly are
// rebuilt from it. Data blocks left unreferenced (replaced or deleted items,
// interrupted additions) cost only space; GarbageCollection reclaims it.
// None of this protects against a power failure: nothing is flushed to disk
// except during GarbageCollection.
//
// Damaged files: opening checks the header, every summary record (item kind
// 0..8, name length at most 59, non-negative DataSize, data block inside the
// data file, box values not NaN, ItemIDs unique and positive) and every index
// (length, entry range, sort order, agreement with the summary). A damaged
// summary or header raises EQELGeoDBError naming the file and the record; a
// damaged index is rebuilt. No read ever goes outside the files.
//
// Limits: offsets are 64-bit throughout; the stored DataPos field is 32 bits
// wide and read unsigned, so data blocks must start below 4 GiB (the file may
// grow beyond it by the last block). An addition that would start a block at
// or beyond 4 GiB, or a BLOB of 2 GiB or more, is refused with EQELGeoDBError
// before anything is written.
//
// Damage. A summary file whose length is no whole number of records has a
// torn tail: the record of an addition that never finished. It is cut off
// (when writing is allowed) and reported in Warnings(). A summary file that
// holds fewer records than its item-ID index lists (more than the one a
// deletion in progress explains) has lost committed items: opening raises
// EQELGeoDBError naming the missing ItemIDs, unless RecoverDamage is set, in
// which case the database opens with what is left and a warning.
//
// One writer at a time. Opening for writing takes an advisory lock (fcntl,
// per open file description) on the lock file B.qelgdl and holds it until the
// database is closed; a second writer, in this process or another, waits up
// to LockTimeout milliseconds and then gets EQELGeoDBError. Readers
// (ReadOnly) take no writer lock and never wait for one; every change is
// committed by one write of a summary record, so a reader opening meanwhile
// sees the database as it was before or after each change. Only the swap of
// files at the end of a garbage collection excludes readers, for the moment
// of the renames (a reader opening then waits, as long as LockTimeout). The
// lock is released by the system when the process dies.
//
// Not thread-safe: one component is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/geo/geodb/geodb_file.h>
#include <qel/geo/geodb/geodb_types.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>

namespace QEL_GeoDB {

using QEL_platform::TComponent;
using QEL_platform::TMemoryStream;
using QEL_qelbase::TOnPercentDoneEvent;

// A set of item kinds for SearchBoundingBox: bit k stands for kind k.
inline constexpr uint32_t KindBit(TgdbItem Kind) { return 1u << Kind; }
inline constexpr uint32_t kAllKinds = 0x1FF;

class TGeoDB : public TComponent {
 public:
  explicit TGeoDB(TComponent* AOwner = nullptr);
  // Saves the indexes when LazyWrite is on.
  ~TGeoDB() override;

  // --- Opening and closing ---------------------------------------------------
  // Opens the database named Name without its extension, creating the
  // missing files (unless ReadOnly); "" closes the open database (saving the
  // indexes first when LazyWrite is on, and switching LazyWrite off). A
  // database already open is closed first. Errors: EInOutError for files that
  // cannot be opened (in ReadOnly mode also a missing summary or data file:
  // nothing is ever created then), EQELGeoDBError for damaged files. After a
  // failed open no database is open.
  void SetGDBName(const std::string& Name);
  // B, the name of the open database ("" when closed).
  std::string GetGDBName() const { return base_; }
  bool IsOpen() const { return summary_.IsOpen(); }

  // Takes effect at the next opening. A read-only database refuses every
  // change with EQELGeoDBError; damaged indexes are rebuilt in memory only.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool Value) { read_only_ = Value; }

  // How long (milliseconds) an opening waits for another writer to close
  // the database; default 10000.
  int32_t LockTimeout() const { return lock_timeout_; }
  void SetLockTimeout(int32_t Ms) { lock_timeout_ = Ms < 0 ? 0 : Ms; }
  // Takes effect at the next opening: open a database that lost committed
  // records (see Damage above) instead of refusing it.
  bool RecoverDamage() const { return recover_; }
  void SetRecoverDamage(bool Value) { recover_ = Value; }
  // What the last opening found and repaired (a torn tail cut off, missing
  // records accepted), one sentence each.
  const std::vector<std::string>& Warnings() const { return warnings_; }

  // With LazyWrite the index files are emptied at the first opportunity and
  // written when it is switched off or the database is closed, so indexes
  // on disk never claim items the summary lacks.
  bool LazyWrite() const { return lazy_; }
  // Switching it off saves all five indexes.
  void SetLazyWrite(bool Value);

  int32_t NumEntries() const { return static_cast<int32_t>(table_.size()); }

  TOnPercentDoneEvent OnPercentDone;

  // --- Header ------------------------------------------------------------------
  std::string GetDescription() const { return header_.Description.Str(); }
  // Stores the first 60 characters and rewrites the header; nothing happens
  // when no database is open.
  void SetDescription(const std::string& Description);
  int32_t GetRevision() const { return header_.Revision; }
  void SetRevision(int32_t Revision);
  int32_t GetDBVersion() const { return header_.DBVersion; }
  // The last ItemID handed out.
  int32_t GetLastItemID() const { return header_.Count; }

  // Rewrites index file Index (0 item IDs, 1..4 the box edges) from memory;
  // nothing happens when no database is open or Index is outside 0..4.
  void SaveIndex(int32_t Index);

  // --- Adding --------------------------------------------------------------
  // Each returns the entry number of the new item (NumEntries after the
  // call), or -1 when no database is open. Names are cut to 59 characters.
  // Polygon kinds take their box from Coords (F1..F4 are ignored; an empty
  // polygon gets the inverted box 90, -90, 180, -180); a town's box is its
  // position. Errors: EQELGeoDBError for a read-only database, a box value
  // that is NaN or a file limit; EInOutError from the files.
  int32_t AddBorder(const TgdbName& Name, const TgdbPolygon& Coords, bool Closed, double Date, int32_t IntAttrib1,
                    float F1, float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2);
  int32_t AddCity(const TgdbName& Name, const TgdbPolygon& Coords, bool Closed, double Date, int32_t IntAttrib1,
                  float F1, float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2);
  int32_t AddTown(const TgdbName& Name, double Date, int32_t IntAttrib1, const TSCoords& Position, float F,
                  uint8_t Category, int32_t IntAttrib2);
  // Lakes are closed, rivers, roads and routes open.
  int32_t AddLake(const TgdbName& Name, const TgdbPolygon& Coords, double Date, int32_t IntAttrib1, float F1, float F2,
                  float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2);
  int32_t AddRiver(const TgdbName& Name, const TgdbPolygon& Coords, double Date, int32_t IntAttrib1, float F1,
                   float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2);
  int32_t AddRoad(const TgdbName& Name, const TgdbPolygon& Coords, double Date, int32_t IntAttrib1, float F1, float F2,
                  float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2);
  int32_t AddRoute(const TgdbName& Name, const TgdbPolygon& Coords, double Date, int32_t IntAttrib1, float F1,
                   float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2);
  // A BLOB copied from the file FileName (read under its full name, however
  // long); its name is the file-name part of FileName (or of NameSource), its
  // date the file's modification time, MetaInfo.FilePath the first 127
  // characters of FileName (or of StoredPath). A missing source raises
  // EInOutError before anything is written; a source of 2 GiB or more
  // raises EQELGeoDBError.
  int32_t AddBLOB(const std::string& FileName, double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4,
                  float F5, uint8_t Category, int32_t IntAttrib2, const TMetaInfo& MetaInfo);
  int32_t AddBLOB(const std::string& FileName, const std::string& NameSource, double Date, int32_t IntAttrib1,
                  float F1, float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2,
                  const TMetaInfo& MetaInfo);
  int32_t AddBLOB(const std::string& FileName, const std::string& NameSource, const std::string& StoredPath,
                  double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4, float F5, uint8_t Category,
                  int32_t IntAttrib2, const TMetaInfo& MetaInfo);
  // A BLOB of Size bytes from memory (Size < 0 is taken as 0).
  int32_t AddBLOB(const TgdbName& Name, double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4,
                  float F5, uint8_t Category, int32_t IntAttrib2, const TMetaInfo& MetaInfo, const void* Data,
                  int32_t Size);
  int32_t AddBLOB(const TgdbName& Name, double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4,
                  float F5, uint8_t Category, int32_t IntAttrib2, const TMetaInfo& MetaInfo,
                  const TMemoryStream& Stream);
  // The general form: what the kind does not use is ignored. FromFile reads
  // a BLOB from the file MetaInfo.FilePath.
  int32_t AddData(const TgdbName& Name, const TgdbPolygon& Coords, bool Closed, TgdbItem ItemType, uint8_t Category,
                  double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4, float F5,
                  int32_t IntAttrib2, const TMetaInfo& MetaInfo, const void* Data, int32_t Size, bool FromFile);

  // --- Replacing -------------------------------------------------------------
  // As the adding operations, for the item at Entry: it keeps its ItemID,
  // gets a new data block (the old one stays unreferenced) and a new record.
  // False (nothing changed) when no database is open or Entry is outside
  // 1..NumEntries.
  bool ReplaceBorder(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, bool Closed, double Date,
                     int32_t IntAttrib1, float F1, float F2, float F3, float F4, float F5, uint8_t Category,
                     int32_t IntAttrib2);
  bool ReplaceCity(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, bool Closed, double Date,
                   int32_t IntAttrib1, float F1, float F2, float F3, float F4, float F5, uint8_t Category,
                   int32_t IntAttrib2);
  bool ReplaceTown(int32_t Entry, const TgdbName& Name, double Date, int32_t IntAttrib1, const TSCoords& Position,
                   float F, uint8_t Category, int32_t IntAttrib2);
  bool ReplaceLake(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, double Date, int32_t IntAttrib1,
                   float F1, float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2);
  bool ReplaceRiver(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, double Date, int32_t IntAttrib1,
                    float F1, float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2);
  bool ReplaceRoad(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, double Date, int32_t IntAttrib1,
                   float F1, float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2);
  bool ReplaceRoute(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, double Date, int32_t IntAttrib1,
                    float F1, float F2, float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2);
  bool ReplaceBLOB(int32_t Entry, const std::string& FileName, double Date, int32_t IntAttrib1, float F1, float F2,
                   float F3, float F4, float F5, uint8_t Category, int32_t IntAttrib2, const TMetaInfo& MetaInfo);
  bool ReplaceBLOB(int32_t Entry, const TgdbName& Name, double Date, int32_t IntAttrib1, float F1, float F2, float F3,
                   float F4, float F5, uint8_t Category, int32_t IntAttrib2, const TMetaInfo& MetaInfo,
                   const void* Data, int32_t Size);
  bool ReplaceBLOB(int32_t Entry, const TgdbName& Name, double Date, int32_t IntAttrib1, float F1, float F2, float F3,
                   float F4, float F5, uint8_t Category, int32_t IntAttrib2, const TMetaInfo& MetaInfo,
                   const TMemoryStream& Stream);
  bool ReplaceData(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, bool Closed, TgdbItem ItemType,
                   uint8_t Category, double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4, float F5,
                   int32_t IntAttrib2, const TMetaInfo& MetaInfo, const void* Data, int32_t Size, bool FromFile);

  // --- Deleting --------------------------------------------------------------
  // Removes the item at Entry; the last item takes its entry number. Its data
  // block stays in the data file until GarbageCollection. False when no
  // database is open or Entry is outside 1..NumEntries.
  bool DeleteData(int32_t Entry);

  // --- Reading ---------------------------------------------------------------
  // All return false when no database is open, Entry is outside
  // 1..NumEntries or the item is of the wrong kind (or has no data block).
  bool RetrievePolygon(int32_t Entry, TgdbPolygon& Coords);
  // Writes the BLOB's data to FileName; a FileName that is empty or ends in
  // "/" gets the item's name made 8.3-compliant appended; still empty:
  // EQELGeoDBError "...: RetrieveBLOB: invalid filename.".
  bool RetrieveBLOB(int32_t Entry, const std::string& FileName, TMetaInfo& MetaInfo);
  // Into Buffer; a BLOB larger than SizeOfBlobData raises EQELGeoDBError
  // "...: RetrieveBLOB: BLOB to be retrieved is larger than SizeOfBlobData.".
  bool RetrieveBLOB(int32_t Entry, TMetaInfo& MetaInfo, void* Buffer, int32_t SizeOfBlobData);
  // Into Stream: its size becomes the data's, which are written from
  // position 0 (the position is at the end afterwards, as after any write).
  bool RetrieveBLOB(int32_t Entry, TMetaInfo& MetaInfo, TMemoryStream& Stream);
  // The meta information of a BLOB entry.
  bool GetMetaInfo(int32_t Entry, TMetaInfo& MetaInfo);

  // Indexed accessors: i is clamped to 1..NumEntries; on an empty database
  // they give a zero record (Entry 0, ItemType gitUndefined for GetSumdata).
  // Index records come with Entry made 1-based.
  TgdbData GetSumdata(int32_t i) const;
  TIxItemIDRec GetIxItemID(int32_t i) const;
  TIxLLRec GetIxLatLow(int32_t i);
  TIxLLRec GetIxLatHigh(int32_t i);
  TIxLLRec GetIxLongLow(int32_t i);
  TIxLLRec GetIxLongHigh(int32_t i);

  // --- Changing in place -----------------------------------------------------
  // Takes name, FloatAttrib, Category, IntAttrib1, IntAttrib2 and DateTime of
  // Data, and for towns, BLOBs and undefined items also the box (a polygon's
  // box follows its coordinates); ItemID, ItemType, the data block and Closed
  // stay. False when Entry is outside 1..NumEntries.
  bool UpdateBasicData(int32_t Entry, const TgdbData& Data);
  // Overwrites the meta information of a BLOB entry in its data block.
  bool UpdateMetaInfo(int32_t Entry, const TMetaInfo& MetaInfo);

  // --- Searching -------------------------------------------------------------
  // The entry of the item with this ItemID, 0 when there is none.
  int32_t SearchForItemID(int32_t ItemID) const;
  // The 1-based position in the index of a matching element or of the first
  // greater one (NumEntries + 1 when all are smaller); 1 for an empty index.
  int32_t GetClosestItemIDIx(int32_t ItemID) const;
  int32_t GetClosestLatLowIx(double Value);
  int32_t GetClosestLatHighIx(double Value);
  int32_t GetClosestLongLowIx(double Value);
  int32_t GetClosestLongHighIx(double Value);
  // The first entry whose name equals Name (cut to 59 characters), of kind
  // ItemType, with IntAttrib1 and Category as given; 0 when none. A linear
  // scan of the summary table.
  int32_t SearchData(const TgdbName& Name, TgdbItem ItemType, int32_t IntAttrib1, uint8_t Category) const;
  // The first entry whose name equals Name; 0 when none.
  int32_t SearchData(const TgdbName& Name) const;
  // Entries (1-based, ascending) of the items of the kinds in KindMask whose
  // boxes intersect the box LatLow..LatHigh x LongLow..LongHigh (edges
  // included; a reversed pair is exchanged). Items with an empty polygon
  // (inverted box) never match. Returns the number found.
  int32_t SearchBoundingBox(double LatLow, double LatHigh, double LongLow, double LongHigh,
                            std::vector<int32_t>& Entries, uint32_t KindMask = kAllKinds);

  // --- Maintenance -----------------------------------------------------------
  // Rebuilds the five indexes from the summary table and saves them (unless
  // LazyWrite is on or the database is read-only).
  void RecalcIndexes();
  // Rewrites the data file with only the blocks that items refer to, in
  // entry order, and their records with the new offsets; entries, ItemIDs and
  // the header stay. Safe against a crash at any point: the new files are
  // written beside the old, flushed, and swapped under a marker file that the
  // next opening uses to finish or discard the swap. Returns the bytes freed
  // (0 when no database is open).
  int64_t GarbageCollection();
  // A text dump of the header and of every summary record (one line each,
  // TAB-separated fields) for inspection.
  void ExportDataDebug(const std::string& FileName);

  // --- Index primitives ------------------------------------------------------
  // Insertion into a sorted array whose last element is a spare slot: binary
  // search for the key, then the elements from there move up by one. A key
  // equal to existing keys lands before the element the search met.
  static void SortIxInto(TIxLLRecArray& Index, const TIxLLRec& Rec);
  static void SortIxItemIDInto(TIxItemIDRecArray& Index, const TIxItemIDRec& Rec);
  // Adds the five index records of entry Entry (1-based) holding Data; each
  // index grows by one element.
  void InsertIntoIndex(int32_t Entry, const TgdbData& Data);
  // Removes the five index records of entry Entry (found by their keys in
  // the summary table, so the table must still hold the item); each index
  // shrinks by one element.
  void RemoveIndexEntries(int32_t Entry);

 private:
  enum { kIxID = 0 };

  void Progress(int32_t Percent);
  [[noreturn]] void Fail(const std::string& Text) const;
  void RequireWritable(const char* Operation) const;
  void CloseFiles();
  void ResetState();
  void OpenDatabase(const std::string& Base);
  void FinishInterruptedCompaction();
  void LoadSummary();
  void LoadHeader(bool DataFileCreated);
  void CheckRecords();
  void LoadIndexes();
  bool IndexesMatchTable() const;
  void BuildIndexesFromTable();
  void SaveAllIndexes();
  void WriteHeader(const char* Operation);
  void CheckAgainstIdIndex();
  void EmptyIndexFiles();

  // The record and data block of an addition or replacement; SourceFile is
  // the BLOB source when not empty.
  int32_t Store(int32_t Entry, const TgdbName& Name, const TgdbPolygon& Coords, bool Closed, TgdbItem ItemType,
                uint8_t Category, double Date, int32_t IntAttrib1, float F1, float F2, float F3, float F4, float F5,
                int32_t IntAttrib2, const TMetaInfo& MetaInfo, const void* Data, int64_t Size,
                const std::string& SourceFile);
  void AppendBlock(const TgdbData& Rec, int64_t Start, const TgdbPolygon& Coords, const TMetaInfo& MetaInfo,
                   const void* Data, detail::TGdbFile& Source);
  bool ValidEntry(int32_t Entry) const { return IsOpen() && Entry >= 1 && Entry <= NumEntries(); }
  const TgdbData* BlobRecord(int32_t Entry) const;
  void CopyBlobOut(const TgdbData& Rec, const std::function<void(const char*, int64_t)>& Sink);

  // The four box indexes keep their newest records unsorted until a search
  // or a save needs them (see Settle).
  void Settle(int Edge);
  void SettleAll();
  size_t FindInEdgeIndex(int Edge, int32_t Entry0);
  void InvalidateBoxes() { boxes_valid_ = false; }
  void BuildBoxes();
  static float EdgeValue(const TgdbData& Rec, int Edge);

  std::string base_;
  bool read_only_ = false;
  bool writable_ = false;  // the open database accepts changes
  bool lazy_ = false;
  bool recover_ = false;
  int32_t lock_timeout_ = 10000;
  std::vector<std::string> warnings_;
  detail::TGdbLock lock_;
  detail::TGdbFile summary_, data_, ix_files_[5];
  TgdbHeader header_{};
  std::vector<TgdbData> table_;
  TIxItemIDRecArray ix_id_;
  TIxLLRecArray ix_edge_[4];
  size_t edge_sorted_[4] = {0, 0, 0, 0};

  // Compact copies of the boxes for SearchBoundingBox, in LatLow and in
  // LongLow order, without the few items whose extent is unusually large
  // (those are scanned apart).
  struct TBox {
    float LatLow, LatHigh, LongLow, LongHigh;
    int32_t Entry0;
    uint32_t KindBit;
  };
  bool boxes_valid_ = false;
  std::vector<TBox> by_lat_, by_long_, big_lat_, big_long_;
  float max_lat_extent_ = 0, max_long_extent_ = 0;
};

// A few lines describing the database named DBName without opening it for
// writing: the seven files and their sizes, the header fields and the number
// of records. Never creates or changes a file; "" when the database (its
// summary or data file) does not exist.
std::string ReadSystemInformation(const std::string& DBName);

}  // namespace QEL_GeoDB
