#pragma once

#include "record/PqLibrary.h"
#include "record/ServiceEntry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The records database: PostgreSQL, reached through its client library loaded at run time. Its
// table "service_record" holds the rows of every station's service record in proper types, one
// row per id; "service_record_schema" keeps the version of the tables.
//
// A connection gives up after kConnectSeconds and each statement after kStatementSeconds, so
// that a server that is down or slow holds nothing up for long.
class RecordsDatabase {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kConnectSeconds = 5;
    static constexpr int kStatementSeconds = 15;

    // Why a connection cannot be used.
    enum class Status {
        Ready,
        BadUri,        // no URI, or a password in it (DatabaseUriProblem)
        NoLibrary,     // the client library is missing
        Unreachable,   // refused, timed out, no such host, a wrong password
        NoSchema,      // the tables are not there: run `records init`
        NewerSchema,   // made by a later version of the program
        Failed,        // a statement failed
    };

    // Connects; with `checkSchema` also makes sure the tables are there in a version this
    // program knows. Null with the status and the reason (one line) when it cannot.
    static std::unique_ptr<RecordsDatabase> connect(const std::string& uri, bool checkSchema,
                                                    Status& status, std::string& error);
    ~RecordsDatabase();
    RecordsDatabase(const RecordsDatabase&) = delete;
    RecordsDatabase& operator=(const RecordsDatabase&) = delete;

    // Creates the tables and indexes when they are not there (`records init`); a database of a
    // later version is left as it is and refused.
    Status createSchema(std::string& error);
    // The tables' version: 0 when there are none.
    Status schemaVersion(int& version, std::string& error);

    // Inserts the rows in one statement; a row the table has already (by its id) is passed over.
    // `inserted` is the number of rows that were new.
    bool insert(const std::vector<ServiceEntry>& rows, bool simulated, std::size_t& inserted,
                std::string& error);

    // Which rows read() gives.
    struct Filter {
        std::string serialNumber;  // empty: every tracer
        std::string since;         // "YYYY-MM-DD" (UTC): rows from that day on; empty: all
        bool simulated = false;    // the rows of simulated runs instead of the real ones
        bool oldestFirst = false;  // the rows oldest first (a report's order) instead
    };
    // Gives the rows newest first (or oldest first when the filter says so), a few hundred at a time (memory bounded whatever the number
    // of rows). False with the reason when the reading failed part way.
    bool read(const Filter& filter, const std::function<void(const ServiceEntry&)>& onEntry,
              std::string& error);

    // A statement's text result: false with the server's message.
    bool exec(const std::string& sql, const std::vector<const char*>& params, std::string& error,
              std::vector<std::vector<std::string>>* rows = nullptr,
              std::string* sqlState = nullptr);

private:
    RecordsDatabase(const PqLibrary& pq, PqLibrary::Conn* conn) : pq_(pq), conn_(conn) {}

    const PqLibrary& pq_;
    PqLibrary::Conn* conn_;
};

const char* RecordsDatabaseStatusText(RecordsDatabase::Status status);
