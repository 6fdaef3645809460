// Shipping the service record to the records database, and reading the fleet's history back:
//  1. 100,000 rows appended to a record, then shipped in one go (goal: at least 5,000 rows a
//     second);
//  2. `history --fleet` over those rows, newest first, streamed (rows a second);
//  with the process's peak memory before and after each, which must not grow with the rows.
// The database is PostgreSQL: the URI given as the first argument (its tables made with
// `tracer-cli records init`, and emptied of earlier bench rows first), or else a server of the
// bench's own in a temporary folder.
//
//   build/bench/bench_records [URI] [ROWS]

#include "GeneratedRecord.h"
#include "record/FleetHistory.h"
#include "record/RecordShipper.h"
#include "record/ServiceRecord.h"
#include "support/PostgresServer.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    std::unique_ptr<PostgresServer> server;
    std::string uri = argc > 1 ? argv[1] : "";
    if (uri.empty()) {
        server = std::make_unique<PostgresServer>();
        if (!server->unavailable().empty()) {
            std::fprintf(stderr, "bench_records: %s\n", server->unavailable().c_str());
            return 1;
        }
        uri = server->createDatabase("bench");
        RecordsDatabase::Status status;
        std::string error;
        const auto db = RecordsDatabase::connect(uri, false, status, error);
        if (!db || db->createSchema(error) != RecordsDatabase::Status::Ready) {
            std::fprintf(stderr, "bench_records: %s\n", error.c_str());
            return 1;
        }
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tracer-records-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / ServiceRecord::kFileName;
    std::string writeError;
    if (!WriteGeneratedRecord(file, static_cast<std::size_t>(rows), 30, writeError)) {
        std::fprintf(stderr, "bench_records: %s\n", writeError.c_str());
        return 1;
    }
    std::printf("record: %d rows, %.1f MB\n", rows,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6);
    const long beforeKb = PeakKilobytes();

    auto start = std::chrono::steady_clock::now();
    const ShipResult shipped = ShipRecord(file, uri, "2026-12-18T00:00:00Z");
    const double shipSeconds = SecondsSince(start);
    if (!shipped.ok()) {
        std::fprintf(stderr, "bench_records: shipping failed: %s\n", shipped.error.c_str());
        return 1;
    }
    const long afterShipKb = PeakKilobytes();
    const double shipRate = static_cast<double>(shipped.sent) / shipSeconds;
    std::printf("shipped: %zu rows in %.2f s = %.0f rows/s (goal >= 5000: %s); peak memory "
                "%ld -> %ld kB\n",
                shipped.sent, shipSeconds, shipRate, shipRate >= 5000 ? "met" : "NOT MET",
                beforeKb, afterShipKb);

    start = std::chrono::steady_clock::now();
    std::size_t read = 0;
    const FleetRead fleet = ReadFleetHistory(uri, {}, [&read](const ServiceEntry&) { ++read; });
    const double readSeconds = SecondsSince(start);
    if (!fleet.ok()) {
        std::fprintf(stderr, "bench_records: reading failed: %s\n", fleet.error.c_str());
        return 1;
    }
    std::printf("history --fleet: %zu rows in %.2f s = %.0f rows/s; peak memory %ld kB\n", read,
                readSeconds, static_cast<double>(read) / readSeconds, PeakKilobytes());
    std::filesystem::remove_all(folder);
    return 0;
}
