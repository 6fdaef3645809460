#include "app/WindowFont.h"

#include "app/WindowLayout.h"

#include <QFontDatabase>
#include <QStringList>

namespace {
const char* const FontFamily = "MS Sans Serif";
}  // namespace

QFont WindowFont() {
    QFont font = QFontDatabase::families().contains(FontFamily)
                     ? QFont(FontFamily)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(layout::FontPoints);
    return font;
}
