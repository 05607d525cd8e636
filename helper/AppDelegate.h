#pragma once

// The application's delegate: hands the launch to the flow manager and tells it of the quit.
class AppDelegate {
public:
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
};
