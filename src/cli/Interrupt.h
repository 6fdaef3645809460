#pragma once

// Ctrl-C (and a termination request) for the command line: the handler only raises a flag that
// the waits look at.
void InstallInterruptHandler();
bool InterruptRequested();
