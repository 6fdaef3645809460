#pragma once

// The console of a command-line program.

// Whether standard input / standard output is a terminal (not a file or a pipe).
bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();

// Ctrl-C (and a termination request) only raise a flag that the waits look at; the program
// ends through its own exits.
void InstallInterruptHandler();
bool InterruptRequested();

// Output to a pipe or terminal that went away fails instead of ending the program.
void IgnoreBrokenPipe();

// Waits until a line can be read from standard input; false when Ctrl-C came first.
bool AwaitStandardInput();
