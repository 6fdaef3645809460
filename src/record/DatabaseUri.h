#pragma once

#include <string>

// Checks a records database's connection URI ("postgresql://user@host:port/database?sslmode=
// require"): empty when it can be used, else why not. A password inside it (user:password@,
// or a password parameter) is refused: passwords belong in the user's .pgpass file (or the
// file PGPASSFILE names), never in a settings file or on a command line.
std::string DatabaseUriProblem(const std::string& uri);
