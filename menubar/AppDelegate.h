#pragma once

// The menu-bar application's delegate: usage reporting, then the flow manager's start-up. It has
// no window and no quit work of its own.
class AppDelegate {
public:
    void applicationDidFinishLaunching();
};
