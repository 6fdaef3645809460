#include "support/PostgresServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {
const char* const kSuperuser = "tracer_admin";

// The newest of Debian's PostgreSQL server folders.
std::string ServerBin() {
    std::error_code ec;
    std::string best;
    int bestVersion = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion &&
            std::filesystem::exists(entry.path() / "bin" / "postgres", ec)) {
            bestVersion = version;
            best = (entry.path() / "bin").string();
        }
    }
    return best;
}

int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(s);
    return port;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
}  // namespace

PostgresServer::PostgresServer() {
    bin_ = ServerBin();
    if (bin_.empty()) {
        unavailable_ = "PostgreSQL's server is not installed (Debian package postgresql)";
        return;
    }
    char pattern[] = "/tmp/tracer-pg-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        unavailable_ = "no temporary folder";
        return;
    }
    folder_ = pattern;
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (user == nullptr) {
            unavailable_ = "running as root without a postgres user to run the server as";
            return;
        }
        if (::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            unavailable_ = "the server's folder cannot be given to the postgres user";
            return;
        }
        runAs_ = "runuser -u postgres -- ";
    }
    port_ = FreePort();
    const std::string data = folder_ + "/data";
    if (run(runAs_ + bin_ + "/initdb -D " + Quoted(data) + " -U " + kSuperuser +
            " --auth-local=trust --auth-host=scram-sha-256 --no-sync -E UTF8 --locale=C"
            " > " + Quoted(folder_ + "/initdb.log") + " 2>&1") != 0) {
        unavailable_ = "initdb failed (see " + folder_ + "/initdb.log)";
        return;
    }
    if (!start()) unavailable_ = "the server did not start (see " + folder_ + "/server.log)";
}

PostgresServer::~PostgresServer() {
    if (running_) stop();
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

int PostgresServer::run(const std::string& command) const {
    return std::system(command.c_str());
}

bool PostgresServer::start() {
    const std::string options = "-k " + folder_ + " -p " + std::to_string(port_) +
                                " -c listen_addresses=127.0.0.1 -c fsync=off";
    running_ = run(runAs_ + bin_ + "/pg_ctl -D " + Quoted(folder_ + "/data") + " -o " +
                   Quoted(options) + " -l " + Quoted(folder_ + "/server.log") +
                   " -w -t 30 start > /dev/null 2>&1") == 0;
    return running_;
}

bool PostgresServer::stop() {
    const bool ok = run(runAs_ + bin_ + "/pg_ctl -D " + Quoted(folder_ + "/data") +
                        " -m immediate -w -t 30 stop > /dev/null 2>&1") == 0;
    running_ = !ok;
    return ok;
}

std::string PostgresServer::socketUri(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + folder_ + "&port=" + std::to_string(port_) +
           "&user=" + kSuperuser;
}

std::string PostgresServer::tcpUri(const std::string& user, const std::string& database) const {
    return "postgresql://" + user + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresServer::createDatabase(const std::string& name) {
    sql("postgres", "CREATE DATABASE " + name);
    return socketUri(name);
}

std::string PostgresServer::sql(const std::string& database, const std::string& statement) const {
    const std::string command = bin_ + "/psql -X -q -At -v ON_ERROR_STOP=1 -h " + folder_ +
                                " -p " + std::to_string(port_) + " -U " + kSuperuser + " -d " +
                                database + " -c " + Quoted(statement) + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return "";
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        output.append(buffer.data(), n);
    }
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}
