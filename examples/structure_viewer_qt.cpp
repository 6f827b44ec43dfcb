// Structures of an SD file in a real window: the structure viewer of the Qt
// host with the file named on the command line (or opened later with File >
// Open). Page Up and Page Down step through the records, the combo box
// chooses the display mode, the status bar names the atom under the mouse
// and the atom clicked last; here a click also prints the atom on stdout.
//
//   example_structure_viewer_qt [FILE.sdf [RECORD]] [--screenshot FILE.png]
// With --screenshot the window is drawn once (all atoms shown, the mouse
// resting on atom 1) and saved instead of being shown (any Qt platform,
// offscreen too: QT_QPA_PLATFORM=offscreen).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>

#include <qel/qt/viewers/structure_viewer.h>
#include <qel/qt/viewers/viewer_window.h>

int main(int argc, char** argv) {
  std::string shot;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) shot = argv[++i];
    else args.push_back(argv[i]);
  }
  if (!QEL_qtviewers::PrepareDisplay(!shot.empty())) {
    std::fprintf(stderr, "structure viewer: %s\n", QEL_qtviewers::NoDisplayMessage);
    return 1;
  }
  QApplication app(argc, argv);
  QEL_qtviewers::TStructureViewer viewer;
  std::string error;
  if (!args.empty() && !viewer.OpenSDFile(args[0], error)) {
    std::fprintf(stderr, "structure viewer: %s\n", error.c_str());
    return 1;
  }
  if (args.size() > 1 && !viewer.ShowRecord(std::atoi(args[1].c_str()))) {
    std::fprintf(stderr, "structure viewer: there is no record %s\n", args[1].c_str());
    return 1;
  }
  viewer.OnAtomClicked = [&](int32_t Atom) {
    std::printf("record %d: %s\n", viewer.CurrentRecord(), viewer.AtomText(Atom).c_str());
    std::fflush(stdout);
  };
  QEL_qtviewers::ShowWindow(viewer, !shot.empty());
  if (shot.empty()) return app.exec();
  viewer.SetDisplayMode(QEL_ChemGrph::dmAllAtoms);
  // The status bar as a user pointing at atom 1 sees it.
  if (double x, y; viewer.AtomPosition(1, x, y)) viewer.ShowAtomAt(int32_t(x), int32_t(y));
  if (!QEL_qtviewers::SaveScreenshot(viewer, shot)) {
    std::fprintf(stderr, "structure viewer: cannot write %s\n", shot.c_str());
    return 1;
  }
  return 0;
}
