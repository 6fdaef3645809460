// Where the file-open dialog starts, the same for the Qt and the Win32 window.

#include "window/FileDialogStart.h"

#include <gtest/gtest.h>

TEST(FileDialogStart, FolderAndPreselectedNameFromTheRequest) {
    struct Case {
        std::string fileName;
        std::string folder;
        std::string file;
    };
    const Case cases[] = {
        {"/opt/tracer/*.hex", "/opt/tracer", ""},
        {"C:\\Program Files\\Tracer\\*.hex", "C:\\Program Files\\Tracer", ""},
        {"/home/staff/fw/VANTO_P2.hex", "/home/staff/fw", "VANTO_P2.hex"},
        {"C:/Firmware\\VANTO_P?.hex", "C:/Firmware", ""},
        {"/VANTO.hex", "/", "VANTO.hex"},
        {"VANTO.hex", "", "VANTO.hex"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const FileDialogRequest request{"VANTO Firmware (*.hex*)", "*.hex", c.fileName};
        const FileDialogStart start = StartOfFileDialog(request);
        EXPECT_EQ(start.folder, c.folder) << c.fileName;
        EXPECT_EQ(start.fileName, c.file) << c.fileName;
        EXPECT_EQ(FilterEntry(request), "VANTO Firmware (*.hex*) (*.hex)");
    }
}
