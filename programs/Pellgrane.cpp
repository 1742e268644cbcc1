/*
 * Hands the command line to run_pellgrane, whose result is the exit code.
 */
#include "admin/PellgraneMain.h"

int main(int argc, char **argv)
{
    return run_pellgrane(argc, argv);
}
