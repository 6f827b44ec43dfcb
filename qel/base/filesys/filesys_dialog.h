// TUnivSaveDialog: asks for the name of a file to be written, and whether an
// existing file may be overwritten.
//
// The library has no user interface of its own, so both ways of asking are
// the application's: with UseStandardDialog the question goes to the
// StandardDialog callback (the application's save dialog), which receives
// the filter, caption, initial directory and preset file name and answers
// with a name or a cancel; without it Execute returns false, as a cancelled
// dialog does. With UseStandardDialog false, OnFileSelect asks and
// OnFileCheck tells whether the file exists. Overwriting an existing file is
// always confirmed through OnOverwrite (mrYes writes, mrNo asks again,
// mrCancel gives up).
//
// Parameters is an attribute list ("filter=... ext=txt caption=\"Save as\"")
// read with ScanForXMLAttrib; the keys "filter", "ext", "caption" and
// "initialdir" feed the standard dialog, other keys are the application's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <qel/platform/classes/classes.h>

namespace QEL_filesys {

// Modal results of the dialogs.
using TModalResult = int32_t;
enum : TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

using TOnFileSelectEvent = std::function<void(QEL_platform::TObject* Sender, const std::string& Parameters,
                                              TModalResult& UserAction, std::string& SelectedFileName)>;
using TOnFileCheckEvent =
    std::function<void(QEL_platform::TObject* Sender, const std::string& FileName, bool& FileDoesExist)>;
using TOnOverwriteEvent =
    std::function<void(QEL_platform::TObject* Sender, const std::string& FileName, TModalResult& OverwriteReply)>;

// What the standard dialog is asked, and the name it answers with.
struct TSaveDialogRequest {
  std::string Filter, Title, InitialDir;
  std::string FileName;  // preset on the way in, the chosen name on the way out
};
// The application's standard save dialog: true when the user confirmed a
// name (in Request.FileName). A failure of the dialog itself is reported
// through ErrorCode (not 0), which Execute raises as EQELFileSysError.
using TStandardSaveDialog = std::function<bool(TSaveDialogRequest& Request, uint32_t& ErrorCode)>;

class TUnivSaveDialog : public QEL_platform::TComponent {
 public:
  explicit TUnivSaveDialog(QEL_platform::TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  std::string Parameters;
  TOnFileSelectEvent OnFileSelect;
  TOnFileCheckEvent OnFileCheck;
  TOnOverwriteEvent OnOverwrite;
  bool UseStandardDialog = true;
  TStandardSaveDialog StandardDialog;
  // Preset before Execute; the chosen name after it.
  std::string FileName;

  // True when FileName may be written, false when the user gave up.
  // Raises EQELFileSysError when OnFileSelect (without the standard dialog)
  // or OnOverwrite (for an existing file) is missing, when OnOverwrite answers
  // anything but mrYes, mrNo or mrCancel, and when the standard dialog fails.
  [[nodiscard]] bool Execute();

  // The value of ParamName in Parameters ("" when absent).
  std::string ExtractParamAsString(const std::string& ParamName) const;
  // The value read with ScanDecimal / ScanFPNum (exponent allowed, "." or ","
  // as separator); EQELFileSysError when the parameter is absent or empty.
  int32_t ExtractParamAsInt(const std::string& ParamName) const;
  double ExtractParamAsDouble(const std::string& ParamName) const;

 private:
  std::string RequiredParam(const std::string& ParamName) const;
};

}  // namespace QEL_filesys
