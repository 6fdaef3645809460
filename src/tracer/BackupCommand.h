#pragma once

#include <string>

class Transactions;

// The tracer's memory backup: query the marker (CheckOnly), make (Backup) or restore (Restore,
// which wins over Backup). `firmwareRevision` is the revision letter of the last header read.
bool SendBackupCommand(Transactions& transactions, const std::string& firmwareRevision,
                       bool Restore, bool Backup, bool CheckOnly);
