#include "record/RecordsDatabase.h"

#include "record/DatabaseUri.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace {

const char* const kUndefinedTable = "42P01";
const char* const kYes = "yes";
// The columns a row gives.
constexpr std::size_t kColumnsPerRow = 18;

// The tables of version 1, statement by statement, run in one transaction.
const char* const kSchemaSql[] = {
    "CREATE TABLE IF NOT EXISTS service_record_schema ("
    " version integer NOT NULL,"
    " applied_at timestamptz NOT NULL DEFAULT now())",
    "CREATE TABLE IF NOT EXISTS service_record ("
    " id uuid PRIMARY KEY,"
    " time_utc timestamptz,"
    " station text NOT NULL,"
    " program_version text,"
    " operation text NOT NULL,"
    " serial_number text NOT NULL,"
    " tracer_type text,"
    " firmware_before text,"
    " firmware_after text,"
    " hex_file text,"
    " hex_size bigint,"
    " hex_sha256 text,"
    " result text NOT NULL,"
    " reason text,"
    " battery_percent numeric,"
    " readings integer,"
    " duration_s numeric,"
    " simulated boolean NOT NULL DEFAULT false,"
    " received_at timestamptz NOT NULL DEFAULT now())",
    "CREATE INDEX IF NOT EXISTS service_record_serial_time"
    " ON service_record (serial_number, time_utc DESC)",
    "CREATE INDEX IF NOT EXISTS service_record_time ON service_record (time_utc DESC)",
    "INSERT INTO service_record_schema (version)"
    " SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM service_record_schema)",
};

bool AllDigits(const std::string& text, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// A whole number of at most `maxDigits` digits, or nothing (the column is then NULL).
std::optional<std::string> Integer(const std::string& text, std::size_t maxDigits) {
    if (text.size() > maxDigits || !AllDigits(text, 0, text.size())) return std::nullopt;
    return text;
}

// A decimal figure as the record writes it ("69.0"; a decimal comma is taken too), or nothing.
std::optional<std::string> Decimal(const std::string& text) {
    std::string figure = text;
    const std::size_t sign = !figure.empty() && figure[0] == '-' ? 1 : 0;
    const std::size_t point = figure.find_first_of(".,");
    if (point != std::string::npos) figure[point] = '.';
    const std::size_t intEnd = point == std::string::npos ? figure.size() : point;
    if (!AllDigits(figure, sign, intEnd) || intEnd - sign > 12) return std::nullopt;
    if (point != std::string::npos &&
        (!AllDigits(figure, point + 1, figure.size()) || figure.size() - point > 7)) {
        return std::nullopt;
    }
    return figure;
}

// The record's time "2026-06-15T08:00:00Z", or nothing.
std::optional<std::string> IsoTime(const std::string& text) {
    const char* const pattern = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != 20) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return std::nullopt;
    }
    return text;
}

// The rows go as one array a column, unnested by the server: one short statement whatever
// the number of rows. received_at takes the server's time.
const char* const kInsertSql =
    "INSERT INTO service_record (id, time_utc, station, program_version, operation,"
    " serial_number, tracer_type, firmware_before, firmware_after, hex_file, hex_size,"
    " hex_sha256, result, reason, battery_percent, readings, duration_s, simulated)"
    " SELECT * FROM unnest($1::uuid[], $2::timestamptz[], $3::text[], $4::text[], $5::text[],"
    " $6::text[], $7::text[], $8::text[], $9::text[], $10::text[], $11::bigint[], $12::text[],"
    " $13::text[], $14::text[], $15::numeric[], $16::integer[], $17::numeric[], $18::boolean[])"
    " ON CONFLICT (id) DO NOTHING";

// Adds an element to an array's text form ("{...}" once closed): quoted, with its quotes and
// backslashes escaped, or NULL.
void AddElement(std::string& array, const std::optional<std::string>& value) {
    array += array.size() == 1 ? "" : ",";
    if (!value) {
        array += "NULL";
        return;
    }
    array += '"';
    for (const char c : *value) {
        if (c == '"' || c == '\\') array += '\\';
        array += c;
    }
    array += '"';
}

const char* const kSelectColumns =
    "SELECT id::text,"
    " to_char(time_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'),"
    " station, program_version, operation, serial_number, tracer_type, firmware_before,"
    " firmware_after, hex_file, hex_size::text, hex_sha256, result, reason,"
    " battery_percent::text, readings::text, duration_s::text, simulated"
    " FROM service_record";

}  // namespace

const char* RecordsDatabaseStatusText(RecordsDatabase::Status status) {
    switch (status) {
        case RecordsDatabase::Status::Ready: return "reached";
        case RecordsDatabase::Status::BadUri: return "not usable";
        case RecordsDatabase::Status::NoLibrary: return "no client library";
        case RecordsDatabase::Status::Unreachable: return "not reached";
        case RecordsDatabase::Status::NoSchema: return "no tables";
        case RecordsDatabase::Status::NewerSchema: return "tables of a later version";
        case RecordsDatabase::Status::Failed: return "failed";
    }
    return "failed";
}

std::unique_ptr<RecordsDatabase> RecordsDatabase::connect(const std::string& uri, bool checkSchema,
                                                          Status& status, std::string& error) {
    const std::string problem = DatabaseUriProblem(uri);
    if (!problem.empty()) {
        status = Status::BadUri;
        error = problem;
        return nullptr;
    }
    const PqLibrary* pq = PqLibrary::Get(error);
    if (pq == nullptr) {
        status = Status::NoLibrary;
        return nullptr;
    }
    const std::string connectTimeout = std::to_string(kConnectSeconds);
    const std::string options = "-c statement_timeout=" +
                                std::to_string(kStatementSeconds * 1000) +
                                " -c TimeZone=UTC -c client_min_messages=warning";
    // The URI's own settings come last, so that it may set its own time-outs.
    const char* const keywords[] = {"connect_timeout", "options", "application_name",
                                    "client_encoding", "dbname", nullptr};
    const char* const values[] = {connectTimeout.c_str(), options.c_str(), "tracer-utility",
                                  "UTF8", uri.c_str(), nullptr};
    PqLibrary::Conn* conn = pq->PQconnectdbParams(keywords, values, 1);
    if (conn == nullptr || pq->PQstatus(conn) != PqLibrary::kConnectionOk) {
        status = Status::Unreachable;
        error = conn == nullptr ? std::string("out of memory") : pq->PQerrorMessage(conn);
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        for (char& c : error) {
            if (c == '\n') c = ' ';
        }
        if (conn != nullptr) pq->PQfinish(conn);
        return nullptr;
    }
    std::unique_ptr<RecordsDatabase> db(new RecordsDatabase(*pq, conn));
    status = Status::Ready;
    if (!checkSchema) return db;
    int version = 0;
    status = db->schemaVersion(version, error);
    if (status != Status::Ready) return nullptr;
    if (version == 0) {
        status = Status::NoSchema;
        error = "the records database has no service_record table yet: run `tracer-cli records init`";
        return nullptr;
    }
    return db;
}

RecordsDatabase::~RecordsDatabase() { pq_.PQfinish(conn_); }

bool RecordsDatabase::exec(const std::string& sql, const std::vector<const char*>& params,
                           std::string& error, std::vector<std::vector<std::string>>* rows,
                           std::string* sqlState) {
    PqLibrary::Result* res =
        pq_.PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                         params.empty() ? nullptr : params.data(), nullptr, nullptr, 0);
    if (res == nullptr) {
        error = pq_.PQerrorMessage(conn_);
        return false;
    }
    const int status = pq_.PQresultStatus(res);
    const bool ok = status == PqLibrary::kCommandOk || status == PqLibrary::kTuplesOk;
    if (!ok) {
        error = pq_.PQresultErrorMessage(res);
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        if (sqlState != nullptr) {
            const char* state = pq_.PQresultErrorField(res, PqLibrary::kDiagSqlState);
            *sqlState = state != nullptr ? state : "";
        }
    } else if (rows != nullptr) {
        rows->clear();
        const int n = pq_.PQntuples(res);
        const int columns = pq_.PQnfields(res);
        for (int r = 0; r < n; ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < columns; ++c) {
                row.emplace_back(pq_.PQgetisnull(res, r, c) ? "" : pq_.PQgetvalue(res, r, c));
            }
            rows->push_back(std::move(row));
        }
    }
    pq_.PQclear(res);
    return ok;
}

RecordsDatabase::Status RecordsDatabase::schemaVersion(int& version, std::string& error) {
    version = 0;
    std::vector<std::vector<std::string>> rows;
    std::string state;
    if (!exec("SELECT max(version) FROM service_record_schema", {}, error, &rows, &state)) {
        if (state == kUndefinedTable) return Status::Ready;  // no tables yet
        return Status::Failed;
    }
    if (!rows.empty() && !rows[0].empty() && !rows[0][0].empty()) {
        version = std::atoi(rows[0][0].c_str());
    }
    if (version > kSchemaVersion) {
        error = "the records database's tables are of version " + std::to_string(version) +
                ", made by a later version of this program (which knows version " +
                std::to_string(kSchemaVersion) + "): update the program";
        return Status::NewerSchema;
    }
    return Status::Ready;
}

RecordsDatabase::Status RecordsDatabase::createSchema(std::string& error) {
    int version = 0;
    const Status status = schemaVersion(version, error);
    if (status != Status::Ready) return status;
    if (!exec("BEGIN", {}, error)) return Status::Failed;
    for (const char* statement : kSchemaSql) {
        if (!exec(statement, {}, error)) {
            std::string ignored;
            exec("ROLLBACK", {}, ignored);
            return Status::Failed;
        }
    }
    return exec("COMMIT", {}, error) ? Status::Ready : Status::Failed;
}

bool RecordsDatabase::insert(const std::vector<ServiceEntry>& rows, bool simulated,
                             std::size_t& inserted, std::string& error) {
    inserted = 0;
    if (rows.empty()) return true;
    std::vector<std::string> arrays(kColumnsPerRow, "{");
    for (const ServiceEntry& e : rows) {
        const bool rowSimulated = simulated || e.simulated == kYes;
        const std::optional<std::string> fields[kColumnsPerRow] = {
            e.id, IsoTime(e.time), e.station, e.programVersion, e.operation, e.serialNumber,
            e.tracerType, e.firmwareBefore, e.firmwareAfter, e.hexFile, Integer(e.hexSize, 18),
            e.hexSha256, e.result, e.reason, Decimal(e.batteryRemaining), Integer(e.readings, 9),
            Decimal(e.durationSeconds), std::string(rowSimulated ? "true" : "false")};
        for (std::size_t c = 0; c < kColumnsPerRow; ++c) AddElement(arrays[c], fields[c]);
    }
    std::vector<const char*> params;
    for (std::string& array : arrays) {
        array += '}';
        params.push_back(array.c_str());
    }
    PqLibrary::Result* res =
        pq_.PQexecParams(conn_, kInsertSql, static_cast<int>(params.size()), nullptr,
                         params.data(), nullptr, nullptr, 0);
    if (res == nullptr) {
        error = pq_.PQerrorMessage(conn_);
        return false;
    }
    const bool ok = pq_.PQresultStatus(res) == PqLibrary::kCommandOk;
    if (!ok) {
        error = pq_.PQresultErrorMessage(res);
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    }
    if (ok) inserted = static_cast<std::size_t>(std::strtoul(pq_.PQcmdTuples(res), nullptr, 10));
    pq_.PQclear(res);
    return ok;
}

bool RecordsDatabase::read(const Filter& filter,
                           const std::function<void(const ServiceEntry&)>& onEntry,
                           std::string& error) {
    constexpr int kFetchRows = 500;
    std::string sql = std::string(kSelectColumns) + " WHERE simulated = $1::boolean";
    std::vector<std::string> values = {filter.simulated ? "true" : "false"};
    if (!filter.serialNumber.empty()) {
        values.push_back(filter.serialNumber);
        sql += " AND serial_number = $" + std::to_string(values.size());
    }
    if (!filter.since.empty()) {
        values.push_back(filter.since);
        sql += " AND time_utc >= $" + std::to_string(values.size()) + "::date";
    }
    sql += filter.oldestFirst ? " ORDER BY time_utc ASC NULLS FIRST, received_at ASC, id"
                              : " ORDER BY time_utc DESC NULLS LAST, received_at DESC, id";
    std::vector<const char*> params;
    for (const std::string& v : values) params.push_back(v.c_str());
    if (!exec("BEGIN READ ONLY", {}, error)) return false;
    bool ok = exec("DECLARE fleet NO SCROLL CURSOR FOR " + sql, params, error);
    std::vector<std::vector<std::string>> rows;
    while (ok) {
        ok = exec("FETCH " + std::to_string(kFetchRows) + " FROM fleet", {}, error, &rows);
        if (!ok || rows.empty()) break;
        for (const auto& row : rows) {
            ServiceEntry e;
            std::string ServiceEntry::*const fields[] = {
                &ServiceEntry::id, &ServiceEntry::time, &ServiceEntry::station,
                &ServiceEntry::programVersion, &ServiceEntry::operation,
                &ServiceEntry::serialNumber, &ServiceEntry::tracerType,
                &ServiceEntry::firmwareBefore, &ServiceEntry::firmwareAfter,
                &ServiceEntry::hexFile, &ServiceEntry::hexSize, &ServiceEntry::hexSha256,
                &ServiceEntry::result, &ServiceEntry::reason, &ServiceEntry::batteryRemaining,
                &ServiceEntry::readings, &ServiceEntry::durationSeconds};
            for (std::size_t c = 0; c < std::size(fields) && c < row.size(); ++c) {
                e.*fields[c] = row[c];
            }
            if (row.size() > std::size(fields) && row[std::size(fields)] == "t") e.simulated = kYes;
            if (onEntry) onEntry(e);
        }
    }
    std::string ignored;
    exec(ok ? "COMMIT" : "ROLLBACK", {}, ignored);
    return ok;
}
