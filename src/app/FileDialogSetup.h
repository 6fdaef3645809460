#pragma once

#include "base/Panel.h"

#include <QString>

class QFileDialog;

// How the file-open dialog is set up from a request: one name filter "description (pattern)",
// the folder it opens in and the file it preselects.
struct FileDialogSetup {
    QString nameFilter;
    QString folder;    // empty: the dialog's own choice
    QString fileName;  // empty: nothing preselected (a wildcard name only names the folder)
};

FileDialogSetup SetUpFileDialog(const FileDialogRequest& request);

// Sizes the columns of the dialog's detail list to their contents each time a folder has been
// read, and widens the dialog, up to the screen's width, so that none of them is cut. A dialog
// of the platform's own has no such list and is left as it is.
void FitColumnsToContents(QFileDialog& dialog);
