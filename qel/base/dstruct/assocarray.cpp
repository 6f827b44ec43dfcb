/*
 * Keeps keys and values in two parallel vectors in entry order, with index_ mapping each folded
 * key to its first position so lookups need no scan. Add, Remove and the Resolve family all find
 * entries through IndexOf. Any step that changes how keys fold, or may leave two entries with the
 * same folded key, ends in Reindex. Remove keeps positions dense by moving the last entry into the
 * gap, and patches index_ directly only while no folded key is shared.
 */
#include <qel/base/dstruct/assocarray.h>

#include <cmath>
#include <new>

#include <qel/base/stringl/stringl_case.h>
#include <qel/base/streams/streams_scan.h>
#include <qel/base/univconst/univconst.h>

namespace QEL_dstruct {

TAssocArray::TAssocArray(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  Reserve(static_cast<size_t>(granularity_));
}

std::string TAssocArray::Folded(const std::string& Key) const {
  return ignore_case_ ? QEL_stringl::LowerCase(Key) : Key;
}

void TAssocArray::SetIgnoreCase(bool Value) {
  if (Value == ignore_case_) return;
  ignore_case_ = Value;
  Reindex();
}

// Rebuilds index_ from the stored keys. emplace keeps the first position for each folded key, and
// any later clash sets shared_keys_.
void TAssocArray::Reindex() {
  index_.clear();
  shared_keys_ = false;
  for (size_t i = 0; i < keys_.size(); ++i)
    if (!index_.emplace(Folded(keys_[i]), static_cast<int32_t>(i)).second) shared_keys_ = true;
}

void TAssocArray::Reserve(size_t Needed) {
  if (Needed <= keys_.capacity()) return;
  // Example: with 4000 entries, granularity 1024, and Needed 4001 past capacity, the step is 2000,
  // so capacity becomes 6000. values_ then follows the actual capacity of keys_.
  const size_t step = std::max(static_cast<size_t>(granularity_), keys_.size() / 2);
  keys_.reserve(keys_.size() + step < Needed ? Needed : keys_.size() + step);
  values_.reserve(keys_.capacity());
}

int32_t TAssocArray::IndexOf(const std::string& Key) const {
  const auto it = index_.find(Folded(Key));
  return it == index_.end() ? -1 : it->second;
}

void TAssocArray::Add(const std::string& Key, const Variant& Value) {
  const int32_t i = IndexOf(Key);
  // An existing key keeps its stored spelling; only the value is replaced.
  if (i >= 0) {
    values_[static_cast<size_t>(i)] = Value;
    return;
  }
  Reserve(keys_.size() + 1);
  std::string stored = Folded(Key);
  index_.emplace(stored, static_cast<int32_t>(keys_.size()));
  keys_.push_back(std::move(stored));
  values_.push_back(Value);
}

bool TAssocArray::Remove(const std::string& Key) {
  const int32_t i = IndexOf(Key);
  if (i < 0) return false;
  const size_t last = keys_.size() - 1;
  // With unique folded keys the index is patched: the removed key is dropped and the last key is
  // pointed at the gap, before the move below empties keys_[last]. With shared keys, erasing would
  // lose the other holder of that key, so the whole index is rebuilt after the move instead.
  if (!shared_keys_) {
    index_.erase(Folded(keys_[static_cast<size_t>(i)]));
    if (static_cast<size_t>(i) != last) index_[Folded(keys_[last])] = i;
  }
  if (static_cast<size_t>(i) != last) {
    keys_[static_cast<size_t>(i)] = std::move(keys_[last]);
    values_[static_cast<size_t>(i)] = std::move(values_[last]);
  }
  keys_.pop_back();
  values_.pop_back();
  if (shared_keys_) Reindex();
  return true;
}

Variant TAssocArray::Resolve(const std::string& Key) const {
  const int32_t i = IndexOf(Key);
  return i < 0 ? Variant::Null() : values_[static_cast<size_t>(i)];
}

std::string TAssocArray::ResolveAsString(const std::string& Key) const { return Resolve(Key).AsString(); }

double TAssocArray::ResolveAsNumber(const std::string& Key) const {
  const Variant v = Resolve(Key);
  if (v.IsInteger() || v.IsReal() || v.VarType() == QEL_platform::varCurrency) return v.AsNumber();
  if (v.VarType() == QEL_platform::varString) {
    // Only varString is scanned; varOleStr text and every other kind fall through to 0.
    int pos = 1;
    return QEL_streams::ScanFPNum(v.AsString(), true, 3, pos);
  }
  return 0;
}

void TAssocArray::Clear() {
  keys_ = {};
  values_ = {};
  index_.clear();
  shared_keys_ = false;
  Reserve(static_cast<size_t>(granularity_));
}

std::string TAssocArray::GetKeys(int32_t i) const {
  return i >= 1 && i <= NumEntries() ? keys_[static_cast<size_t>(i - 1)] : std::string();
}

void TAssocArray::SetKeys(int32_t i, const std::string& Key) {
  if (i < 1 || i > NumEntries()) return;
  keys_[static_cast<size_t>(i - 1)] = Key;
  // The new key is not folded and may clash with another entry, hence the full rebuild.
  Reindex();
}

Variant TAssocArray::GetValues(int32_t i) const {
  return i >= 1 && i <= NumEntries() ? values_[static_cast<size_t>(i - 1)] : Variant(std::string());
}

void TAssocArray::SetValues(int32_t i, const Variant& Value) {
  if (i >= 1 && i <= NumEntries()) values_[static_cast<size_t>(i - 1)] = Value;
}

int32_t IndexOfNearestArrayValue(double X, const std::vector<double>& Values) {
  double best = static_cast<double>(QEL_univconst::uc_MaxDouble);
  int32_t result = -1;
  for (size_t i = 0; i < Values.size(); ++i) {
    const double d = std::fabs(Values[i] - X);
    // Strict < keeps the lowest index on ties and skips distances that are NaN or at least
    // uc_MaxDouble.
    if (d < best) {
      best = d;
      result = static_cast<int32_t>(i);
    }
  }
  return result;
}

int32_t IndexOfNearestArrayValue(int32_t X, const std::vector<int32_t>& Values) {
  int64_t best = -1;
  int32_t result = -1;
  for (size_t i = 0; i < Values.size(); ++i) {
    const int64_t d = std::llabs(static_cast<int64_t>(Values[i]) - X);
    // best < 0 marks that no candidate exists yet, so the first element is always taken, even at
    // the largest distance of 2^32 - 1.
    if (best < 0 || d < best) {
      best = d;
      result = static_cast<int32_t>(i);
    }
  }
  return result;
}

}  // namespace QEL_dstruct
