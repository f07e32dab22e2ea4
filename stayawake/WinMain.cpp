#include "stayawake/Installer.h"
#include "stayawake/SystemApis.h"

// No window and no message loop: the run is one pass, and any problem is a message box.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    WindowsPowerApi power;
    WindowsRegistryApi registry;
    return RunInstaller(power, registry);
}
