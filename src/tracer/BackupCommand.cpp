#include "tracer/BackupCommand.h"

#include "base/Delay.h"
#include "link/D2XX.h"
#include "link/Transactions.h"
#include "tracer/WireFrames.h"

#include <exception>

namespace {
// Older firmware than this revision has no backup command (unless it talks the alternative lead).
constexpr unsigned char kFirstBackupRevision = 'P';

constexpr float kLineSettle = 0.02f;
constexpr float kRetryWait = 1.0f;
constexpr float kBackupWork = 2.2f;  // the tracer copies its memory meanwhile
constexpr float kAnswerTimeOut = 1.0f;
constexpr std::int16_t kWrongLength = 3;  // the transactions' status for an answer of the wrong length

bool HoldsValidMarker(const FrameBuffers& buf) {
    return buf.RxBuf.size() >= 2 && buf.RxBuf[0] == 'V' &&
           (buf.RxBuf[1] == '3' || buf.RxBuf[1] == '5');
}

bool QueryMarker(Transactions& transactions) {
    FrameBuffers& buf = transactions.buffers();
    BuildMarkerQueryFrame(buf);
    transactions.SendCommand(ExpectedAnswer::Data(wire::kBackupMarkerLength));
    if (buf.RxLen != wire::kBackupMarkerLength || transactions.CommFailed) {
        Delay(transactions.clock(), kRetryWait);
        // The query goes once more expecting as many data bytes as the first answer left.
        transactions.SendCommand(ExpectedAnswer::Data(buf.RxLen));
    }
    // The marker bytes count whatever the transaction said about the checksum.
    return HoldsValidMarker(buf);
}

bool MakeOrRestore(Transactions& transactions, const BackupRequest& request) {
    FrameBuffers& buf = transactions.buffers();
    D2XX& link = transactions.link();
    const std::uint8_t parameter = request.restore  ? wire::kRestoreBackup
                                   : request.backup ? wire::kMakeBackup
                                                    : std::uint8_t{0};
    BuildBackupFrame(buf, parameter);

    transactions.WriteCommandFrame();
    Delay(transactions.clock(), kBackupWork);
    const std::int16_t read =
        link.ReadResponse(0, kAnswerTimeOut, EchoSkip::None,
                          transactions.pacedAnswer(wire::kChecksumBytes, false));
    // Any two bytes acknowledge the command; their values carry no meaning.
    if (buf.RxLen == wire::kChecksumBytes) return true;
    transactions.fastExchangeFailed("SendBackupCommand",
                                    read != read_status::Received ? read : kWrongLength);
    return false;
}
}  // namespace

bool SendBackupCommand(Transactions& transactions, const std::string& firmwareRevision,
                       const BackupRequest& request) {
    try {
        D2XX& link = transactions.link();
        if (!link.PortLines[0].DTR) {
            link.PortLines[0].DTR = true;
            const bool set = link.SetControlLines(0);
            Delay(transactions.clock(), kLineSettle);
            if (!set) return false;
        }

        if (firmwareRevision.empty()) return false;
        const auto revision = static_cast<unsigned char>(firmwareRevision[0]);
        if (revision < kFirstBackupRevision && !transactions.VT5Mode) return false;

        return request.checkOnly ? QueryMarker(transactions) : MakeOrRestore(transactions, request);
    } catch (const std::exception&) {
        return false;
    }
}
