#include "cli/HvlCommandLine.h"

int main(int argc, char** argv)
{
    return havenlist::cli::runHvl(argc, argv);
}
