#include "recordsdb/PostgresFixture.h"

#include "record/FleetHistory.h"
#include "record/RecordShipper.h"
#include "record/ShipState.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const char* const kAt = "2026-06-15T09:00:00Z";

class ShippingTest : public PostgresFixture {
protected:
    std::filesystem::path record() const { return folder.path() / ServiceRecord::kFileName; }
    std::size_t distinctIds() {
        return std::stoul("0" + sql("SELECT count(DISTINCT id) FROM service_record"));
    }
};

TEST_F(ShippingTest, RowsArriveInTheirTypesAndReadBackNewestFirst) {
    ServiceEntry upgrade = Row("bench-3", 1);
    upgrade.operation = "Upgrade";
    upgrade.firmwareAfter = "S";
    upgrade.hexFile = "VT5, rev S.hex";
    upgrade.hexSize = "70912";
    upgrade.hexSha256 = "ba7816bf";
    upgrade.reason = "=not a formula";
    ServiceEntry identify = Row("bench-3", 2);
    identify.batteryRemaining = "";  // no figure: NULL
    identify.readings = "";
    std::string error;
    ASSERT_TRUE(ServiceRecord(record()).append(upgrade, error)) << error;
    ASSERT_TRUE(ServiceRecord(record()).append(identify, error)) << error;

    const ShipResult shipped = ShipRecord(record(), uri, kAt);
    ASSERT_TRUE(shipped.ok()) << shipped.error;
    EXPECT_EQ(shipped.sent, 2u);
    EXPECT_EQ(shipped.inserted, 2u);
    EXPECT_EQ(sql("SELECT pg_typeof(id), pg_typeof(time_utc), pg_typeof(battery_percent),"
                  " pg_typeof(readings), pg_typeof(hex_size), pg_typeof(simulated),"
                  " pg_typeof(received_at) FROM service_record LIMIT 1"),
              "uuid|timestamp with time zone|numeric|integer|bigint|boolean|"
              "timestamp with time zone");
    EXPECT_EQ(sql("SELECT to_char(time_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI'),"
                  " battery_percent, readings, hex_size, simulated, station, reason"
                  " FROM service_record WHERE id = '" + upgrade.id + "'"),
              "2026-06-15 08:01|69.5|3|70912|f|bench-3|=not a formula");
    EXPECT_EQ(sql("SELECT battery_percent IS NULL AND readings IS NULL FROM service_record"
                  " WHERE id = '" + identify.id + "'"),
              "t");

    std::vector<ServiceEntry> fleet;
    const FleetRead read = ReadFleetHistory(uri, {}, [&](const ServiceEntry& e) {
        fleet.push_back(e);
    });
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(fleet.size(), 2u);
    EXPECT_EQ(fleet[0], identify);  // newest first
    EXPECT_EQ(fleet[1], upgrade);

    // Nothing new: nothing sent.
    EXPECT_EQ(ShipRecord(record(), uri, kAt).sent, 0u);
    EXPECT_EQ(CountUnshipped(record()).waiting, 0u);
    EXPECT_EQ(CountUnshipped(record()).lastShipment, kAt);
}

TEST_F(ShippingTest, TheServerStoppedInMidShipmentLosesNothingAndDuplicatesNothing) {
    constexpr int kRows = 3000;
    Append(record(), "bench-3", kRows);
    ShipOptions small;
    small.batchRows = 20;
    ShipResult first;
    std::thread shipping([&] { first = ShipRecord(record(), uri, kAt, small); });
    // Stopped once part of the rows are in.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (rowCount() < 100 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(server().stop());
    shipping.join();
    EXPECT_FALSE(first.ok());
    EXPECT_GT(first.sent, 0u);
    EXPECT_LT(first.sent, static_cast<std::size_t>(kRows));
    EXPECT_EQ(CountUnshipped(record()).waiting, kRows - first.sent);

    // While it is down, more rows are written: they wait too.
    Append(record(), "bench-3", 5, kRows);
    EXPECT_FALSE(ShipRecord(record(), uri, kAt).ok());
    ASSERT_TRUE(server().start());
    const ShipResult second = ShipRecord(record(), uri, kAt);
    ASSERT_TRUE(second.ok()) << second.error;
    EXPECT_EQ(rowCount(), static_cast<std::size_t>(kRows + 5));
    EXPECT_EQ(distinctIds(), static_cast<std::size_t>(kRows + 5));
    EXPECT_EQ(CountUnshipped(record()).waiting, 0u);
}

TEST_F(ShippingTest, TwoStationsShippingAtOnceBothArriveWhole) {
    TempFolder other;
    const auto secondRecord = other.path() / ServiceRecord::kFileName;
    Append(record(), "bench-1", 400);
    Append(secondRecord, "bench-2", 400);
    ShipOptions small;
    small.batchRows = 25;
    ShipResult a, b;
    std::thread one([&] { a = ShipRecord(record(), uri, kAt, small); });
    std::thread two([&] { b = ShipRecord(secondRecord, uri, kAt, small); });
    one.join();
    two.join();
    ASSERT_TRUE(a.ok()) << a.error;
    ASSERT_TRUE(b.ok()) << b.error;
    EXPECT_EQ(sql("SELECT station, count(*) FROM service_record GROUP BY station ORDER BY 1"),
              "bench-1|400\nbench-2|400");

    std::size_t rowsOfOne = 0;
    RecordsDatabase::Filter filter;
    filter.serialNumber = "VT300007";
    ASSERT_TRUE(ReadFleetHistory(uri, filter, [&](const ServiceEntry& e) {
                    EXPECT_EQ(e.serialNumber, "VT300007");
                    ++rowsOfOne;
                }).ok());
    EXPECT_EQ(rowsOfOne, 2u);  // one from each station
}

// However the state file was lost or spoilt, everything is sent again and nothing doubles.
TEST_F(ShippingTest, ALostOrDamagedStateFileResendsWithoutDuplicates) {
    Append(record(), "bench-3", 30);
    ASSERT_TRUE(ShipRecord(record(), uri, kAt).ok());
    const auto stateFile = ShipState::fileFor(record());
    const std::string whole = folder.read(stateFile.filename().string());
    ASSERT_FALSE(whole.empty());
    const std::string otherId = "id " + NewRowId();
    std::string renamed = whole;
    renamed.replace(renamed.find("id "), otherId.size(), otherId);
    const struct {
        const char* name;
        std::string content;  // empty: the file is deleted
    } cases[] = {
        {"deleted", ""},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"garbage", std::string("\x01\x02 not a state\n", 15)},
        {"another row's id", renamed},
        {"beyond the record's end", "tracer service record shipped 1\nstart 900000\nend 900100\nid " +
                                        NewRowId() + "\nshipped x\ndone\n"},
    };
    int extra = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(stateFile);
        if (!c.content.empty()) folder.write(stateFile.filename().string(), c.content);
        Append(record(), "bench-3", 1, 100 + extra++);
        const ShipResult again = ShipRecord(record(), uri, kAt);
        ASSERT_TRUE(again.ok()) << again.error;
        EXPECT_EQ(again.sent, static_cast<std::size_t>(30 + extra));
        EXPECT_EQ(again.inserted, 1u);
        EXPECT_EQ(rowCount(), static_cast<std::size_t>(30 + extra));
    }
}

// A record begun before rows had ids: its rows get ids from their text, the same at every
// reading, so that sending them again adds nothing; rows appended later keep the file's layout.
TEST_F(ShippingTest, ARecordWithoutTheIdColumnShipsOnceToo) {
    folder.write(ServiceRecord::kFileName,
                 "\xEF\xBB\xBFTime (UTC),Station,Operation,Serial Number,Result\r\n"
                 "2026-06-01T10:00:00Z,old-pc,Identify,VT300001,SUCCESS\r\n"
                 "2026-06-01T10:00:00Z,old-pc,Identify,VT300001,SUCCESS\r\n"
                 "2026-06-01T10:05:00Z,old-pc,Test,VT300001,PASS\r\n");
    ASSERT_TRUE(ShipRecord(record(), uri, kAt).ok());
    EXPECT_EQ(rowCount(), 3u);  // the row written twice is two rows
    Append(record(), "old-pc", 1);
    const std::string text = folder.read(ServiceRecord::kFileName);
    const std::string lastRow = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
    EXPECT_EQ(lastRow.substr(lastRow.size() - 7), ",41.2\r\n") << lastRow;  // no Id column
    ASSERT_TRUE(ShipRecord(record(), uri, kAt).ok());
    EXPECT_EQ(rowCount(), 4u);
    std::filesystem::remove(ShipState::fileFor(record()));
    const ShipResult again = ShipRecord(record(), uri, kAt);
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(again.inserted, 0u);
    EXPECT_EQ(rowCount(), 4u);
}

TEST_F(ShippingTest, TablesOfALaterVersionOrNoneAreRefusedWithAMessage) {
    Append(record(), "bench-3", 2);
    sql("INSERT INTO service_record_schema (version) VALUES (2)");
    ShipResult refused = ShipRecord(record(), uri, kAt);
    EXPECT_EQ(refused.status, RecordsDatabase::Status::NewerSchema);
    EXPECT_NE(refused.error.find("later version"), std::string::npos) << refused.error;

    const std::string bare = server().createDatabase("bare" + database);
    refused = ShipRecord(record(), bare, kAt);
    EXPECT_EQ(refused.status, RecordsDatabase::Status::NoSchema);
    EXPECT_NE(refused.error.find("records init"), std::string::npos) << refused.error;
    EXPECT_EQ(CountUnshipped(record()).waiting, 2u);
}

TEST(DatabaseUriTest, APasswordInTheUriIsRefused) {
    RecordsDatabase::Status status;
    std::string error;
    const struct {
        const char* uri;
        RecordsDatabase::Status status;
    } cases[] = {
        {"postgresql://line:secret@records.example/tracer", RecordsDatabase::Status::BadUri},
        {"postgresql://line@records.example/tracer?sslmode=require&password=x",
         RecordsDatabase::Status::BadUri},
        {"host=records.example user=line", RecordsDatabase::Status::BadUri},
        {"", RecordsDatabase::Status::BadUri},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_FALSE(RecordsDatabase::connect(c.uri, true, status, error));
        EXPECT_EQ(status, c.status);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_NE(error.find("postgresql://"), std::string::npos);
}

}  // namespace
