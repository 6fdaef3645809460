#pragma once

#include <cstdint>
#include <vector>

// The transmit and receive buffers shared by the link and the tracer operations.
// Before a transaction RxLen holds the number of data bytes expected; after it, the number
// received. Indices are checked wherever a count from outside could pass the buffers' ends.
struct FrameBuffers {
    std::vector<std::uint8_t> TxBuf;
    std::int32_t TxLen = 0;
    std::vector<std::uint8_t> RxBuf;
    std::int32_t RxLen = 0;

    // Sizes TxBuf to `size` bytes, all zero.
    void resetTx(std::size_t size) { TxBuf.assign(size, 0); }
};
