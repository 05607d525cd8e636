#pragma once

// The role of this process, carried as "appMode" in every distributed notification.
enum KRAppMode : unsigned {
    KRAppModeHelper = 1,
    KRAppModeMenuBar = 2,
    KRAppModeMain = 3,
};

// The one entry point of every process to the shared data. The class-level app mode is 0 until
// the process declares its role with setupWithAppMode().
class KRDataManager {
public:
    static unsigned appMode();
    static void setAppMode(unsigned mode);
    static void setupWithAppMode(unsigned mode);
};
