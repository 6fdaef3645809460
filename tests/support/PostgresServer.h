#pragma once

#include <string>

// A PostgreSQL server of its own for a test: Debian's server programs run in a temporary folder
// (as the "postgres" user when the test runs as root: the server refuses root), listening on a
// private Unix socket in that folder and on a free local port. Local socket connections are
// trusted; connections over the port need a password. Stopped and removed at the end.
class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Empty when the server runs; else why it could not (the test is then skipped).
    const std::string& unavailable() const { return unavailable_; }

    // A new database; its URI over the socket (as the superuser).
    std::string createDatabase(const std::string& name);
    std::string socketUri(const std::string& database) const;
    // The URI of `user` over the local port (a password is needed).
    std::string tcpUri(const std::string& user, const std::string& database) const;
    int port() const { return port_; }

    // Runs SQL with psql in `database`: its output, unaligned, without headers.
    std::string sql(const std::string& database, const std::string& statement) const;

    bool stop();   // at once, as a crash would
    bool start();

private:
    std::string bin_;
    std::string folder_;
    std::string runAs_;  // "runuser -u postgres -- " when root, else empty
    int port_ = 0;
    bool running_ = false;
    std::string unavailable_;

    int run(const std::string& command) const;
};
