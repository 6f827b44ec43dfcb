/*
 * Keeps a grid of double values in a TMatrix together with parallel per-cell state bytes, per-line
 * names and attribute bytes, per-column descriptors (measurement scale and nominal identifiers)
 * and a comment, all addressed by 1-based column and row. Metadata changes go out through the
 * table's own change events, while value changes made through the matrix reach OnChange through
 * the hooks ConnectMatrix installs on it. Structural operations detach that hook, move values and
 * metadata in step, reconnect and only then fire their events. The matrix is owned unless
 * AssignAnotherDataMatrix adopted a caller's one, and sorts run by the matrix report each swap
 * back through OnSortExchange so states and names follow the values.
 */
#include <qel/math/datatable/datatable.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include <qel/base/dstruct/checksums.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/base/stringl/stringl_trim.h>
#include <qel/math/math1/math1_format.h>

namespace QEL_datatable {

namespace {

// Truncates to at most n characters; a shorter string comes back unchanged, so names and
// identifiers are cut rather than rejected.
std::string Cut(const std::string& s, size_t n) { return s.size() <= n ? s : s.substr(0, n); }
// Default names carry the 1-based index, e.g. column 3 becomes C-3; Resize and Clear use them,
// while inserted lines get empty names instead.
std::string DefaultColName(int32_t c) { return "C-" + std::to_string(c); }
std::string DefaultRowName(int32_t r) { return "R-" + std::to_string(r); }

}  // namespace

// Builds the message of each EQELDataTableError raised here from this component and the text,
// through ComponentMessage.
std::string TDataTable::ComponentError(const std::string& Text) const {
  return QEL_qelbase::ComponentMessage(this, Text);
}

// A new table has one column and one row holding 0, with default names and zeroed metadata, so the
// parallel vectors start at the 1x1 size of the matrix.
TDataTable::TDataTable(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  try {
    matrix_ = new QEL_matrix::TMatrix();
    matrix_->Resize(1, 1);
    matrix_->Fill(0);
    row_attr_.assign(1, 0);
    col_attr_.assign(1, 0);
    descriptors_.assign(1, TColumnDescriptor());
    states_.assign(1, 0);
    col_names_.assign(1, DefaultColName(1));
    row_names_.assign(1, DefaultRowName(1));
  } catch (const std::bad_alloc&) {
    // Frees the matrix when a later allocation failed, then reports out of memory in the
    // component's name.
    delete matrix_;
    throw EQELDataTableError(ComponentError("failed to initialize (out of memory)"));
  }
  // Hooked up only after everything succeeded, since both lambdas capture this.
  ConnectMatrix();
}

TDataTable::~TDataTable() {
  // An adopted matrix outlives the table, so both hooks that capture this are removed from it; an
  // owned one is simply destroyed.
  if (external_) {
    DisconnectMatrix();
    matrix_->OnSortExchange = nullptr;
  } else {
    delete matrix_;
  }
}

void TDataTable::ConnectMatrix() {
  // Every value change the matrix reports becomes the table's OnChange, and every exchange during
  // a matrix sort is routed to ExchangeDuringSort.
  matrix_->OnChange = [this](QEL_platform::TObject*) { DataChanged(); };
  matrix_->OnSortExchange = [this](QEL_platform::TObject* Sender, uint8_t What, int32_t a, int32_t b, int32_t f,
                                   int32_t l) { ExchangeDuringSort(Sender, What, a, b, f, l); };
}

// Removes only the OnChange hook; OnSortExchange stays, which is why the destructor and
// AssignAnotherDataMatrix clear it separately.
void TDataTable::DisconnectMatrix() { matrix_->OnChange = nullptr; }

// Each notifier calls its event only when one is assigned.
void TDataTable::DataChanged() {
  if (OnChange) OnChange(this);
}
void TDataTable::SetupChanged() {
  if (OnChangeSetup) OnChangeSetup(this);
}
void TDataTable::NamesChanged() {
  if (OnChangeNames) OnChangeNames(this);
}
void TDataTable::AttribChanged() {
  if (OnChangeAttrib) OnChangeAttrib(this);
}
void TDataTable::CellStateChanged() {
  if (OnChangeCellState) OnChangeCellState(this);
}

// Runs Work with OnChange, OnChangeSetup, OnChangeNames and OnChangeAttrib detached and restores
// them afterwards, also when Work throws; OnChangeCellState and OnResize stay live, so callers
// that want OnResize quiet detach it themselves, as AssignAnotherDataMatrix and CopyContentsFrom
// do.
template <typename F>
void TDataTable::Silenced(F&& Work) {
  auto change = std::move(OnChange), setup = std::move(OnChangeSetup), names = std::move(OnChangeNames),
       attrib = std::move(OnChangeAttrib);
  // The handlers are nulled explicitly because a moved-from std::function is not guaranteed to be
  // empty.
  OnChange = OnChangeSetup = OnChangeNames = OnChangeAttrib = nullptr;
  try {
    Work();
  } catch (...) {
    OnChange = std::move(change), OnChangeSetup = std::move(setup), OnChangeNames = std::move(names),
    OnChangeAttrib = std::move(attrib);
    throw;
  }
  OnChange = std::move(change), OnChangeSetup = std::move(setup), OnChangeNames = std::move(names),
  OnChangeAttrib = std::move(attrib);
}

// ---- size -----------------------------------------------------------------

void TDataTable::Resize(int32_t NrColumns, int32_t NrRows) {
  // Sizes below one and an unchanged size are ignored without any event. The matrix is resized
  // first with its OnChange hook detached; if it throws, it is put back to the old size,
  // reconnected, and the error is rethrown as EQELError.
  if (NrColumns < 1 || NrRows < 1 || (NrColumns == ncols_ && NrRows == nrows_)) return;
  const int32_t oldCols = ncols_, oldRows = nrows_;
  DisconnectMatrix();
  try {
    matrix_->Resize(NrColumns, NrRows);
  } catch (const QEL_platform::Exception& e) {
    matrix_->Resize(oldCols, oldRows);
    ConnectMatrix();
    throw QEL_qelbase::EQELError(e.Message());
  }
  try {
    // Builds the new states column by column, column c starting at (c-1)*NrRows, and copies the
    // overlap of each old column, e.g. going from 3x4 to 2x5 copies 4 states of columns 1 and 2
    // and leaves row 5 zero.
    std::vector<uint8_t> states(static_cast<size_t>(NrColumns) * static_cast<size_t>(NrRows), 0);
    for (int32_t c = 1; c <= std::min(oldCols, NrColumns); ++c)
      std::copy_n(&states_[StateIndex(c, 1)], std::min(oldRows, NrRows),
                  &states[static_cast<size_t>(c - 1) * static_cast<size_t>(NrRows)]);
    row_attr_.resize(static_cast<size_t>(NrRows), 0);
    col_attr_.resize(static_cast<size_t>(NrColumns), 0);
    descriptors_.resize(static_cast<size_t>(NrColumns));
    col_names_.resize(static_cast<size_t>(NrColumns));
    row_names_.resize(static_cast<size_t>(NrRows));
    // Only lines that did not exist before get default names; surviving lines keep theirs.
    for (int32_t c = oldCols + 1; c <= NrColumns; ++c) col_names_[static_cast<size_t>(c - 1)] = DefaultColName(c);
    for (int32_t r = oldRows + 1; r <= NrRows; ++r) row_names_[static_cast<size_t>(r - 1)] = DefaultRowName(r);
    // The new states are swapped in after all other allocations, so a bad_alloc leaves states_ at
    // the old size.
    states_.swap(states);
  } catch (const std::bad_alloc&) {
    ConnectMatrix();
    throw EQELDataTableError(ComponentError(QEL_qelbase::kNotEnoughMemory));
  }
  // The counts change only after everything succeeded; OnResize then receives both the old and the
  // new size.
  ncols_ = NrColumns;
  nrows_ = NrRows;
  ConnectMatrix();
  if (OnResize) OnResize(this, oldCols, oldRows, ncols_, nrows_);
}

// Resets names to defaults and states, attributes, descriptors, comment and values to zero while
// keeping the size, then fires four events; there is no direct DataChanged call here.
void TDataTable::Clear() {
  for (int32_t c = 1; c <= ncols_; ++c) col_names_[static_cast<size_t>(c - 1)] = DefaultColName(c);
  for (int32_t r = 1; r <= nrows_; ++r) row_names_[static_cast<size_t>(r - 1)] = DefaultRowName(r);
  std::fill(states_.begin(), states_.end(), 0);
  std::fill(row_attr_.begin(), row_attr_.end(), 0);
  std::fill(col_attr_.begin(), col_attr_.end(), 0);
  std::fill(descriptors_.begin(), descriptors_.end(), TColumnDescriptor());
  comment_.clear();
  matrix_->Fill(0);
  NamesChanged();
  AttribChanged();
  CellStateChanged();
  SetupChanged();
}

// The matrix always has the table's size, so its normalisation is the table's.
void TDataTable::MakeValidColRange(int32_t& Low, int32_t& High) const { matrix_->MakeValidColRange(Low, High); }
void TDataTable::MakeValidRowRange(int32_t& Low, int32_t& High) const { matrix_->MakeValidRowRange(Low, High); }

// ---- values and names ----------------------------------------------------------

double TDataTable::GetElem(int32_t Col, int32_t Row) const {
  // Out-of-range cells read as 0. Categorial columns round to the nearest integer under the
  // current rounding mode, e.g. 2.7 gives 3 and, in the default mode, 2.5 gives 2.
  if (!ColOK(Col) || !RowOK(Row)) return 0;
  const double v = Value(Col, Row);
  return IsCategorial(Col) ? std::nearbyint(v) : v;
}

double TDataTable::GetNumElem(int32_t Col, int32_t Row) const {
  // NaN marks both an invalid position and a cell IsNumCell rejects, so callers cannot tell the
  // two apart.
  if (!ColOK(Col) || !RowOK(Row) || !IsNumCell(Col, Row)) return std::nan("");
  return Value(Col, Row);
}

// One entry per row, NaN wherever GetNumElem gives it; an invalid column yields an empty vector.
std::vector<double> TDataTable::NumColumn(int32_t Col) const {
  std::vector<double> v;
  if (!ColOK(Col)) return v;
  v.reserve(nrows_);
  for (int32_t r = 1; r <= nrows_; ++r) v.push_back(GetNumElem(Col, r));
  return v;
}

std::vector<double> TDataTable::NumColumnSkipping(int32_t Col, int32_t& LeftOut) const {
  std::vector<double> v = NumColumn(Col);
  LeftOut = static_cast<int32_t>(v.size());
  // LeftOut counts the removed NaNs, e.g. 5 rows with 2 NaNs give 3 values and LeftOut 2. A NaN
  // stored as a value is dropped as well.
  std::erase_if(v, [](double x) { return std::isnan(x); });
  LeftOut -= static_cast<int32_t>(v.size());
  return v;
}

void TDataTable::SetElem(int32_t Col, int32_t Row, double Value) {
  // Out-of-range writes are ignored silently; the value goes through the matrix's SetVal rather
  // than ValueRef, unlike the bulk operations below.
  if (ColOK(Col) && RowOK(Row)) matrix_->SetVal(Col, Row, Value);
}

std::string TDataTable::GetElemNominal(int32_t Col, int32_t Row) const {
  if (!ColOK(Col) || !RowOK(Row) || !IsCategorial(Col)) return {};
  // Values are rounded first; 1 to kMaxNominalIDs select a slot, which may be empty, and any other
  // number comes back as its own text cut to kNominalIDLength, e.g. 0 gives 0 and -3.4 gives -3.
  const double k = std::nearbyint(Value(Col, Row));
  if (k >= 1 && k <= kMaxNominalIDs)
    return descriptors_[static_cast<size_t>(Col - 1)].IDs[static_cast<size_t>(k) - 1];
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", k);
  return Cut(text, kNominalIDLength);
}

bool TDataTable::SetElemNominal(int32_t Col, int32_t Row, const std::string& ID) {
  if (!ColOK(Col) || !RowOK(Row) || !IsCategorial(Col)) return false;
  const std::string id = Cut(ID, kNominalIDLength);
  // Lookup ignores case, so a known identifier in any case reuses its slot; otherwise the first
  // empty slot takes the cut identifier, and a column with no empty slot makes this throw rather
  // than return false.
  int32_t slot = OrdinalOfNominalID(Col, id, true);
  if (slot == 0) {
    auto& ids = descriptors_[static_cast<size_t>(Col - 1)].IDs;
    const auto empty = std::find(ids.begin(), ids.end(), std::string());
    if (empty == ids.end()) throw EQELDataTableError(ComponentError("number of available nominal values exceeded"));
    *empty = id;
    slot = static_cast<int32_t>(empty - ids.begin()) + 1;
  }
  // The cell stores the 1-based slot number, which GetElemNominal maps back to the identifier.
  matrix_->SetVal(Col, Row, slot);
  return true;
}

std::string TDataTable::GetColName(int32_t Col) const {
  return ColOK(Col) ? col_names_[static_cast<size_t>(Col - 1)] : std::string();
}
void TDataTable::SetColName(int32_t Col, const std::string& Name) {
  if (!ColOK(Col)) return;
  // Names longer than kNameLength are cut; each name setter fires NamesChanged even if the name
  // did not change.
  col_names_[static_cast<size_t>(Col - 1)] = Cut(Name, kNameLength);
  NamesChanged();
}
std::string TDataTable::GetRowName(int32_t Row) const {
  return RowOK(Row) ? row_names_[static_cast<size_t>(Row - 1)] : std::string();
}
void TDataTable::SetRowName(int32_t Row, const std::string& Name) {
  if (!RowOK(Row)) return;
  row_names_[static_cast<size_t>(Row - 1)] = Cut(Name, kNameLength);
  NamesChanged();
}
uint8_t TDataTable::GetColAttrib(int32_t Col) const { return ColOK(Col) ? col_attr_[static_cast<size_t>(Col - 1)] : 0; }
void TDataTable::SetColAttrib(int32_t Col, uint8_t Attr) {
  if (!ColOK(Col)) return;
  // Attribute setters fire AttribChanged on every call with a valid index, changed or not.
  col_attr_[static_cast<size_t>(Col - 1)] = Attr;
  AttribChanged();
}
uint8_t TDataTable::GetRowAttrib(int32_t Row) const { return RowOK(Row) ? row_attr_[static_cast<size_t>(Row - 1)] : 0; }
void TDataTable::SetRowAttrib(int32_t Row, uint8_t Attr) {
  if (!RowOK(Row)) return;
  row_attr_[static_cast<size_t>(Row - 1)] = Attr;
  AttribChanged();
}
TMScaleType TDataTable::GetMScaleType(int32_t Col) const {
  return ColOK(Col) ? descriptors_[static_cast<size_t>(Col - 1)].Scale : stUnknown;
}
void TDataTable::SetMScaleType(int32_t Col, TMScaleType ScaleType) {
  // Values beyond stRatio are refused without an event.
  if (!ColOK(Col) || ScaleType > stRatio) return;
  descriptors_[static_cast<size_t>(Col - 1)].Scale = ScaleType;
  SetupChanged();
}
void TDataTable::SetFComment(const std::string& Text) {
  // Control characters are removed before the comment is stored.
  comment_ = QEL_stringl::RemoveControlChars(Text);
  SetupChanged();
}

namespace {
// Only spaces are trimmed, not tabs, before the key is upper-cased; a blank name gives an empty
// key.
std::string NameKey(const std::string& s) {
  std::string t = s;
  const size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
  t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  return QEL_stringl::UpperCase(t);
}
int32_t FindName(const std::vector<std::string>& names, const std::string& Name) {
  // The searched name is cut to kNameLength first, as stored names are, and the first 1-based
  // match wins, e.g. ' age ' finds a column named AGE; 0 means not found.
  const std::string key = NameKey(Cut(Name, kNameLength));
  for (size_t k = 0; k < names.size(); ++k)
    if (NameKey(names[k]) == key) return static_cast<int32_t>(k) + 1;
  return 0;
}
}  // namespace

int32_t TDataTable::FindColIndex(const std::string& Name) const { return FindName(col_names_, Name); }
int32_t TDataTable::FindRowIndex(const std::string& Name) const { return FindName(row_names_, Name); }

// ---- nominal identifiers --------------------------------------------------------

int32_t TDataTable::OrdinalOfNominalID(int32_t Col, const std::string& ID, bool IgnoreCase) const {
  // Only categorial columns are searched and an empty ID never matches; empty slots are skipped
  // and the first matching 1-based slot is returned, otherwise 0.
  if (!ColOK(Col) || !IsCategorial(Col) || ID.empty()) return 0;
  // With IgnoreCase both sides go through LowerCase, so Red and RED match.
  const std::string id = IgnoreCase ? QEL_stringl::LowerCase(ID) : ID;
  const auto& ids = descriptors_[static_cast<size_t>(Col - 1)].IDs;
  for (int k = 0; k < kMaxNominalIDs; ++k)
    if (!ids[static_cast<size_t>(k)].empty() &&
        (IgnoreCase ? QEL_stringl::LowerCase(ids[static_cast<size_t>(k)]) : ids[static_cast<size_t>(k)]) == id)
      return k + 1;
  return 0;
}

int32_t TDataTable::AddNominalID(int32_t Col, const std::string& ID) {
  if (!ColOK(Col)) return 0;
  const std::string id = Cut(ID, kNominalIDLength);
  // An identifier already present, ignoring case, returns its slot without any event.
  if (const int32_t slot = OrdinalOfNominalID(Col, id, true); slot > 0) return slot;
  TColumnDescriptor& d = descriptors_[static_cast<size_t>(Col - 1)];
  const auto empty = std::find(d.IDs.begin(), d.IDs.end(), std::string());
  if (empty == d.IDs.end()) return 0;  // full: the last identifier stays as it is
  *empty = id;
  // Adding an identifier makes the column nominal, whatever its scale was before.
  d.Scale = stNominal;
  SetupChanged();
  return static_cast<int32_t>(empty - d.IDs.begin()) + 1;
}

void TDataTable::SetNominalID(int32_t Col, int32_t Slot, const std::string& ID) {
  if (!ColOK(Col) || Slot < 1 || Slot > kMaxNominalIDs) return;
  std::string& slot = descriptors_[static_cast<size_t>(Col - 1)].IDs[static_cast<size_t>(Slot - 1)];
  // An empty ID clears the slot in any column, a non-empty one is stored only in a categorial
  // column; SetupChanged fires in either case.
  if (ID.empty()) slot.clear();
  else if (IsCategorial(Col)) slot = Cut(ID, kNominalIDLength);
  SetupChanged();
}

std::string TDataTable::GetNominalID(int32_t Col, int32_t Slot) const {
  if (!ColOK(Col) || Slot < 1 || Slot > kMaxNominalIDs || !IsCategorial(Col)) return {};
  return descriptors_[static_cast<size_t>(Col - 1)].IDs[static_cast<size_t>(Slot - 1)];
}

void TDataTable::ClearNominalIDs(int32_t Col) {
  if (!ColOK(Col)) return;
  // Cell values keep their slot numbers, so afterwards GetElemNominal returns empty strings for
  // them.
  descriptors_[static_cast<size_t>(Col - 1)].IDs.fill(std::string());
  SetupChanged();
}

QEL_qelbase::TIntArray TDataTable::ListOfCategorialVars() const {
  QEL_qelbase::TIntArray out;
  // Column numbers come out in ascending order.
  for (int32_t c = 1; c <= ncols_; ++c)
    if (IsCategorial(c)) out.push_back(c);
  return out;
}

// ---- cell states ---------------------------------------------------------------------

uint8_t TDataTable::GetCellState(int32_t Col, int32_t Row) const {
  return ColOK(Col) && RowOK(Row) ? State(Col, Row) : 0;
}

void TDataTable::SetCellState(int32_t Col, int32_t Row, uint8_t NewState) {
  // No event fires when the state is already NewState.
  if (!ColOK(Col) || !RowOK(Row) || State(Col, Row) == NewState) return;
  State(Col, Row) = NewState;
  CellStateChanged();
}

void TDataTable::SetIsEmpty(int32_t Col, int32_t Row, bool Flag) {
  if (!ColOK(Col) || !RowOK(Row)) return;
  // Sets or clears only the csEmpty bit, leaving marks and other bits alone; it fires DataChanged,
  // not CellStateChanged, and does so even when the bit was already as requested.
  State(Col, Row) = static_cast<uint8_t>(Flag ? State(Col, Row) | csEmpty : State(Col, Row) & ~csEmpty);
  DataChanged();
}

void TDataTable::SetIsImputed(int32_t Col, int32_t Row, bool Flag) {
  if (!ColOK(Col) || !RowOK(Row)) return;
  State(Col, Row) = static_cast<uint8_t>(Flag ? State(Col, Row) | csImputed : State(Col, Row) & ~csImputed);
  DataChanged();
}

bool TDataTable::GetIsNumber(int32_t Col, int32_t Row) const {
  // A cell counts as a number only when neither of the two lowest state bits is set.
  return ColOK(Col) && RowOK(Row) && (State(Col, Row) & 3) == 0;
}

// ORs the states of the whole row and tests the mask once, so true means some cell has some bit of
// Mask.
bool TDataTable::IfRowHasCellState(int32_t Row, uint8_t Mask) const {
  if (!RowOK(Row)) return false;
  uint8_t all = 0;
  for (int32_t c = 1; c <= ncols_; ++c) all |= State(c, Row);
  return (all & Mask) != 0;
}

bool TDataTable::IfColHasCellState(int32_t Col, uint8_t Mask) const {
  if (!ColOK(Col)) return false;
  uint8_t all = 0;
  for (int32_t r = 1; r <= nrows_; ++r) all |= State(Col, r);
  return (all & Mask) != 0;
}

// Counts cells with at least one bit of Mask, not cells carrying the whole mask.
int32_t TDataTable::CountMarkedCellsInRow(int32_t Row, uint8_t Mask) const {
  int32_t n = 0;
  if (RowOK(Row))
    for (int32_t c = 1; c <= ncols_; ++c) n += (State(c, Row) & Mask) != 0;
  return n;
}

int32_t TDataTable::CountMarkedCellsInColumn(int32_t Col, uint8_t Mask) const {
  int32_t n = 0;
  if (ColOK(Col))
    for (int32_t r = 1; r <= nrows_; ++r) n += (State(Col, r) & Mask) != 0;
  return n;
}

void TDataTable::SetAllCellStates(uint8_t NewState) {
  std::fill(states_.begin(), states_.end(), NewState);
  CellStateChanged();
}

void TDataTable::UnmarkAllCells() {
  // Clears both mark bits and keeps all other bits.
  for (uint8_t& s : states_) s &= static_cast<uint8_t>(~(csMark1 | csMark2));
  CellStateChanged();
}

void TDataTable::InvertCellStates(uint8_t Mask) {
  // Every bit in Mask flips in every cell, e.g. inverting csMark1 marks the unmarked cells and
  // unmarks the marked ones.
  for (uint8_t& s : states_) s ^= Mask;
  CellStateChanged();
}

void TDataTable::ExchangeMarkings() {
  for (uint8_t& s : states_)
    s = static_cast<uint8_t>((s & 0x3F) | ((s & csMark1) << 1) | ((s & csMark2) >> 1));
  CellStateChanged();
}

// Writes directly through ValueRef, so the matrix reports nothing per cell; one DataChanged
// follows only if some cell was written, e.g. three cells with csMark1 return 3 and fire one
// event.
int32_t TDataTable::FillMarkedCells(double NewValue, uint8_t Mask) {
  int32_t n = 0;
  for (int32_t c = 1; c <= ncols_; ++c)
    for (int32_t r = 1; r <= nrows_; ++r)
      if (State(c, r) & Mask) {
        ValueRef(c, r) = NewValue;
        ++n;
      }
  if (n > 0) DataChanged();
  return n;
}

bool TDataTable::CopyCellStatesFrom(const TDataTable* Source) {
  // Only a source of exactly the same size is accepted; its states are copied whole.
  if (Source == nullptr || Source->ncols_ != ncols_ || Source->nrows_ != nrows_) return false;
  states_ = Source->states_;
  CellStateChanged();
  return true;
}

// ---- structure ------------------------------------------------------------------------

void TDataTable::TakeTable(TDataTable& Other) {
  // The matrix keeps its identity (an external one stays the caller's): the
  // values are copied into it.
  const int32_t oldCols = ncols_, oldRows = nrows_;
  DisconnectMatrix();
  // The matrix is resized directly, not through Resize, so the parallel vectors get the new size
  // only from the swaps below, and Other receives this table's old ones in exchange.
  matrix_->Resize(Other.ncols_, Other.nrows_);
  std::copy_n(Other.matrix_->Data(), static_cast<size_t>(Other.ncols_) * static_cast<size_t>(Other.nrows_),
              matrix_->Data());
  ConnectMatrix();
  ncols_ = Other.ncols_;
  nrows_ = Other.nrows_;
  comment_.swap(Other.comment_);
  row_attr_.swap(Other.row_attr_);
  col_attr_.swap(Other.col_attr_);
  descriptors_.swap(Other.descriptors_);
  states_.swap(Other.states_);
  col_names_.swap(Other.col_names_);
  row_names_.swap(Other.row_names_);
  // OnResize fires only for a real change of size, and before the five change events.
  if (OnResize && (oldCols != ncols_ || oldRows != nrows_)) OnResize(this, oldCols, oldRows, ncols_, nrows_);
  DataChanged();
  SetupChanged();
  NamesChanged();
  AttribChanged();
  CellStateChanged();
}

void TDataTable::InsertRow(int32_t Row) {
  // Row may be nrows_+1 to append. Resize reconnects the matrix on its way out, so it is
  // disconnected again before the shift.
  if (Row < 1 || Row > nrows_ + 1) return;
  DisconnectMatrix();
  Resize(ncols_, nrows_ + 1);
  DisconnectMatrix();
  // Shifting from the bottom up keeps each source row intact until it is copied, e.g. with 4 rows
  // after the resize and Row 2, row 4 takes row 3 and then row 3 takes row 2.
  for (int32_t r = nrows_; r > Row; --r) {
    row_attr_[static_cast<size_t>(r - 1)] = row_attr_[static_cast<size_t>(r - 2)];
    row_names_[static_cast<size_t>(r - 1)] = row_names_[static_cast<size_t>(r - 2)];
    for (int32_t c = 1; c <= ncols_; ++c) {
      ValueRef(c, r) = Value(c, r - 1);
      State(c, r) = State(c, r - 1);
    }
  }
  // The new line gets an empty name rather than a default one, and zero values, states and
  // attribute.
  row_attr_[static_cast<size_t>(Row - 1)] = 0;
  row_names_[static_cast<size_t>(Row - 1)].clear();
  for (int32_t c = 1; c <= ncols_; ++c) {
    ValueRef(c, Row) = 0;
    State(c, Row) = 0;
  }
  ConnectMatrix();
  // Apart from the OnResize fired by Resize, only SetupChanged fires here.
  SetupChanged();
}

void TDataTable::RemoveRow(int32_t Row) {
  // The last remaining row is never removed.
  if (nrows_ <= 1 || !RowOK(Row)) return;
  DisconnectMatrix();
  // Rows below Row move up by one; Resize then drops the duplicated last row, and its copy of the
  // overlapping states keeps the shifted ones.
  for (int32_t r = Row; r < nrows_; ++r) {
    row_attr_[static_cast<size_t>(r - 1)] = row_attr_[static_cast<size_t>(r)];
    row_names_[static_cast<size_t>(r - 1)] = row_names_[static_cast<size_t>(r)];
    for (int32_t c = 1; c <= ncols_; ++c) {
      ValueRef(c, r) = Value(c, r + 1);
      State(c, r) = State(c, r + 1);
    }
  }
  Resize(ncols_, nrows_ - 1);
  SetupChanged();
}

void TDataTable::InsertColumn(int32_t Col) {
  // Works like InsertRow, but each descriptor moves with its column and the new column gets a
  // default-constructed one.
  if (Col < 1 || Col > ncols_ + 1) return;
  Resize(ncols_ + 1, nrows_);
  DisconnectMatrix();
  for (int32_t c = ncols_; c > Col; --c) {
    col_attr_[static_cast<size_t>(c - 1)] = col_attr_[static_cast<size_t>(c - 2)];
    col_names_[static_cast<size_t>(c - 1)] = col_names_[static_cast<size_t>(c - 2)];
    descriptors_[static_cast<size_t>(c - 1)] = descriptors_[static_cast<size_t>(c - 2)];
    for (int32_t r = 1; r <= nrows_; ++r) {
      ValueRef(c, r) = Value(c - 1, r);
      State(c, r) = State(c - 1, r);
    }
  }
  col_attr_[static_cast<size_t>(Col - 1)] = 0;
  col_names_[static_cast<size_t>(Col - 1)].clear();
  descriptors_[static_cast<size_t>(Col - 1)] = TColumnDescriptor();
  for (int32_t r = 1; r <= nrows_; ++r) {
    ValueRef(Col, r) = 0;
    State(Col, r) = 0;
  }
  ConnectMatrix();
  SetupChanged();
}

void TDataTable::RemoveColumn(int32_t Col) {
  // Same shifting as RemoveRow, carrying descriptors with their columns; at least one column
  // always stays.
  if (ncols_ <= 1 || !ColOK(Col)) return;
  DisconnectMatrix();
  for (int32_t c = Col; c < ncols_; ++c) {
    col_attr_[static_cast<size_t>(c - 1)] = col_attr_[static_cast<size_t>(c)];
    col_names_[static_cast<size_t>(c - 1)] = col_names_[static_cast<size_t>(c)];
    descriptors_[static_cast<size_t>(c - 1)] = descriptors_[static_cast<size_t>(c)];
    for (int32_t r = 1; r <= nrows_; ++r) {
      ValueRef(c, r) = Value(c + 1, r);
      State(c, r) = State(c + 1, r);
    }
  }
  Resize(ncols_ - 1, nrows_);
  SetupChanged();
}

// No range checks and no events: callers validate the indices and call FireAfterExchange. Values
// are swapped through ValueRef, bypassing the matrix's notifications.
void TDataTable::SwapColumnsWhole(int32_t Col1, int32_t Col2) {
  std::swap(col_attr_[static_cast<size_t>(Col1 - 1)], col_attr_[static_cast<size_t>(Col2 - 1)]);
  std::swap(col_names_[static_cast<size_t>(Col1 - 1)], col_names_[static_cast<size_t>(Col2 - 1)]);
  std::swap(descriptors_[static_cast<size_t>(Col1 - 1)], descriptors_[static_cast<size_t>(Col2 - 1)]);
  for (int32_t r = 1; r <= nrows_; ++r) {
    std::swap(ValueRef(Col1, r), ValueRef(Col2, r));
    std::swap(State(Col1, r), State(Col2, r));
  }
}

// Rows have no descriptors, so only attribute, name, values and states move.
void TDataTable::SwapRowsWhole(int32_t Row1, int32_t Row2) {
  std::swap(row_attr_[static_cast<size_t>(Row1 - 1)], row_attr_[static_cast<size_t>(Row2 - 1)]);
  std::swap(row_names_[static_cast<size_t>(Row1 - 1)], row_names_[static_cast<size_t>(Row2 - 1)]);
  for (int32_t c = 1; c <= ncols_; ++c) {
    std::swap(ValueRef(c, Row1), ValueRef(c, Row2));
    std::swap(State(c, Row1), State(c, Row2));
  }
}

// Fires all five change events, since an exchange can move values, states, attributes, names and
// descriptors at once.
void TDataTable::FireAfterExchange() {
  DataChanged();
  CellStateChanged();
  AttribChanged();
  NamesChanged();
  SetupChanged();
}

void TDataTable::ExchangeColumns(int32_t Col1, int32_t Col2) {
  if (!ColOK(Col1) || !ColOK(Col2)) return;
  SwapColumnsWhole(Col1, Col2);
  FireAfterExchange();
}

void TDataTable::ExchangeRows(int32_t Row1, int32_t Row2) {
  if (!RowOK(Row1) || !RowOK(Row2)) return;
  SwapRowsWhole(Row1, Row2);
  FireAfterExchange();
}

void TDataTable::MirrorColumns() {
  // Swaps pairs from the outside in; with an odd count the middle column stays, e.g. 5 columns
  // swap 1 with 5 and 2 with 4.
  for (int32_t a = 1, b = ncols_; a < b; ++a, --b) SwapColumnsWhole(a, b);
  FireAfterExchange();
}

void TDataTable::MirrorRows() {
  for (int32_t a = 1, b = nrows_; a < b; ++a, --b) SwapRowsWhole(a, b);
  FireAfterExchange();
}

// Reached through the matrix's OnSortExchange hook while the matrix sorts: ExchgWhat 1 means two
// columns, any other value two rows. States are swapped only inside First..Last, clamped to the
// grid; attributes, names and, for columns, descriptors follow only when the running sort was
// asked to move names. The call is then passed on unchanged to the table's own OnSortExchange.
void TDataTable::ExchangeDuringSort(QEL_platform::TObject* Sender, uint8_t ExchgWhat, int32_t Index1, int32_t Index2,
                                    int32_t First, int32_t Last) {
  if (ExchgWhat == 1) {
    if (ColOK(Index1) && ColOK(Index2)) {
      if (move_names_) {
        std::swap(col_attr_[static_cast<size_t>(Index1 - 1)], col_attr_[static_cast<size_t>(Index2 - 1)]);
        std::swap(descriptors_[static_cast<size_t>(Index1 - 1)], descriptors_[static_cast<size_t>(Index2 - 1)]);
        std::swap(col_names_[static_cast<size_t>(Index1 - 1)], col_names_[static_cast<size_t>(Index2 - 1)]);
      }
      for (int32_t r = std::max(First, 1); r <= std::min(Last, nrows_); ++r)
        std::swap(State(Index1, r), State(Index2, r));
    }
  } else if (RowOK(Index1) && RowOK(Index2)) {
    if (move_names_) {
      std::swap(row_attr_[static_cast<size_t>(Index1 - 1)], row_attr_[static_cast<size_t>(Index2 - 1)]);
      std::swap(row_names_[static_cast<size_t>(Index1 - 1)], row_names_[static_cast<size_t>(Index2 - 1)]);
    }
    for (int32_t c = std::max(First, 1); c <= std::min(Last, ncols_); ++c) std::swap(State(c, Index1), State(c, Index2));
  }
  if (OnSortExchange) OnSortExchange(Sender, ExchgWhat, Index1, Index2, First, Last);
}

void TDataTable::SortCols(int32_t SortRow, bool Ascending, int32_t LowCol, int32_t LowRow, int32_t HighCol,
                          int32_t HighRow, bool MoveNames) {
  // move_names_ must be set before the sort because ExchangeDuringSort reads it on every swap the
  // matrix reports; it keeps this value afterwards.
  move_names_ = MoveNames;
  matrix_->SortCols(SortRow, Ascending, LowCol, LowRow, HighCol, HighRow);
  if (MoveNames) {
    NamesChanged();
    AttribChanged();
  }
}

void TDataTable::SortRows(int32_t SortCol, bool Ascending, int32_t LowCol, int32_t LowRow, int32_t HighCol,
                          int32_t HighRow, bool MoveNames) {
  move_names_ = MoveNames;
  matrix_->SortRows(SortCol, Ascending, LowCol, LowRow, HighCol, HighRow);
  if (MoveNames) {
    NamesChanged();
    AttribChanged();
  }
}

void TDataTable::CombSortLines(bool ByRows, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                               const std::function<int(int32_t, int32_t)>& Compare, bool Ascending) {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  // Both ranges are normalised first; ByRows picks which of them bounds the lines being sorted.
  const int32_t low = ByRows ? LowRow : LowCol, high = ByRows ? HighRow : HighCol;
  int32_t gap = high - low;
  if (gap <= 0) return;
  bool swapped;
  do {
    gap = static_cast<int32_t>(gap / 1.3);
    if (gap < 1) gap = 1;
    swapped = false;
    for (int32_t i = low; i + gap <= high; ++i) {
      const int cmp = Compare(i, i + gap);
      // Compare gets two line indices and returns negative, zero or positive; ascending swaps on
      // positive, descending on negative, so an equal pair is never swapped.
      if (Ascending ? cmp > 0 : cmp < 0) {
        const int32_t j = i + gap;
        if (ByRows) {
          std::swap(row_attr_[static_cast<size_t>(i - 1)], row_attr_[static_cast<size_t>(j - 1)]);
          std::swap(row_names_[static_cast<size_t>(i - 1)], row_names_[static_cast<size_t>(j - 1)]);
          // Only values and states inside the cross range move, whereas name and attribute move
          // for the whole line.
          for (int32_t c = LowCol; c <= HighCol; ++c) {
            std::swap(ValueRef(c, i), ValueRef(c, j));
            std::swap(State(c, i), State(c, j));
          }
          // Reported with 2 for rows and 1 for columns, the codes ExchangeDuringSort reads, and
          // with this table as sender; no change event fires inside the sort, the callers fire
          // them.
          if (OnSortExchange) OnSortExchange(this, 2, i, j, LowCol, HighCol);
        } else {
          std::swap(col_attr_[static_cast<size_t>(i - 1)], col_attr_[static_cast<size_t>(j - 1)]);
          std::swap(col_names_[static_cast<size_t>(i - 1)], col_names_[static_cast<size_t>(j - 1)]);
          std::swap(descriptors_[static_cast<size_t>(i - 1)], descriptors_[static_cast<size_t>(j - 1)]);
          for (int32_t r = LowRow; r <= HighRow; ++r) {
            std::swap(ValueRef(i, r), ValueRef(j, r));
            std::swap(State(i, r), State(j, r));
          }
          if (OnSortExchange) OnSortExchange(this, 1, i, j, LowRow, HighRow);
        }
        swapped = true;
      }
    }
  } while (gap != 1 || swapped);
}

namespace {
int CompareNames(const std::string& a, const std::string& b, bool IgnoreCase) {
  // Plain std::string::compare, optionally on lower-cased copies of both names.
  return IgnoreCase ? QEL_stringl::LowerCase(a).compare(QEL_stringl::LowerCase(b)) : a.compare(b);
}
}  // namespace

void TDataTable::SortRowNames(bool Ascending, bool IgnoreCase, int32_t LowCol, int32_t LowRow, int32_t HighCol,
                              int32_t HighRow) {
  CombSortLines(true, LowCol, LowRow, HighCol, HighRow, [&](int32_t i, int32_t j) {
    return CompareNames(row_names_[static_cast<size_t>(i - 1)], row_names_[static_cast<size_t>(j - 1)], IgnoreCase);
  }, Ascending);
  // Values moved without matrix notification, so DataChanged is fired explicitly after the sort.
  DataChanged();
  NamesChanged();
}

void TDataTable::SortColNames(bool Ascending, bool IgnoreCase, int32_t LowCol, int32_t LowRow, int32_t HighCol,
                              int32_t HighRow) {
  CombSortLines(false, LowCol, LowRow, HighCol, HighRow, [&](int32_t i, int32_t j) {
    return CompareNames(col_names_[static_cast<size_t>(i - 1)], col_names_[static_cast<size_t>(j - 1)], IgnoreCase);
  }, Ascending);
  DataChanged();
  NamesChanged();
}

void TDataTable::SortRowAttributes(bool Ascending, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) {
  CombSortLines(true, LowCol, LowRow, HighCol, HighRow, [&](int32_t i, int32_t j) {
    // Attributes are bytes, so their int difference cannot overflow and serves directly as the
    // comparison.
    return int(row_attr_[static_cast<size_t>(i - 1)]) - int(row_attr_[static_cast<size_t>(j - 1)]);
  }, Ascending);
  DataChanged();
  AttribChanged();
}

void TDataTable::SortColAttributes(bool Ascending, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) {
  CombSortLines(false, LowCol, LowRow, HighCol, HighRow, [&](int32_t i, int32_t j) {
    return int(col_attr_[static_cast<size_t>(i - 1)]) - int(col_attr_[static_cast<size_t>(j - 1)]);
  }, Ascending);
  DataChanged();
  AttribChanged();
}

// Reshapes the table into one data column with one row per cell, taken column by column, e.g. 3
// columns of 4 rows give 12 rows and cell (c, r) lands in row (c-1)*4+r. The contents are first
// copied into a local table because Resize and the writes overwrite this one.
void TDataTable::Serialize(bool WithColumnIDs) {
  TDataTable source;
  source.CopyContentsFrom(this);
  const int32_t cols = source.ncols_, rows = source.nrows_;
  // With column IDs there are two output columns and the data goes into the second.
  const int32_t out = WithColumnIDs ? 2 : 1;
  // Only OnChange is detached; Resize still fires OnResize and AddNominalID fires SetupChanged.
  auto change = std::move(OnChange);
  OnChange = nullptr;
  try {
    Resize(out, rows * cols);
    DisconnectMatrix();
    if (WithColumnIDs) {
      // The ID column starts from a default descriptor, so while the identifiers stay distinct and
      // within kMaxNominalIDs they fill slots 1, 2, ... in order and the value c stored below
      // names slot c, whose text is the column number, a colon and the column name, cut.
      col_names_[0] = "(column)";
      descriptors_[0] = TColumnDescriptor();
      for (int32_t c = 1; c <= cols; ++c) AddNominalID(1, Cut(std::to_string(c) + ":" + source.col_names_[c - 1], kNominalIDLength));
    }
    col_names_[static_cast<size_t>(out - 1)] = "(data)";
    descriptors_[static_cast<size_t>(out - 1)] = TColumnDescriptor();
    // The data column takes the scale FindHighestMLevel reports over all source columns.
    descriptors_[static_cast<size_t>(out - 1)].Scale = source.FindHighestMLevel(1, cols);
    int32_t k = 1;
    for (int32_t c = 1; c <= cols; ++c)
      for (int32_t r = 1; r <= rows; ++r, ++k) {
        if (WithColumnIDs) {
          ValueRef(1, k) = c;
          State(1, k) = 0;
        }
        ValueRef(out, k) = source.Value(c, r);
        State(out, k) = source.State(c, r);
        // Each output row carries the name and attribute of the source row it came from, so they
        // repeat once per source column.
        row_names_[static_cast<size_t>(k - 1)] = source.row_names_[static_cast<size_t>(r - 1)];
        row_attr_[static_cast<size_t>(k - 1)] = source.row_attr_[static_cast<size_t>(r - 1)];
      }
    ConnectMatrix();
  } catch (...) {
    // On failure the matrix is reconnected and OnChange restored before the exception propagates.
    ConnectMatrix();
    OnChange = std::move(change);
    throw;
  }
  OnChange = std::move(change);
  DataChanged();
}

void TDataTable::AssignAnotherDataMatrix(QEL_matrix::TMatrix* Matrix) {
  // Null and the matrix already in use are ignored.
  if (Matrix == nullptr || Matrix == matrix_) return;
  const int32_t oldCols = ncols_, oldRows = nrows_;
  // Sizes come from the new matrix but never below 1x1.
  const int32_t cols = std::max(Matrix->NrOfColumns(), 1), rows = std::max(Matrix->NrOfRows(), 1);
  Silenced([&] {
    auto resize = std::move(OnResize);
    OnResize = nullptr;
    // Resize runs with OnResize detached so it fires once below with the size before adoption; it
    // still resizes the old matrix, which is dropped right after.
    Resize(cols, rows);
    OnResize = std::move(resize);
    DisconnectMatrix();
    // Both hooks are removed from the old matrix, which matters when it was adopted and lives on
    // with its owner.
    matrix_->OnSortExchange = nullptr;
    if (!external_) delete matrix_;
    matrix_ = Matrix;
    // A matrix with zero columns or rows is grown to the 1x1 minimum so it matches the metadata.
    if (matrix_->NrOfColumns() != cols || matrix_->NrOfRows() != rows) matrix_->Resize(cols, rows);
    ConnectMatrix();
    // Every column is set to interval scale, whatever its descriptor held; states, names and
    // attributes stay as they were.
    for (TColumnDescriptor& d : descriptors_) d.Scale = stInterval;
    // From here on the destructor leaves the matrix alone instead of deleting it.
    external_ = true;
    if (OnResize) OnResize(this, oldCols, oldRows, ncols_, nrows_);
  });
  DataChanged();
  SetupChanged();
  NamesChanged();
  AttribChanged();
  CellStateChanged();
}

void TDataTable::CopyContentsFrom(const TDataTable* Source) {
  // Null and copying onto itself are ignored.
  if (Source == nullptr || Source == this) return;
  const int32_t oldCols = ncols_, oldRows = nrows_;
  Silenced([&] {
    auto resize = std::move(OnResize);
    OnResize = nullptr;
    // Resize runs with OnResize detached so that it fires once, last, with the size before the
    // copy; it fires even when the size did not change.
    Resize(Source->ncols_, Source->nrows_);
    OnResize = std::move(resize);
    comment_ = Source->comment_;
    col_names_ = Source->col_names_;
    col_attr_ = Source->col_attr_;
    descriptors_ = Source->descriptors_;
    row_names_ = Source->row_names_;
    row_attr_ = Source->row_attr_;
    // Metadata vectors are copied whole after the resize, so they end with exactly the source's
    // sizes.
    states_ = Source->states_;
    // Values go through ValueRef without matrix notification; DataChanged follows explicitly
    // below.
    for (int32_t r = 1; r <= nrows_; ++r)
      for (int32_t c = 1; c <= ncols_; ++c) ValueRef(c, r) = Source->Value(c, r);
  });
  DataChanged();
  CellStateChanged();
  SetupChanged();
  NamesChanged();
  AttribChanged();
  if (OnResize) OnResize(this, oldCols, oldRows, ncols_, nrows_);
}

// ---- checksums --------------------------------------------------------------------------

namespace {
// Eight CRC-32 registers; byte at 1-based position k goes to register k mod 8.
struct TEightCRC {
  // Each register starts at all ones, as CRC-32 does.
  uint32_t crc[8] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                     0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // Positions count from 1, so positions 1 and 9 share register 1 while position 8 goes to
  // register 0.
  void Feed(uint8_t b, int64_t pos) { crc[pos % 8] = QEL_dstruct::CalcNextCRC32(b, crc[pos % 8]); }
  void FeedText(const std::string& s) {
    // Positions restart at 1 for every string, so the first character of every string goes to
    // register 1.
    for (size_t k = 0; k < s.size(); ++k) Feed(static_cast<uint8_t>(s[k]), static_cast<int64_t>(k) + 1);
  }
  std::string Text() const {
    std::string out;
    // Each register is complemented, as CRC-32 finishes, and written through Hex with width 8, in
    // register order.
    for (uint32_t c : crc) out += QEL_math1::Hex(static_cast<int32_t>(~c), 8);
    return out;
  }
};
}  // namespace

// Feeds comment, column names, column attributes, row names, row attributes, scales and all
// nominal identifiers in that order; each attribute or scale byte is fed at its 1-based index, so
// line c goes to register c mod 8. Strings are fed without lengths or separators.
std::string TDataTable::CRCofNamesAndAttributes() const {
  TEightCRC crc;
  crc.FeedText(comment_);
  for (const std::string& n : col_names_) crc.FeedText(n);
  for (size_t c = 0; c < col_attr_.size(); ++c) crc.Feed(col_attr_[c], static_cast<int64_t>(c) + 1);
  for (const std::string& n : row_names_) crc.FeedText(n);
  for (size_t r = 0; r < row_attr_.size(); ++r) crc.Feed(row_attr_[r], static_cast<int64_t>(r) + 1);
  for (size_t c = 0; c < descriptors_.size(); ++c) crc.Feed(descriptors_[c].Scale, static_cast<int64_t>(c) + 1);
  for (const TColumnDescriptor& d : descriptors_)
    for (const std::string& id : d.IDs) crc.FeedText(id);
  return crc.Text();
}

std::string TDataTable::CRCofCellStates() const {
  TEightCRC crc;
  for (int32_t c = 1; c <= ncols_; ++c)
    for (int32_t r = 1; r <= nrows_; ++r) crc.Feed(State(c, r), r);
  return crc.Text();
}

}  // namespace QEL_datatable
