#pragma once

#include <cstdint>
#include <vector>

// The transmit and receive buffers shared by the link and the tracer operations.
// After a transaction RxLen holds the number of data bytes received (the transaction is told
// how many it expects, see ExpectedAnswer in Transactions.h). Indices are checked wherever a count from outside could pass the buffers' ends.
struct FrameBuffers {
    std::vector<std::uint8_t> TxBuf;
    std::int32_t TxLen = 0;
    std::vector<std::uint8_t> RxBuf;
    std::int32_t RxLen = 0;

    // Sizes TxBuf to `size` bytes, all zero.
    void resetTx(std::size_t size) { TxBuf.assign(size, 0); }
};
