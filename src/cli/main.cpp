#include "cli/CliMain.h"
#include "platform/Console.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Output that goes away (a pipe whose reader quit) only stops the output: the operation
    // still ends through its own exits and the exit status is its result.
    IgnoreBrokenPipe();
    // The serial ports want a Qt application object on this thread; no event loop runs.
    QCoreApplication application(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    CliConsole console;
    console.inputIsTerminal = StandardInputIsTerminal();
    console.outputIsTerminal = StandardOutputIsTerminal();
    console.awaitInput = &AwaitStandardInput;
    return CliMain(args, std::cout, std::cerr, std::cin, ProgramFolder(argv[0]), console);
}
