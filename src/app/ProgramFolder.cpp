#include "app/ProgramFolder.h"

#include <QCoreApplication>
#include <QString>

std::filesystem::path ProgramFolder() {
    const QString folder = QCoreApplication::applicationDirPath();
#ifdef _WIN32
    return std::filesystem::path(folder.toStdWString());
#else
    return std::filesystem::path(folder.toStdString());
#endif
}
