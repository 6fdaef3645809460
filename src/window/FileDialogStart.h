#pragma once

#include "base/Panel.h"

#include <string>

// Where the file-open dialog starts, from a request: the start name is a folder followed by a
// wildcard name the first time and the previous choice afterwards; either separator may stand
// before the last part.
struct FileDialogStart {
    std::string folder;    // empty: the dialog's own choice
    std::string fileName;  // empty: nothing preselected (a wildcard name only names the folder)
};

FileDialogStart StartOfFileDialog(const FileDialogRequest& request);

// The one filter entry as the dialog lists it: "description (pattern)".
std::string FilterEntry(const FileDialogRequest& request);
