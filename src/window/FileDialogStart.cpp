/*
 * Splits a request's start name into folder and file name, and formats its filter entry.
 */
#include "window/FileDialogStart.h"

FileDialogStart StartOfFileDialog(const FileDialogRequest& request) {
    FileDialogStart start;
    const std::string& name = request.fileName;
    if (name.empty()) return start;
    const std::size_t cut = name.find_last_of("/\\");
    const std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    // A lone leading separator is itself the folder: "/a.bin" gives "/" and "a.bin", where cutting
    // before it would leave the folder empty.
    if (cut == 0) {
        start.folder = name.substr(0, 1);
    } else if (cut != std::string::npos) {
        start.folder = name.substr(0, cut);
    }
    if (last.find_first_of("*?") == std::string::npos) start.fileName = last;
    return start;
}

std::string FilterEntry(const FileDialogRequest& request) {
    return request.filterDescription + " (" + request.filterPattern + ")";
}
