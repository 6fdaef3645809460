#include "cli/CliMain.h"
#include "platform/Console.h"
#include "platform/ProgramArguments.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf8Console.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Output that goes away (a pipe whose reader quit) only stops the output: the operation
    // still ends through its own exits and the exit status is its result.
    IgnoreBrokenPipe();
    UseUtf8Console();
    CliConsole console;
    console.inputIsTerminal = StandardInputIsTerminal();
    console.outputIsTerminal = StandardOutputIsTerminal();
    console.awaitInput = &AwaitStandardInput;
    return CliMain(ProgramArguments(argc, argv), std::cout, std::cerr, std::cin,
                   ProgramFolder(argc > 0 ? argv[0] : nullptr), console);
}
