#pragma once

#include <string>

// Why a serial port named by the user (--port, Port= of Interface.ini) cannot serve as the
// interface, in a few words to follow its name ("does not exist", "is not a serial port",
// "cannot be opened: Permission denied"); empty when nothing speaks against it. The port is
// only looked up, never opened, so that no device sees anything of the check.
std::string SerialPortProblem(const std::string& port);
