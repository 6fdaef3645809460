#pragma once

// The reference geometry of the window frmTestVT4, in twips (1440 per inch), shared by the Qt
// and the Win32 window. At 96 dots per inch one pixel is 15 twips; each toolkit maps those
// pixels onto the screen at its DPI.
namespace layout {

constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

struct Place {
    int left, top, width, height;  // twips
};

constexpr Place kWindow{5040, 3510, 8520, 6330};

constexpr Place kLabelStatus{240, 120, 3375, 255};  // lblTracerType index 1
constexpr Place kLabelResult{5520, 120, 2175, 255};  // lblTracerType index 2
constexpr Place SN{240, 480, 3495, 360};
constexpr Place Result{5520, 480, 2655, 375};
// The status box gives the progress bar below it the room of a readable bar (it is 3135 tall in
// the reference layout).
constexpr Place Status{240, 1200, 7935, 2865};
constexpr Place kStop{240, 4560, 2325, 615};
constexpr Place UpgradeFirmware{3090, 4560, 2310, 615};
constexpr Place RestoreComm{5880, 4560, 2295, 615};
constexpr Place kTest{240, 5400, 2325, 615};
constexpr Place USBRefresh{3090, 5400, 2325, 615};
constexpr Place Close{5880, 5400, 2325, 615};
constexpr Place RAMWrite{4200, 240, 855, 615};

// The upload progress bar between the status box and the buttons, with its text
// ("Writing 42 % – 2:51 left") in the window's font.
constexpr Place kProgress{240, 4110, 7935, 360};

constexpr double kFontPoints = 9.75;
constexpr double kProgressFontPoints = kFontPoints;

// The bar's fill: light enough that its text, in one dark colour, reads over it and beside it.
constexpr int kProgressFillRed = 0xA8, kProgressFillGreen = 0xCC, kProgressFillBlue = 0xF4;

}  // namespace layout
