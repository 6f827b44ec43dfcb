// TAssocArray: an associative array from string keys to variant values, and
// the nearest-value searches over arrays.
//
// Entries 1..NumEntries sit in two parallel arrays in the order they were
// added; removing one moves the last entry into its place. Keys are compared
// without regard to case (ASCII letters) while IgnoreCase holds, and Add then
// stores them lower-cased. A hash index beside the arrays maps each key (in
// its compared form) to the first entry holding it, so Add, Remove and the
// Resolve family take constant time on average instead of a scan; the index
// is rebuilt in one pass when IgnoreCase changes, when SetKeys renames an
// entry, or when a removal meets a key held twice (only SetKeys makes such).
// Storage grows by at least Granularity entries and by half its size beyond
// that, so a million Adds copy each entry only a few times.
//
// XML form (WriteToXMLStream / ReadFromXMLStream): the tagged envelope with
// root "assocarray" (id = DataID, AddXMLAttributes text in the root tag),
// <numentries>n</numentries>, then one
//   <assoc key="..." type=T>value</assoc>
// per entry, T the variant's kind number and the value in its exact text,
// key and value escaped (streams_escape.h). The reader checks the whole
// object (count, kinds, values) before it replaces the contents; on any
// fault it returns false, leaves the array as it was and the stream where it
// started.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <qel/base/qelbase/errors.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/variants/variants.h>

namespace QEL_dstruct {

using QEL_platform::Variant;

class TAssocArray : public QEL_platform::TComponent {
 public:
  explicit TAssocArray(QEL_platform::TComponent* AOwner = nullptr);

  std::string DataID;
  bool IgnoreCase() const { return ignore_case_; }
  void SetIgnoreCase(bool Value);
  int32_t Granularity() const { return granularity_; }
  // Values below 1 are taken as 1: the growth step must be positive.
  void SetGranularity(int32_t Value) { granularity_ = Value < 1 ? 1 : Value; }
  int32_t NumEntries() const { return static_cast<int32_t>(keys_.size()); }

  void Add(const std::string& Key, const Variant& Value);
  bool Remove(const std::string& Key);
  Variant Resolve(const std::string& Key) const;  // null when absent
  std::string ResolveAsString(const std::string& Key) const;
  // Numbers as they are, strings read with ScanFPNum (dot or comma, exponent
  // allowed), anything else (absent, null, date, boolean, ...) 0.
  double ResolveAsNumber(const std::string& Key) const;
  void Clear();

  std::string GetKeys(int32_t i) const;  // 1-based; "" outside
  void SetKeys(int32_t i, const std::string& Key);  // stored as given
  Variant GetValues(int32_t i) const;  // a variant holding "" outside
  void SetValues(int32_t i, const Variant& Value);

  // Extra attributes of the root tag (e.g. `source="lab 3"`), kept verbatim.
  void AddXMLAttributes(const std::string& Attributes) { xml_attributes_ = Attributes; }
  void WriteToXMLStream(QEL_platform::TStream& Stream, bool CreateHeader, const std::string& ID) const;
  bool ReadFromXMLStream(QEL_platform::TStream& Stream, const std::string& ID);

 private:
  std::string Folded(const std::string& Key) const;
  int32_t IndexOf(const std::string& Key) const;  // 0-based, -1 when absent
  void Reindex();
  void Reserve(size_t Needed);

  bool ignore_case_ = true;
  int32_t granularity_ = 1024;
  std::vector<std::string> keys_;
  std::vector<Variant> values_;
  std::unordered_map<std::string, int32_t> index_;  // folded key -> first entry
  bool shared_keys_ = false;  // some folded key is held by two entries
  std::string xml_attributes_;
};

// The 0-based index of the value nearest to X, the lowest index on ties; -1
// for an empty array or when every distance is at least uc_MaxDouble. The
// integer form measures distances in 64 bits, so no pair of 32-bit values
// overflows.
int32_t IndexOfNearestArrayValue(double X, const std::vector<double>& Values);
int32_t IndexOfNearestArrayValue(int32_t X, const std::vector<int32_t>& Values);

}  // namespace QEL_dstruct
