/*
 * Runs the save dialog of TUnivSaveDialog and reads values from its Parameters attribute list.
 * Execute loops: it gets a name from StandardDialog or OnFileSelect, checks whether that file
 * exists with stat or OnFileCheck, and for an existing file asks OnOverwrite; only an mrNo reply
 * starts the loop again. The Extract helpers read keys of Parameters through ScanForXMLAttrib, the
 * numeric ones only after RequiredParam has rejected an empty value.
 */
#include <qel/base/filesys/filesys_dialog.h>

#include <sys/stat.h>

#include <cstdio>

#include <qel/base/filesys/filesys_paths.h>
#include <qel/base/qelbase/errors.h>
#include <qel/base/streams/streams_scan.h>
#include <qel/base/streams/streams_tags.h>

namespace QEL_filesys {

using QEL_qelbase::ComponentMessage;
using QEL_qelbase::EQELFileSysError;

bool TUnivSaveDialog::Execute() {
  for (;;) {
    // Starts as a cancel, so a standard dialog with no StandardDialog callback makes Execute
    // return false.
    TModalResult action = mrCancel;
    if (UseStandardDialog) {
      if (StandardDialog) {
        TSaveDialogRequest request{ExtractParamAsString("filter"), ExtractParamAsString("caption"),
                                   ExtractParamAsString("initialdir"), FileName};
        uint32_t error = 0;
        if (StandardDialog(request, error)) {
          action = mrOk;
        } else if (error != 0) {
          char hex[16];
          // The error appears as at least four upper-case hex digits after "$": 255 gives "$00FF".
          std::snprintf(hex, sizeof hex, "%04X", error);
          throw EQELFileSysError(ComponentMessage(this, std::string("Error in standard dialog (errnum = $") + hex + ")."));
        }
        // The name is taken from the request whatever the dialog answered, and gets the "ext"
        // extension even before a cancel returns false.
        FileName = request.FileName;
        const std::string ext = ExtractParamAsString("ext");
        if (!ext.empty()) FileName = StripExtension(FileName) + "." + ext;
      }
    } else {
      if (!OnFileSelect) throw EQELFileSysError(ComponentMessage(this, "File select dialog is not assigned"));
      OnFileSelect(this, Parameters, action, FileName);
    }
    if (action != mrOk) return false;

    bool exists = false;
    if (UseStandardDialog) {
      struct stat st;
      // An empty name, or a link whose target is missing, counts as absent, so no overwrite
      // question is asked.
      exists = !FileName.empty() && stat(FileName.c_str(), &st) == 0;
    } else if (OnFileCheck) {
      OnFileCheck(this, FileName, exists);
    }
    if (!exists) return true;

    if (!OnOverwrite) throw EQELFileSysError(ComponentMessage(this, "Overwrite dialog is not assigned"));
    // Preset to mrNo, so an OnOverwrite that leaves the reply untouched makes the dialog ask for a
    // name again.
    TModalResult reply = mrNo;
    OnOverwrite(this, FileName, reply);
    if (reply == mrCancel) return false;
    if (reply == mrYes) return true;
    if (reply != mrNo)
      throw EQELFileSysError(ComponentMessage(this, "Invalid reply argument from overwrite dialog"));
  }
}

std::string TUnivSaveDialog::ExtractParamAsString(const std::string& ParamName) const {
  return QEL_streams::ScanForXMLAttrib(Parameters, ParamName);
}

std::string TUnivSaveDialog::RequiredParam(const std::string& ParamName) const {
  std::string value = ExtractParamAsString(ParamName);
  if (value.empty())
    throw EQELFileSysError(ComponentMessage(this, ParamName + " is not specified in property Parameters"));
  return value;
}

int32_t TUnivSaveDialog::ExtractParamAsInt(const std::string& ParamName) const {
  // Scanning starts at position 1 of the value RequiredParam returns.
  int pos = 1;
  return QEL_streams::ScanDecimal(RequiredParam(ParamName), pos);
}

double TUnivSaveDialog::ExtractParamAsDouble(const std::string& ParamName) const {
  int pos = 1;
  return QEL_streams::ScanFPNum(RequiredParam(ParamName), true, 3, pos);
}

}  // namespace QEL_filesys
