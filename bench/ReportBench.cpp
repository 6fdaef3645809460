// Time and memory of `tracer-cli report --html` over a large service record: the record read as a
// stream, summed, and the page written (goal: under 2 s for 100,000 rows, memory bounded: the
// peak does not grow with the number of rows). The record is generated first (GeneratedRecord).
//
//   bench_report [ROWS] [--days N] [--keep FOLDER]
//
// runs the report over ROWS / 10 rows, then over ROWS (100,000 by default) and prints the time
// of each and the process's peak resident memory after each. --keep writes the record and the
// page of the second run into FOLDER (ServiceRecord.csv, report.html) and leaves them there.

#include "GeneratedRecord.h"

#include "record/ServiceRecord.h"
#include "report/LocalRecordSource.h"
#include "report/ReportRun.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One report over a generated record of `rows` rows; false when it could not be made.
bool Measure(const std::filesystem::path& folder, std::size_t rows, int days) {
    const std::filesystem::path record = folder / ServiceRecord::kFileName;
    std::string error;
    if (!WriteGeneratedRecord(record, rows, days, error)) {
        std::fprintf(stderr, "bench_report: %s\n", error.c_str());
        return false;
    }
    const auto bytes = std::filesystem::file_size(record);
    LocalRecordSource source(record, nullptr);
    const auto start = std::chrono::steady_clock::now();
    const ReportRun run =
        MakeHtmlReport(source, "", folder / "report.html", "2026-07-01T08:00:00Z");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!run.ok) {
        std::fprintf(stderr, "bench_report: %s\n", run.error.c_str());
        return false;
    }
    std::printf(
        "%7zu rows (%5.1f MB record, %3zu days): report in %.3f s (%.0f rows/s), page "
        "%.0f KB, peak resident memory %ld KiB%s\n",
        run.figures.rows, static_cast<double>(bytes) / 1e6, run.figures.days.size(), seconds,
        static_cast<double>(run.figures.rows) / seconds,
        static_cast<double>(std::filesystem::file_size(folder / "report.html")) / 1e3, PeakKiB(),
        seconds < 2.0 ? "" : "  (goal: under 2 s)");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t rows = 100000;
    int days = 90;
    std::filesystem::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--days" && i + 1 < argc) {
            days = std::atoi(argv[++i]);
        } else if (arg == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else {
            rows = std::strtoul(arg.c_str(), nullptr, 10);
        }
    }
    if (rows < 10 || days < 1 || days > 181) {
        std::fprintf(stderr, "usage: bench_report [ROWS >= 10] [--days 1..181] [--keep FOLDER]\n");
        return 2;
    }
    const std::filesystem::path folder =
        keep.empty()
            ? std::filesystem::temp_directory_path() / ("bench_report-" + std::to_string(getpid()))
            : keep;
    std::filesystem::create_directories(folder);
    const bool ok = Measure(folder, rows / 10, days) && Measure(folder, rows, days);
    if (keep.empty()) std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
