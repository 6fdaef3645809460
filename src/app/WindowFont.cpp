#include "app/WindowFont.h"

#include "window/ControlTable.h"

#include <QFontDatabase>
#include <QStringList>

QFont WindowFont() {
    QFont font = QFontDatabase::families().contains(window::kFontFamily)
                     ? QFont(window::kFontFamily)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(layout::kFontPoints);
    return font;
}
