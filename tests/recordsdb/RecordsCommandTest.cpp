#include "recordsdb/PostgresFixture.h"

#include "cli/CliMain.h"

#include <sstream>

namespace {

struct CliOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

class RecordsCommandTest : public PostgresFixture {
protected:
    CliOutcome cli(std::vector<std::string> args) {
        std::ostringstream out, err;
        std::istringstream in;
        CliOutcome run;
        run.status = CliMain(args, out, err, in, folder.path());
        run.out = out.str();
        run.err = err.str();
        return run;
    }
    std::filesystem::path record() const { return folder.path() / ServiceRecord::kFileName; }
};

TEST_F(RecordsCommandTest, SyncStatusAndTheFleetsHistory) {
    Append(record(), "bench-1", 3);
    CliOutcome status = cli({"--records-db", uri, "records", "status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("3 rows waiting; last shipment: none"), std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find(": reached"), std::string::npos) << status.out;

    const CliOutcome sync = cli({"--records-db", uri, "records", "sync"});
    EXPECT_EQ(sync.status, 0) << sync.err;
    EXPECT_NE(sync.out.find("3 rows shipped (3 new)"), std::string::npos) << sync.out;
    status = cli({"--records-db", uri, "records", "status"});
    EXPECT_NE(status.out.find("0 rows waiting; last shipment: 20"), std::string::npos)
        << status.out;

    TempFolder other;
    Append(other.path() / ServiceRecord::kFileName, "bench-2", 1, 1);
    ASSERT_EQ(RecordsDatabase::kSchemaVersion, 1);
    std::ostringstream out, err;
    std::istringstream in;
    ASSERT_EQ(CliMain({"--records-db", uri, "records", "sync"}, out, err, in, other.path()), 0)
        << err.str();

    const CliOutcome fleet = cli({"--records-db", uri, "history", "--fleet", "VT300001"});
    EXPECT_EQ(fleet.status, 0) << fleet.err;
    EXPECT_NE(fleet.out.find("2026-06-15T08:01:00Z  bench-1  Test  VT300001  PASS"),
              std::string::npos)
        << fleet.out;
    EXPECT_NE(fleet.out.find("bench-2"), std::string::npos) << fleet.out;
    EXPECT_EQ(cli({"--records-db", uri, "history", "--fleet", "--since", "2026-06-16"}).out,
              "No operation in the records database.\n");
    EXPECT_EQ(cli({"--records-db", uri, "history", "--fleet", "--since", "June"}).status, 2);

    // The report over every station's rows: both stations' rows counted, the station's own
    // record left alone.
    const std::string page = (folder.path() / "fleet.html").string();
    const CliOutcome report =
        cli({"--records-db", uri, "--json", "report", "--html", page, "--fleet"});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("\"rows\":4"), std::string::npos) << report.out;
    const CliOutcome local = cli({"--json", "report", "--html", page});
    EXPECT_NE(local.out.find("\"rows\":3"), std::string::npos) << local.out;
    EXPECT_EQ(cli({"report", "--html", page, "--fleet"}).status, 2);  // no database set
}

TEST_F(RecordsCommandTest, SimulatedRunsStayOutUnlessSyncIsToldSo) {
    const CliOutcome run = cli({"--records-db", uri, "--simulate", "healthy", "--virtual-time", "identify"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / ServiceRecord::kSimulatedFileName));
    EXPECT_EQ(cli({"--records-db", uri, "records", "sync"}).status, 0);
    EXPECT_EQ(rowCount(), 0u);
    EXPECT_EQ(cli({"--records-db", uri, "records", "sync", "--simulated"}).status, 0);
    EXPECT_EQ(sql("SELECT count(*) FROM service_record WHERE simulated"), "1");
    EXPECT_EQ(cli({"--records-db", uri, "history", "--fleet"}).out,  // real rows only
              "No operation in the records database.\n");
}

TEST_F(RecordsCommandTest, InitStatusAndRefusals) {
    const std::string bare = server().createDatabase("bare" + database);
    CliOutcome status = cli({"--records-db", bare, "records", "status"});
    EXPECT_EQ(status.status, 1);
    EXPECT_NE(status.out.find("records init"), std::string::npos) << status.out;
    const CliOutcome init = cli({"--records-db", bare, "records", "init"});
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_EQ(cli({"--records-db", bare, "records", "init"}).status, 0);  // again: no change
    EXPECT_EQ(cli({"--records-db", bare, "records", "status"}).status, 0);

    const CliOutcome password =
        cli({"--records-db", "postgresql://line:secret@localhost/tracer", "records", "sync"});
    EXPECT_EQ(password.status, 2);
    EXPECT_NE(password.err.find(".pgpass"), std::string::npos) << password.err;
    EXPECT_EQ(cli({"records", "sync"}).status, 2);  // no database set

    const CliOutcome paths = cli({"--records-db", bare, "--paths"});
    EXPECT_NE(paths.out.find("Records database: " + bare + " (reached)"), std::string::npos)
        << paths.out;
    folder.write("Interface.ini", "[Records]\nDatabase=postgresql://line@127.0.0.1:1/tracer\n");
    EXPECT_NE(cli({"--paths"}).out.find("not reached"), std::string::npos);
}

}  // namespace
