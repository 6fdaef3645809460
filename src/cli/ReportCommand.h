#pragma once

#include <functional>
#include <iosfwd>
#include <string>

struct CliRequest;
struct FileLocations;
class ConsolePanel;
class ErrorLog;

// report --html FILE [--since DATE] [--simulated | --fleet]: the service record beside the error
// log (or that of the simulated runs, or every station's rows in the records database) summed
// into an HTML page with charts. A damaged row is named on
// the error output and passed over. Returns the exit status: 0 the page is written, else that of
// `usageError` (a date that is not one, a record that cannot be read, a page that cannot be
// written).
int RunReport(const CliRequest& request, const FileLocations& files, ConsolePanel& panel,
              std::ostream& err, ErrorLog& log,
              const std::function<int(const std::string&)>& usageError);
