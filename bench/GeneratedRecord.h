#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// A service record as a busy site writes it: `rows` rows over `days` (1 to 181) days ending
// 2026-06-30, oldest first, from six stations (four on the line, two in service), with the
// operations, results, reasons, revisions, battery figures and durations in the proportions a line
// sees. The same arguments give the same file. False with the reason in `error`.
bool WriteGeneratedRecord(const std::filesystem::path& file, std::size_t rows, int days,
                          std::string& error);
