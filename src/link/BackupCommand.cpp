#include "link/BackupCommand.h"

#include "base/Delay.h"
#include "link/D2XX.h"
#include "link/Transactions.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace {
constexpr std::uint8_t AlternativeLead = 0x55;
// Older firmware than this revision has no backup command (unless it talks the alternative lead).
constexpr unsigned char FirstBackupRevision = 'P';

// Read the two marker bytes at 0x0208.
constexpr std::uint8_t MarkerQuery[] = {0xFF, 0x21, 0x52, 0x07, 0x08, 0x02, 0x02, 0x00};
constexpr std::size_t MarkerQueryBufferSize = 9;
// The backup command without its two parameter bytes.
constexpr std::uint8_t BackupFrame[] = {0xFF, 0x21, 0x62, 0x05};
constexpr std::size_t BackupFrameBufferSize = 7;
constexpr std::uint8_t MakeParameter = 0x62;     // "bb"
constexpr std::uint8_t RestoreParameter = 0x72;  // "rr"

constexpr float LineSettle = 0.02f;
constexpr float RetryWait = 1.0f;
constexpr float BackupWork = 2.2f;  // the tracer copies its memory meanwhile
constexpr float AnswerTimeOut = 1.0f;
constexpr std::int16_t WrongLength = 3;  // the transactions' status for an answer of the wrong length

bool HoldsValidMarker(const FrameBuffers& buf) {
    return buf.RxBuf.size() >= 2 && buf.RxBuf[0] == 'V' &&
           (buf.RxBuf[1] == '3' || buf.RxBuf[1] == '5');
}

bool QueryMarker(Transactions& transactions) {
    FrameBuffers& buf = transactions.buffers();
    buf.resetTx(MarkerQueryBufferSize);
    std::copy(std::begin(MarkerQuery), std::end(MarkerQuery), buf.TxBuf.begin());
    buf.TxLen = static_cast<std::int32_t>(sizeof MarkerQuery);
    buf.RxLen = 2;
    transactions.SendCommand(true);
    if (buf.RxLen != 2 || transactions.CommFailed) {
        Delay(transactions.clock(), RetryWait);
        transactions.SendCommand(true);
    }
    // The marker bytes count whatever the transaction said about the checksum.
    return HoldsValidMarker(buf);
}

bool MakeOrRestore(Transactions& transactions, bool restore, bool backup) {
    FrameBuffers& buf = transactions.buffers();
    D2XX& link = transactions.link();
    buf.resetTx(BackupFrameBufferSize);
    std::copy(std::begin(BackupFrame), std::end(BackupFrame), buf.TxBuf.begin());
    buf.TxLen = 6;
    buf.RxLen = 2;
    if (backup) buf.TxBuf[4] = buf.TxBuf[5] = MakeParameter;
    if (restore) buf.TxBuf[4] = buf.TxBuf[5] = RestoreParameter;

    if (transactions.VT5Mode) {
        buf.TxBuf[0] = AlternativeLead;
        link.WriteFrame(0, true, true, true);
    } else {
        link.WriteFrame(0, true, true, false);
    }
    Delay(transactions.clock(), BackupWork);
    const std::int16_t read =
        link.ReadResponse(0, AnswerTimeOut, false, true, transactions.pacedAnswer(2, false));
    // Any two bytes acknowledge the command; their values carry no meaning.
    if (buf.RxLen == 2) return true;
    transactions.fastExchangeFailed("SendBackupCommand",
                                    read != read_status::Received ? read : WrongLength);
    return false;
}
}  // namespace

bool SendBackupCommand(Transactions& transactions, const std::string& firmwareRevision,
                       bool Restore, bool Backup, bool CheckOnly) {
    try {
        D2XX& link = transactions.link();
        if (!link.PortLines[0].DTR) {
            link.PortLines[0].DTR = true;
            const bool set = link.SetControlLines(0);
            Delay(transactions.clock(), LineSettle);
            if (!set) return false;
        }

        if (firmwareRevision.empty()) return false;
        const auto revision = static_cast<unsigned char>(firmwareRevision[0]);
        if (revision < FirstBackupRevision && !transactions.VT5Mode) return false;

        return CheckOnly ? QueryMarker(transactions)
                         : MakeOrRestore(transactions, Restore, Backup);
    } catch (const std::exception&) {
        return false;
    }
}
