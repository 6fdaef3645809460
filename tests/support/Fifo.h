#pragma once

#include <filesystem>
#include <functional>

// A FIFO put where the program expects one of its files. Code that opens it without looking
// first blocks until a partner comes; ReturnsWithoutBlocking frees such code after a while, so
// that the test fails instead of hanging.

// Makes a FIFO at `path`; false when the system refuses.
bool MakeFifo(const std::filesystem::path& path);

// Runs `work` and tells whether it returned within `seconds`. When it did not, a reader and a
// writer come and go on the FIFO at `fifo` until the work has returned.
bool ReturnsWithoutBlocking(const std::filesystem::path& fifo, const std::function<void()>& work,
                            double seconds = 5.0);
