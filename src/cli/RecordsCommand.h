#pragma once

#include "cli/CliRequest.h"

#include <iosfwd>
#include <string>

class ConsolePanel;
class ErrorLog;
struct FileLocations;

// What is said when a command needs the records database and none is set.
extern const char* const kNoRecordsDatabase;

// The records database of a run: --records-db, else Database= of [Records] in Interface.ini;
// empty when neither names one.
std::string RecordsDatabaseOf(const CliRequest& request, const FileLocations& files,
                              ErrorLog& log);

// records init|sync|status. Exit status 0 done, 1 the database could not be reached or refused
// (the reason on the error output and, once, in the error log), 2 no database is set or its URI
// cannot be used (a password in it).
int RunRecordsCommand(const CliRequest& request, const FileLocations& files, ConsolePanel& panel,
                      std::ostream& err, ErrorLog& log);

// history --fleet [SERIAL] [--since DATE]: every station's rows from the database, newest
// first, each with its station.
int ShowFleetHistory(const CliRequest& request, const FileLocations& files, ConsolePanel& panel,
                     std::ostream& err, ErrorLog& log);

// The --paths line of the records database: where it is and whether it is reached.
void PrintRecordsDatabaseLine(std::ostream& out, const std::string& uri);
