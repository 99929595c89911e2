#include "shell/application.h"
#include "shell/launchtokens.h"

int main(int argc, char *argv[])
{
    // First thing: the window system takes the launcher's startup id for itself when it connects.
    const LaunchTokens launch = LaunchTokens::takeFromEnvironment();
    return runFingerWumble(argc, argv, launch);
}
