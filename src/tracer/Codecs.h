#pragma once

#include <cstdint>
#include <string>

class ErrorLog;
struct FrameBuffers;

// The field codecs: tracer bytes in RxBuf to program values, program values to bytes in TxBuf.
// Positions are absolute indices into those buffers and are checked against the buffers'
// sizes; a bad position is logged (module "Utilities", the codec's name, line 0) and gives the
// documented fallback result.
class Codecs {
public:
    Codecs(FrameBuffers& buffers, ErrorLog& log, const bool& singleByteCodePage,
           bool& headerCorrupt);

    std::int32_t BAtoL(std::int32_t start, std::int32_t count);
    std::int16_t LtoBA(std::int32_t start, std::int32_t value, std::int32_t count);
    std::string BAtoText(std::int32_t start, std::int32_t length, bool oneByte);
    std::int16_t TextToBA(std::int32_t start, std::int32_t length, const std::string& text,
                          bool oneByte);
    double BAtoDate(std::int32_t start);
    std::int16_t DatetoBA(std::int32_t start, double value);
    float BAtoSingle(std::int32_t start);

private:
    FrameBuffers& buf_;
    ErrorLog& log_;
    const bool& singleByteCodePage_;
    bool& headerCorrupt_;
};
