#include "app/FileDialogSetup.h"

#include <algorithm>

FileDialogSetup SetUpFileDialog(const FileDialogRequest& request) {
    FileDialogSetup setup;
    setup.nameFilter = QString::fromStdString(request.filterDescription) + " (" +
                       QString::fromStdString(request.filterPattern) + ")";

    // The start name is a folder followed by a wildcard name the first time and the previous
    // choice afterwards; either separator may stand before the last part.
    const QString name = QString::fromStdString(request.fileName);
    if (name.isEmpty()) return setup;
    const qsizetype cut = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    const QString last = cut < 0 ? name : name.mid(cut + 1);
    if (cut == 0) {
        setup.folder = name.left(1);
    } else if (cut > 0) {
        setup.folder = name.left(cut);
    }
    if (!last.contains('*') && !last.contains('?')) setup.fileName = last;
    return setup;
}
