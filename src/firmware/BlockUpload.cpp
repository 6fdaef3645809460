#include "firmware/BlockUpload.h"

#include "base/Delay.h"
#include "base/NumberFormat.h"
#include "base/Panel.h"
#include "base/TimeLeft.h"
#include "firmware/HexImport.h"
#include "firmware/TransferProgress.h"
#include "tracer/Station.h"
#include "tracer/WireFrames.h"

#include <algorithm>

namespace {
const char* const kOf = " of ";
const char* const kComplete = " % Complete.";
const char* const kBlockFail = "Block Load Fail - No OK on Xmit";

constexpr float kSecondTryWait = 1.5f;
constexpr float kAfterFailureWait = 0.2f;
constexpr float kScorePause = 2.0f;
constexpr std::int16_t kPauseAbove = 2;   // failure score above which the upload pauses
constexpr std::int16_t kGiveUpAbove = 3;  // failure score above which it gives up

// Sends the block frame in TxBuf, and once more after a pause when it was not acknowledged.
void SendBlock(Station& station) {
    Transactions& t = station.transactions;
    t.SendCommandLine(ExpectedAnswer::Acknowledgement(), true);
    if (t.CommFailed) {
        Delay(station.clock, kSecondTryWait);
        t.SendCommandLine(ExpectedAnswer::Acknowledgement(), true);
    }
}

// Percentage of the image sent, rounded half to even, at most 100 (as the bar shows it).
double PercentSent(std::int32_t position, std::int32_t length) {
    return static_cast<double>(PercentDone(position, length));
}
}  // namespace

UploadResult UploadFirmwareBlocks(Station& station, const FirmwareImport& image) {
    Panel& panel = station.panel;
    const std::int32_t length = image.ImageLength;
    if (length <= 0) return {false, "The firmware image is empty."};

    std::int32_t position = 0;
    std::int32_t blockAddress = image.ImageStartAddress;
    std::int16_t failCount = 0;
    TransferProgress progress(panel, station.clock, TransferPhase::Writing, length);
    progress.start();
    for (;;) {
        if (!BuildBlockFrame(station.buffers, image.FirmwareImage, position, blockAddress)) {
            return {false, "The block at image position " + std::to_string(position) +
                               " has no address in the tracer's memory (0 to 65535)."};
        }
        position += wire::kBlockSize;
        SendBlock(station);

        if (station.transactions.CommFailed) {
            position -= wire::kBlockSize;  // the same block goes again
            if (failCount > kPauseAbove) panel.setText(TextBox::Status, kBlockFail);
            panel.repaint(TextBox::Status);
            Delay(station.clock, kAfterFailureWait);
            ++failCount;
        } else {
            ++station.operatorState.BlocksLoaded;
            failCount = static_cast<std::int16_t>(std::max(0, failCount - 1));
            panel.setText(TextBox::Status,
                          kBlockLoadedText + std::to_string(position) + kOf + std::to_string(length) +
                              "\t" +
                              FormatFixed(PercentSent(position, length), 2,
                                          station.display.DecimalSeparator) +
                              kComplete);
            panel.repaint(TextBox::Status);
            progress.show(std::min(position, length));
            blockAddress += wire::kBlockSize;
        }

        if (position > length) {
            if (failCount > kGiveUpAbove) return {false, ""};
            return {true, ""};
        }
        if (failCount > kPauseAbove) {
            Delay(station.clock, kScorePause);
            if (failCount > kGiveUpAbove) return {false, ""};
        }
    }
}
