/*
 * Hands the command line to runFingerWumble() and returns its result as the exit code.
 */
#include "shell/application.h"

int main(int argc, char *argv[])
{
    return runFingerWumble(argc, argv);
}
