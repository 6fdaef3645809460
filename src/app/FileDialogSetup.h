#pragma once

#include "base/Panel.h"

#include <QString>

// How the file-open dialog is set up from a request: one name filter "description (pattern)",
// the folder it opens in and the file it preselects.
struct FileDialogSetup {
    QString nameFilter;
    QString folder;    // empty: the dialog's own choice
    QString fileName;  // empty: nothing preselected (a wildcard name only names the folder)
};

FileDialogSetup SetUpFileDialog(const FileDialogRequest& request);
