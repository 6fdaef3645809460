#include "recordsdb/PostgresFixture.h"

#include "base/UtcTime.h"
#include "control/RecordShippingListener.h"
#include "control/ServiceRecordListener.h"
#include "../control/ControlRig.h"

#include <cstdlib>
#include <fstream>

namespace {

// The error log's entries about the records database.
std::size_t DatabaseEntries(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line)) {
        if (line.find("RecordsDatabase") != std::string::npos) ++n;
    }
    return n;
}

// The controller on the simulated tracer with the service record's listener and the shipping
// listener after it, as the front ends hang them.
struct ShippingRig {
    explicit ShippingRig(const std::string& uri)
        : record(rig.station(), utc, "bench-3"),
          shipping(rig.station().log, record.record().file(), uri) {
        rig.controller.addListener(record);
        rig.controller.addListener(shipping);
    }
    ~ShippingRig() {
        rig.controller.removeListener(shipping);
        rig.controller.removeListener(record);
    }
    Outcome identify() {
        rig.controller.click(Button::IdentifyTracer);
        rig.runWhileBusy();
        return rig.last().outcome;
    }
    std::filesystem::path logFile() const { return record.record().file().parent_path() / "ErrLog.txt"; }

    ControlRig rig;
    SystemUtcTime utc;
    ServiceRecordListener record;
    RecordShippingListener shipping;
};

class ShippingListenerTest : public PostgresFixture {};

TEST_F(ShippingListenerTest, EachOperationsRowReachesTheDatabaseOffTheWindowsThread) {
    ShippingRig station(uri);
    EXPECT_EQ(station.identify(), Outcome::Succeeded);
    EXPECT_EQ(station.identify(), Outcome::Succeeded);
    ASSERT_TRUE(station.shipping.waitIdle(30));
    EXPECT_EQ(rowCount(), 2u);
    const ServiceHistory local = ReadServiceHistory(station.record.record().file());
    ASSERT_EQ(local.entries.size(), 2u);
    EXPECT_EQ(sql("SELECT count(*) FROM service_record WHERE id IN ('" + local.entries[0].id +
                  "','" + local.entries[1].id + "')"),
              "2");
    EXPECT_EQ(DatabaseEntries(station.logFile()), 0u);
}

// A server that refuses or cannot be reached: one error-log entry for the run, every operation
// ends as it would without a database, and every row is in the record.
TEST_F(ShippingListenerTest, AWrongPasswordOrAnUnreachableHostIsOneEntryAndChangesNothingElse) {
    sql("CREATE ROLE line LOGIN PASSWORD 'right'");
    sql("GRANT ALL ON ALL TABLES IN SCHEMA public TO line");
    const std::filesystem::path passFile = folder.path() / "pgpass";
    {
        std::ofstream out(passFile);
        out << "127.0.0.1:" << server().port() << ":" << database << ":line:wrong\n";
    }
    std::filesystem::permissions(passFile, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write);
    ::setenv("PGPASSFILE", passFile.c_str(), 1);
    const struct {
        const char* name;
        std::string uri;
    } cases[] = {
        {"wrong password", server().tcpUri("line", database)},
        {"unreachable host", "postgresql://line@127.0.0.1:1/tracer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShippingRig station(c.uri);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(station.identify(), Outcome::Succeeded);
        ASSERT_TRUE(station.shipping.waitIdle(30));
        station.shipping.programEnding();
        EXPECT_EQ(ReadServiceHistory(station.record.record().file()).entries.size(), 3u);
        EXPECT_EQ(DatabaseEntries(station.logFile()), 1u);
        EXPECT_EQ(rowCount(), 0u);
    }
    ::unsetenv("PGPASSFILE");

    // The right password: the rows go.
    {
        std::ofstream out(passFile);
        out << "127.0.0.1:" << server().port() << ":" << database << ":line:right\n";
    }
    ::setenv("PGPASSFILE", passFile.c_str(), 1);
    ShippingRig station(server().tcpUri("line", database));
    EXPECT_EQ(station.identify(), Outcome::Succeeded);
    ASSERT_TRUE(station.shipping.waitIdle(30));
    ::unsetenv("PGPASSFILE");
    EXPECT_EQ(rowCount(), 1u);
}

}  // namespace
