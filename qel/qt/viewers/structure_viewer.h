// A structure viewer window: the records of an SD file drawn one at a time
// by a TChemGraph in a Qt main window, with commands to open a file, step
// through its records, choose the display mode, and the atom under the mouse
// (and the one clicked last) in the status bar; the record's data items are
// listed beside the drawing.
//
// The file is read once to find where each record starts (by the library's
// SD reader, so records it refuses count as records too) and kept in memory;
// a record is parsed again when it is shown, which keeps large files cheap
// to step through. A refused record shows an empty drawing and the reader's
// message.
//
// The atom under a pixel is the nearest atom when it lies within
// kAtomPickRadius pixels of the pixel, else none: the drawing leaves labels
// and bond ends about that far apart at its smallest bond lengths.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include <qel/chem/chemgrph/chemgrph.h>
#include <qel/qt/qthost/controlwidget.h>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace QEL_qtviewers {

inline constexpr double kAtomPickRadius = 10;

class TStructureViewer : public QMainWindow {
 public:
  explicit TStructureViewer(QWidget* Parent = nullptr);
  ~TStructureViewer() override;

  QEL_ChemGrph::TChemGraph& Graph() { return *graph_; }
  QEL_qthost::TControlWidget& View() { return *view_; }

  // Reads the SD file and shows its first record. False (Error set, the
  // window as it was) when it cannot be read or holds no record.
  bool OpenSDFile(const std::string& FileName, std::string& Error);
  int32_t RecordCount() const { return static_cast<int32_t>(records_.size()); }
  // The record shown, 1-based; 0 before a file is open.
  int32_t CurrentRecord() const { return current_; }
  // Shows record N (1-based); false, nothing changed, outside 1..RecordCount.
  bool ShowRecord(int32_t N);
  bool NextRecord() { return ShowRecord(current_ + 1); }
  bool PreviousRecord() { return ShowRecord(current_ - 1); }
  // Whether the reader refused the record shown, and why.
  const std::string& RecordMessage() const { return message_; }

  void SetDisplayMode(QEL_ChemGrph::TCGDispMode Mode);

  // The atom drawn at the control pixel (X, Y), 0 for none.
  int32_t AtomAt(int32_t X, int32_t Y) const;
  // The control pixel (unrounded) where the atom is drawn; false for a
  // number outside the structure.
  bool AtomPosition(int32_t Atom, double& X, double& Y) const;
  // Names the atom at (X, Y) in the status bar, as a mouse resting there does.
  void ShowAtomAt(int32_t X, int32_t Y);
  // "atom 3: N" (with the charge, "atom 7: O-") or empty for 0.
  std::string AtomText(int32_t Atom) const;
  int32_t ClickedAtom() const { return clicked_; }
  // What the status bar shows now about the atom under the mouse.
  QString AtomShown() const;
  // Called with the atom (never 0) when the left button goes down on one.
  std::function<void(int32_t Atom)> OnAtomClicked;

 private:
  struct TRecordSpan {
    size_t Begin = 0, End = 0;  // bytes of the file text
  };
  void BuildActions();
  void ShowRecordInfo();
  void OpenDialog();

  std::unique_ptr<QEL_ChemGrph::TChemGraph> graph_;
  QEL_qthost::TControlWidget* view_;
  QPlainTextEdit* items_;
  QLabel* atom_;
  QLabel* record_;
  QComboBox* mode_ = nullptr;
  std::string file_name_, text_;
  std::vector<TRecordSpan> records_;
  int32_t current_ = 0;
  int32_t clicked_ = 0;
  std::string message_;
};

}  // namespace QEL_qtviewers
