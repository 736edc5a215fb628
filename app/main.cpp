// The program TalvorenDesktopSearch.
#include "app/Program.h"

int main(int argc, char** argv) {
    return App::RunProgram(argc, argv);
}
