#pragma once

struct ServiceEntry;
class ConsolePanel;

// Prints one row of the service record: one line with the time, the operation, the serial
// number, the result, the firmware revisions and the reason (control characters escaped); in
// JSON mode one "record" event with every column under its key. `withStation`: the line names
// the station after the time (rows of every station).
void PrintServiceEntry(ConsolePanel& panel, const ServiceEntry& entry, bool withStation = false);
