#include "app/FileDialogSetup.h"

#include "window/FileDialogStart.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

FileDialogSetup SetUpFileDialog(const FileDialogRequest& request) {
    const FileDialogStart start = StartOfFileDialog(request);
    return {QString::fromStdString(FilterEntry(request)), QString::fromStdString(start.folder),
            QString::fromStdString(start.fileName)};
}

namespace {

void FitColumns(QFileDialog& dialog, QTreeView& view) {
    QHeaderView& header = *view.header();
    QAbstractItemView& items = view;  // the width a column's contents need is public here
    int needed = 0;
    for (int column = 0; column < header.count(); ++column) {
        if (header.isSectionHidden(column)) continue;
        view.resizeColumnToContents(column);
        needed += std::max(items.sizeHintForColumn(column), header.sectionSizeHint(column));
    }
    // The extra width is shared between the list and the places beside it: widen until the
    // list has what it needs or the dialog is as wide as the screen.
    const QScreen* screen = dialog.screen();
    const int widest = screen ? screen->availableGeometry().width() : dialog.width();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int missing = needed - view.viewport()->width();
        const int width = std::min(dialog.width() + missing, widest);
        if (missing <= 0 || width <= dialog.width()) return;
        dialog.resize(width, dialog.height());
        if (dialog.layout()) dialog.layout()->activate();
    }
}

}  // namespace

void FitColumnsToContents(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>();
    auto* model = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
    if (!model) return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view,
                     [&dialog, view] { FitColumns(dialog, *view); });
}
