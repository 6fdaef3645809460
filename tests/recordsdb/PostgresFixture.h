#pragma once

#include "record/RecordsDatabase.h"
#include "record/RowId.h"
#include "record/ServiceRecord.h"
#include "support/PostgresServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// One server for the tests of a suite; each test gets a database of its own with the tables made.
class PostgresFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<PostgresServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_->unavailable().empty()) GTEST_SKIP() << server_->unavailable();
        database = "t" + std::to_string(++counter_);
        uri = server_->createDatabase(database);
        RecordsDatabase::Status status;
        std::string error;
        const auto db = RecordsDatabase::connect(uri, false, status, error);
        ASSERT_TRUE(db) << error;
        ASSERT_EQ(db->createSchema(error), RecordsDatabase::Status::Ready) << error;
    }

    PostgresServer& server() { return *server_; }
    std::string sql(const std::string& statement) { return server_->sql(database, statement); }
    std::size_t rowCount() { return std::stoul("0" + sql("SELECT count(*) FROM service_record")); }

    // A row of station `station`, made unique by `n`.
    static ServiceEntry Row(const std::string& station, int n) {
        ServiceEntry e;
        e.time = "2026-06-15T08:" + std::string(n % 60 < 10 ? "0" : "") + std::to_string(n % 60) +
                 ":00Z";
        e.station = station;
        e.programVersion = "1.0.1";
        e.operation = "Test";
        e.serialNumber = "VT" + std::to_string(300000 + n);
        e.tracerType = "VT3";
        e.firmwareBefore = "R";
        e.result = "PASS";
        e.reason = "Test Passed.";
        e.batteryRemaining = "69.5";
        e.readings = "3";
        e.durationSeconds = "41.2";
        e.id = NewRowId();
        return e;
    }

    // Appends `count` rows of `station` to the record at `file`.
    static void Append(const std::filesystem::path& file, const std::string& station, int count,
                       int first = 0) {
        const ServiceRecord record(file);
        for (int n = first; n < first + count; ++n) {
            std::string error;
            ASSERT_TRUE(record.append(Row(station, n), error)) << error;
        }
    }

    TempFolder folder;
    std::string database;
    std::string uri;

private:
    static inline std::unique_ptr<PostgresServer> server_;
    static inline int counter_ = 0;
};
