/*
 * Shows the records of an SD file one at a time in a main window. OpenSDFile reads the whole file
 * into text_, lets the SD reader walk it once to collect each record's first line, and turns those
 * lines into byte spans in records_. ShowRecord then parses only one span into the graph's
 * structure and fills the data-item pane and the status bar. Mouse events from the graph go
 * through AtomAt, which maps atom coordinates to pixels by the graph's transform. current_ and
 * clicked_ feed ShowRecordInfo, and showing a record resets clicked_ to 0.
 */
#include <qel/qt/viewers/structure_viewer.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include <qel/chem/cdata/cdata.h>
#include <qel/chem/cstruct/ctab_files.h>

namespace QEL_qtviewers {

using namespace QEL_ChemGrph;
using QEL_cstruct::TCTabLineSource;
using QEL_cstruct::TSDRecord;
using QEL_cstruct::TSDStatus;

namespace {

// The size is passed, so embedded NUL bytes do not cut the text short, and every byte becomes one
// character.
QString FromLatin1(const std::string& S) { return QString::fromLatin1(S.data(), static_cast<qsizetype>(S.size())); }

// Bonds up to this many pixels: a small structure in a large window stays
// readable instead of filling it with a few huge bonds.
constexpr int32_t kLongestBond = 60;

}  // namespace

TStructureViewer::TStructureViewer(QWidget* Parent)
    : QMainWindow(Parent), graph_(std::make_unique<TChemGraph>()), view_(new QEL_qthost::TControlWidget(nullptr)),
      items_(new QPlainTextEdit), atom_(new QLabel(this)), record_(new QLabel(this)) {
  graph_->SetFrameStyle(QEL_qelbase::fsNone);
  graph_->SetColorBakG(QEL_platform::clWhite);
  graph_->SetMaxbondleng(kLongestBond);
  graph_->SetSuppressPaint(false);
  // Every move picks again and rewrites the label, so moving off all atoms clears it, because
  // AtomText(0) is empty.
  graph_->OnMouseMove = [this](QEL_platform::TObject*, QEL_platform::TShiftState, int32_t X, int32_t Y) {
    ShowAtomAt(X, Y);
  };
  graph_->OnMouseDown = [this](QEL_platform::TObject*, QEL_platform::TMouseButton Button, QEL_platform::TShiftState,
                               int32_t X, int32_t Y) {
    // Only a left press on an atom selects; other buttons and presses on empty space keep the old
    // selection and fire no callback.
    if (Button != QEL_platform::mbLeft) return;
    const int32_t a = AtomAt(X, Y);
    if (a == 0) return;
    // clicked_ is set before the status bar and the callback, so both already see the new
    // selection.
    clicked_ = a;
    ShowRecordInfo();
    if (OnAtomClicked) OnAtomClicked(a);
  };
  view_->SetControl(graph_.get());
  items_->setReadOnly(true);
  items_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* split = new QSplitter(this);
  split->addWidget(view_);
  split->addWidget(items_);
  // The 3:1 stretch gives the drawing three quarters of any extra width; setSizes sets the
  // starting split.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  split->setSizes({600, 200});
  setCentralWidget(split);
  statusBar()->addWidget(atom_, 1);
  statusBar()->addPermanentWidget(record_);
  // mode_ stays null until BuildActions creates it, and SetDisplayMode relies on that.
  BuildActions();
  setWindowTitle("Structure viewer");
  resize(800, 520);
  ShowRecordInfo();
}

// Members are destroyed before QMainWindow deletes its child widgets, so graph_ is freed while
// view_ still exists; detaching first leaves view_ without a pointer to it.
TStructureViewer::~TStructureViewer() { view_->SetControl(nullptr); }

void TStructureViewer::BuildActions() {
  QMenu* file = menuBar()->addMenu("&File");
  QAction* open = file->addAction("&Open SD file...", this, [this] { OpenDialog(); });
  open->setShortcut(QKeySequence::Open);
  file->addSeparator();
  file->addAction("&Quit", QKeySequence::Quit, this, [this] { close(); });

  QMenu* go = menuBar()->addMenu("&Record");
  // With no file open RecordCount is 0, so ShowRecord refuses First and Last, and a refused step
  // changes nothing.
  QAction* first = go->addAction("&First", this, [this] { (void)ShowRecord(1); });
  QAction* prev = go->addAction("&Previous", this, [this] { (void)PreviousRecord(); });
  QAction* next = go->addAction("&Next", this, [this] { (void)NextRecord(); });
  QAction* last = go->addAction("&Last", this, [this] { (void)ShowRecord(RecordCount()); });
  first->setShortcut(QKeySequence(Qt::Key_Home));
  prev->setShortcut(QKeySequence(Qt::Key_PageUp));
  next->setShortcut(QKeySequence(Qt::Key_PageDown));
  last->setShortcut(QKeySequence(Qt::Key_End));

  mode_ = new QComboBox(this);
  // In the order of TCGDispMode.
  mode_->addItems({"skeleton", "hetero atoms", "all atoms", "atom numbers"});
  // The index is cast straight to TCGDispMode, so the items must stay in the enum's order.
  connect(mode_, &QComboBox::currentIndexChanged, this,
          [this](int i) { graph_->SetDispMode(static_cast<TCGDispMode>(i)); });

  QToolBar* bar = addToolBar("Records");
  bar->setMovable(false);
  bar->addAction(open);
  bar->addSeparator();
  for (QAction* a : {first, prev, next, last}) bar->addAction(a);
  bar->addSeparator();
  bar->addWidget(new QLabel(" display ", this));
  bar->addWidget(mode_);
}

// The members are replaced only after every step has succeeded, so a failure leaves the shown file
// and record as they were.
bool TStructureViewer::OpenSDFile(const std::string& FileName, std::string& Error) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) {
    Error = "cannot open " + FileName;
    return false;
  }
  // Binary mode keeps CR LF bytes, so the offsets computed below match the text exactly.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    Error = "cannot read " + FileName;
    return false;
  }
  // Where each record starts, as the reader sees it.
  std::vector<int64_t> first_lines;
  {
    std::istringstream s(text);
    TCTabLineSource src(s);
    QEL_cstruct::TCTab scratch;
    TSDRecord rec;
    while (ReadSDRecord(scratch, src, rec) != TSDStatus::EndOfFile) {
      // Each record starts below the last; anything else would index the
      // same text twice (and a reader that stood still would never end).
      if (!first_lines.empty() && rec.FirstLine <= first_lines.back()) break;
      first_lines.push_back(rec.FirstLine);
    }
  }
  if (first_lines.empty()) {
    Error = "no record in " + FileName;
    return false;
  }
  // line_start[i] is the byte where line i+1 begins. For "ab\ncd\n" it is {0, 3, 6}; with CR LF
  // the CR stays at the end of the earlier line.
  std::vector<size_t> line_start{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') line_start.push_back(i + 1);
  auto offset = [&](int64_t line) {
    return line >= 1 && size_t(line) <= line_start.size() ? line_start[size_t(line - 1)] : text.size();
  };
  std::vector<TRecordSpan> spans;
  for (size_t k = 0; k < first_lines.size(); ++k)
    spans.push_back({offset(first_lines[k]), k + 1 < first_lines.size() ? offset(first_lines[k + 1]) : text.size()});
  text_ = std::move(text);
  records_ = std::move(spans);
  file_name_ = FileName;
  current_ = 0;
  (void)ShowRecord(1);
  return true;
}

bool TStructureViewer::ShowRecord(int32_t N) {
  if (N < 1 || N > RecordCount()) return false;
  const TRecordSpan& span = records_[size_t(N - 1)];
  std::istringstream in(text_.substr(span.Begin, span.End - span.Begin));
  TCTabLineSource src(in);
  TSDRecord rec;
  // One picture for the whole record, not one per atom read.
  graph_->SetSuppressPaint(true);
  const TSDStatus status = ReadSDRecord(graph_->Structure(), src, rec);
  // A refused record is cleared from the structure and shows the reader's message, or "no
  // structure" when it gave none.
  message_ = status == TSDStatus::Read ? "" : rec.Message.empty() ? "no structure" : rec.Message;
  if (status != TSDStatus::Read) graph_->Structure().Clear();
  graph_->SetSuppressPaint(false);
  current_ = N;
  // Atom numbers from the previous record no longer name the same atoms.
  clicked_ = 0;
  std::string info = graph_->Structure().StrucName();
  if (!message_.empty()) info += (info.empty() ? "" : "\n") + std::string("refused: ") + message_;
  for (const auto& item : rec.Items) info += "\n\n" + item.Name + ":\n" + item.Value;
  items_->setPlainText(FromLatin1(info));
  atom_->clear();
  ShowRecordInfo();
  return true;
}

void TStructureViewer::SetDisplayMode(TCGDispMode Mode) { mode_->setCurrentIndex(static_cast<int>(Mode)); }

bool TStructureViewer::AtomPosition(int32_t Atom, double& X, double& Y) const {
  const QEL_cstruct::TCTab& tab = graph_->Structure();
  if (Atom < 1 || Atom > tab.NAtoms()) return false;
  // Only x and y are used. Example: scale 20, x 1.5 and x offset 100 give X = 130.
  const double s = graph_->TransformScale(), x = tab.GetCoords(Atom, 1), y = tab.GetCoords(Atom, 2);
  X = x * s + graph_->TransformXOff();
  Y = graph_->TransformFlipped() ? graph_->TransformYOff() - y * s : graph_->TransformYOff() + y * s;
  return true;
}

int32_t TStructureViewer::AtomAt(int32_t X, int32_t Y) const {
  if (graph_->TransformScale() == 0) return 0;
  // In pixels and in the drawing's plane: the z of a 3-D record plays no part.
  int32_t best = 0;
  // The squared radius starts as the best distance, so with radius 10 an atom 11 pixels away is
  // never picked.
  double best_d2 = kAtomPickRadius * kAtomPickRadius;
  double px, py;
  for (int32_t a = 1; AtomPosition(a, px, py); ++a) {
    const double d2 = (px - X) * (px - X) + (py - Y) * (py - Y);
    // A tie keeps the lower-numbered atom; the equality case lets an atom exactly on the radius be
    // picked when nothing nearer was found.
    if (d2 < best_d2 || (best == 0 && d2 == best_d2)) best = a, best_d2 = d2;
  }
  return best;
}

void TStructureViewer::ShowAtomAt(int32_t X, int32_t Y) { atom_->setText(FromLatin1(AtomText(AtomAt(X, Y)))); }

std::string TStructureViewer::AtomText(int32_t Atom) const {
  const QEL_cstruct::TCTab& tab = graph_->Structure();
  if (Atom < 1 || Atom > tab.NAtoms()) return "";
  std::string text = "atom " + std::to_string(Atom) + ": " + QEL_CData::CElemSymb(tab.GetAtNum(Atom));
  const int32_t q = tab.GetCharge(Atom);
  // Magnitude then sign, with a magnitude of 1 left out: +1 gives "+", -2 gives "2-".
  if (q != 0) text += (q > 1 || q < -1 ? std::to_string(q > 0 ? q : -q) : "") + (q > 0 ? "+" : "-");
  return text;
}

QString TStructureViewer::AtomShown() const { return atom_->text(); }

void TStructureViewer::ShowRecordInfo() {
  // Example: "selected atom 3: O    record 2 of 6".
  std::string text = current_ > 0 ? "record " + std::to_string(current_) + " of " + std::to_string(RecordCount())
                                  : "no file";
  if (clicked_ > 0) text = "selected " + AtomText(clicked_) + "    " + text;
  record_->setText(FromLatin1(text));
}

void TStructureViewer::OpenDialog() {
  QString name = QFileDialog::getOpenFileName(this, "Open SD file", QString(), "SD files (*.sdf *.sd *.mol);;All files (*)");
  std::string error;
  // A cancelled dialog gives an empty name and shows no warning.
  if (!name.isEmpty() && !OpenSDFile(name.toLocal8Bit().toStdString(), error))
    QMessageBox::warning(this, "Structure viewer", FromLatin1(error));
}

}  // namespace QEL_qtviewers
