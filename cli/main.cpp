#include "cli/HvlCommandLine.h"
#include "collection/SaveTemporaries.h"

int main(int argc, char** argv)
{
    // Ctrl+C during a long save leaves no hidden temporary behind.
    havenlist::removeTemporaryOnInterrupt();
    return havenlist::cli::runHvl(argc, argv);
}
