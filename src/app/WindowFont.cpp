#include "app/WindowFont.h"

#include "window/ControlTable.h"

#include <QFontDatabase>
#include <QStringList>

QFont WindowFont() {
    QFont font = QFontDatabase::families().contains(window::FontFamily)
                     ? QFont(window::FontFamily)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(layout::FontPoints);
    return font;
}
