/*
 * Maps message numbers to fixed texts and prints them; show_message also ends the process. Output
 * passes through print_message, which hands the number to a registered printer if there is one and
 * otherwise writes message_text to standard output. The printer is one pointer shared by the whole
 * process, so it has to be set before the first message it should receive.
 */
#include "Quorra/Messages.hh"

#include <cstdlib>
#include <iostream>

const char* message_text(int value) {
    switch (value) {
    case 1: return "Error: number of arguments in the execution call is incorrect !!";
    case 2: return "Error: It's imposible find Configuration file !!";
    case 3: return "Error: It is imposible find the Celar problem definition file (cst.txt) !!";
    case 4: return "Error: It is imposible find the Celar domains file (dom.txt) !!";
    case 5: return "Error: It is imposible find the Celar links file (var.txt) !!";
    case 6: return "Error: It is imposible find the Celar constraints file (ctr.txt) !!";
    case 7: return "Error: No avalible memory for \"malloc\" operation !!";
    case 8: return "Error: in \"free\" operation !!";
    case 9: return "Error: It is imposible find the Maxcut file (Maxcut.txt) !!";
    case 10: return "Error: It's imposible find Configuration file (Config.cfg) !!";
    case 11: return "Error: It's imposible find Skeleton Configuration File (Ske.cfg) !!";
    case 12: return "Error: It's imposible find Instance Problem File !!";
    case 13: return "Error: It's imposible find Resultate File !!";
    case 14: return "Error: Index out of Range !!";
    default: return "Unkown Error !!";
    }
}

namespace {
void (*g_printer)(int) = nullptr;
}

// Passing nullptr goes back to standard output. The printer gets the bare number and can look up
// the text with message_text.
void set_message_printer(void (*printer)(int value)) { g_printer = printer; }

// Allocates nothing: message 7 is printed when storage has run out.
void print_message(int value) {
    if (g_printer != nullptr) {
        g_printer(value);
        return;
    }
    // Together the two statements write "\n<text>\n\n \n", the exact bytes the start-up tests
    // compare with. Each endl also flushes.
    std::cout << std::endl << message_text(value) << std::endl;
    std::cout << std::endl << " " << std::endl;
}

void show_message(int value) {
    print_message(value);
    // The parent sees the low eight bits of -1, so the exit status is 255.
    exit(-1);
}
