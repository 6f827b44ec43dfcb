/*
 * Checks the save dialog along its two routes: a StandardDialog callback that gets a request built
 * from Parameters and the preset FileName, and the event route where OnFileSelect, OnFileCheck and
 * OnOverwrite are called in turn until a name is settled. It also checks the wording of each
 * raised EQELFileSysError and how the ExtractParamAs* readers parse Parameters. MessageOf runs
 * Execute and returns the error text, or "" when Execute returns normally.
 */
#include <qel/base/filesys/filesys_dialog.h>

#include <gtest/gtest.h>

#include <qel/base/filesys/filesys_testing.h>
#include <qel/base/qelbase/errors.h>

namespace QEL_filesys {
namespace {

using QEL_qelbase::EQELFileSysError;

// An Execute that returns true or false without raising yields "", so callers search the text or
// compare it whole.
std::string MessageOf(TUnivSaveDialog& D) {
  try {
    (void)D.Execute();
  } catch (const EQELFileSysError& e) {
    return e.what();
  }
  return "";
}

// Without a StandardDialog callback, Execute returns false instead of raising.
TEST(TUnivSaveDialog, StandardDialogWithoutCallbackGivesUp) {
  TUnivSaveDialog d;
  d.FileName = "x.txt";
  EXPECT_FALSE(d.Execute());
}

TEST(TUnivSaveDialog, StandardDialogGetsParametersAndForcesExtension) {
  testing::TempTree t;
  TUnivSaveDialog d;
  // Quoted values may hold blanks and "|"; ext=csv forces the extension of whatever name comes
  // back.
  d.Parameters = "filter=\"Text|*.txt\" caption=\"Save data\" initialdir=" + t.Path() + " ext=csv";
  d.FileName = "preset";
  TSaveDialogRequest seen;
  d.StandardDialog = [&](TSaveDialogRequest& r, uint32_t&) {
    seen = r;
    r.FileName = t.Path("out.dat");
    return true;
  };
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ(seen.Filter, "Text|*.txt");
  EXPECT_EQ(seen.Title, "Save data");
  EXPECT_EQ(seen.InitialDir, t.Path());
  EXPECT_EQ(seen.FileName, "preset");
  // The callback returned out.dat, and ext=csv replaced the extension, giving out.csv.
  EXPECT_EQ(d.FileName, t.Path("out.csv"));

  // The file now exists: the overwrite question decides.
  t.Write("out.csv", "old");
  // Now that out.csv exists and no OnOverwrite is set, Execute raises instead of overwriting.
  EXPECT_NE(MessageOf(d).find("Overwrite dialog is not assigned"), std::string::npos);
  d.OnOverwrite = [](QEL_platform::TObject*, const std::string&, TModalResult& r) { r = mrCancel; };
  EXPECT_FALSE(d.Execute());
}

TEST(TUnivSaveDialog, StandardDialogFailureRaisesWithCode) {
  TUnivSaveDialog d;
  d.SetName("SaveDlg");
  d.StandardDialog = [](TSaveDialogRequest&, uint32_t& e) {
    // The code reaches the message in hex with a "$" prefix: 0x3002 shows as "$3002".
    e = 0x3002;
    return false;
  };
  EXPECT_EQ(MessageOf(d), "Component \"SaveDlg\": Error in standard dialog (errnum = $3002).");
}

TEST(TUnivSaveDialog, EventsAskAgainOnNoAndRejectInvalidReplies) {
  TUnivSaveDialog d;
  d.SetName("Dlg");
  d.UseStandardDialog = false;
  // With the standard dialog off and no OnFileSelect, Execute raises at once.
  EXPECT_EQ(MessageOf(d), "Component \"Dlg\": File select dialog is not assigned");

  int asked = 0;
  d.OnFileSelect = [&](QEL_platform::TObject*, const std::string&, TModalResult& a, std::string& name) {
    ++asked;
    name = "f" + std::to_string(asked);
    a = mrOk;
  };
  d.OnFileCheck = [](QEL_platform::TObject*, const std::string& name, bool& exists) { exists = name != "f3"; };
  // mrNo means ask again, so f1 and f2 are refused and the third call yields f3.
  d.OnOverwrite = [](QEL_platform::TObject*, const std::string&, TModalResult& r) { r = mrNo; };
  EXPECT_TRUE(d.Execute());  // f1, f2 exist and are refused; f3 does not exist
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(d.FileName, "f3");

  asked = 0;
  // A reply outside the accepted modal results raises instead of being treated as No.
  d.OnOverwrite = [](QEL_platform::TObject*, const std::string&, TModalResult& r) { r = 5; };
  EXPECT_EQ(MessageOf(d), "Component \"Dlg\": Invalid reply argument from overwrite dialog");

  d.OnFileSelect = [](QEL_platform::TObject*, const std::string&, TModalResult& a, std::string&) { a = mrCancel; };
  EXPECT_FALSE(d.Execute());
  // Without OnFileCheck a file never exists.
  d.OnFileCheck = nullptr;
  d.OnFileSelect = [](QEL_platform::TObject*, const std::string&, TModalResult& a, std::string&) { a = mrOk; };
  // OnOverwrite still answers 5, which would raise if asked; true here shows that with no
  // OnFileCheck the overwrite question is never put.
  EXPECT_TRUE(d.Execute());
}

TEST(TUnivSaveDialog, ExtractParams) {
  TUnivSaveDialog d;
  d.SetName("P");
  // "2,5" uses a comma as the decimal mark and reads as 2.5; names match without regard to case
  // (SCALE, title).
  d.Parameters = "count=42 scale=\"2,5\" Title=\"a b\"";
  EXPECT_EQ(d.ExtractParamAsInt("count"), 42);
  EXPECT_DOUBLE_EQ(d.ExtractParamAsDouble("SCALE"), 2.5);
  EXPECT_EQ(d.ExtractParamAsString("title"), "a b");
  // A missing name gives "" from the string reader, but the integer reader raises, as below.
  EXPECT_EQ(d.ExtractParamAsString("none"), "");
  try {
    d.ExtractParamAsInt("none");
    FAIL();
  } catch (const EQELFileSysError& e) {
    EXPECT_STREQ(e.what(), "Component \"P\": none is not specified in property Parameters");
  }
}

}  // namespace
}  // namespace QEL_filesys
