#pragma once

struct ServiceHistory;
class ConsolePanel;

// Prints the rows of the service record, oldest first: one line each with the time, the
// operation, the serial number, the result, the firmware revisions and the reason; in JSON mode
// one "record" event per row with every column under its key.
void PrintServiceHistory(ConsolePanel& panel, const ServiceHistory& history);
