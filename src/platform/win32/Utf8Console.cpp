#include "platform/Utf8Console.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

namespace {

// The number of leading bytes of `text` that end on a whole UTF-8 sequence: a sequence cut at
// the end of one write is kept for the next.
std::size_t WholeSequences(const std::string& text) {
    std::size_t end = text.size();
    std::size_t back = 0;
    while (back < end && back < 4) {
        const auto byte = static_cast<unsigned char>(text[end - 1 - back]);
        if ((byte & 0xC0) != 0x80) {
            // The lead byte of the last sequence: whole when all its bytes are there.
            const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3
                                     : byte >= 0xC0 ? 2 : 1;
            return back + 1 >= length ? end : end - back - 1;
        }
        ++back;
    }
    return end;
}

// A stream buffer that writes UTF-8 text to a console as the console's own wide characters, at
// once (as the console's unbuffered output would): the console shows every letter whatever its
// code page, and nothing between the program and the console translates it on the way.
class ConsoleOutput : public std::streambuf {
public:
    explicit ConsoleOutput(HANDLE console) : console_(console) {}

    // Writes what is whole; what is left waits for its last bytes.
    void writeOut() {
        const std::size_t whole = WholeSequences(pending_);
        if (whole == 0) return;
        const std::wstring wide = WideFromUtf8(pending_.substr(0, whole));
        pending_.erase(0, whole);
        const wchar_t* next = wide.data();
        std::size_t left = wide.size();
        while (left > 0) {
            DWORD written = 0;
            const DWORD chunk = left > 16384 ? 16384 : static_cast<DWORD>(left);
            if (!::WriteConsoleW(console_, next, chunk, &written, nullptr) || written == 0) return;
            next += written;
            left -= written;
        }
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        pending_.push_back(traits_type::to_char_type(c));
        writeOut();
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        writeOut();
        return count;
    }
    int sync() override {
        writeOut();
        return 0;
    }

private:
    HANDLE console_;
    std::string pending_;
};

// A stream's console buffer, and the buffer it had before.
struct Redirected {
    std::ostream* stream = nullptr;
    std::streambuf* original = nullptr;
};
Redirected redirected[2];

void Restore() {
    for (Redirected& r : redirected) {
        if (r.stream == nullptr) continue;
        r.stream->flush();
        r.stream->rdbuf(r.original);
        r.stream = nullptr;
    }
}

// `stream` writes to the console when `which` is one; its buffer lives for the whole run.
void UseConsoleFor(std::ostream& stream, DWORD which, Redirected& slot) {
    const HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
        return;  // a file or a pipe: the UTF-8 bytes go there as they are
    }
    stream.flush();
    slot.stream = &stream;
    slot.original = stream.rdbuf(new ConsoleOutput(handle));
}

}  // namespace

void UseUtf8Console() {
    if (redirected[0].stream != nullptr || redirected[1].stream != nullptr) return;
    UseConsoleFor(std::cout, STD_OUTPUT_HANDLE, redirected[0]);
    UseConsoleFor(std::cerr, STD_ERROR_HANDLE, redirected[1]);
    std::atexit(Restore);
}
