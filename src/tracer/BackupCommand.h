#pragma once

#include <string>

class Transactions;

// What SendBackupCommand asks of the tracer's memory backup: query its marker (checkOnly), make
// it (backup) or restore the memory from it (restore, which wins over backup). checkOnly wins
// over both; with none of them the command goes out without a parameter.
struct BackupRequest {
    bool restore = false;
    bool backup = false;
    bool checkOnly = false;

    static BackupRequest QueryMarker() { return {false, false, true}; }
    static BackupRequest Make() { return {false, true, false}; }
    static BackupRequest RestoreMemory() { return {true, false, false}; }
};

// The tracer's memory backup. `firmwareRevision` is the revision letter of the last header read.
// The query is True when the tracer holds a valid marker, the others when it acknowledged.
bool SendBackupCommand(Transactions& transactions, const std::string& firmwareRevision,
                       const BackupRequest& request);
