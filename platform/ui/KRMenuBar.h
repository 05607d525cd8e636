#pragma once

// The height of the menu bar strip the status items sit in, as the status-bar host reports it;
// 0 until a host reports one. Main thread only.
class KRMenuBar {
public:
    static double height();
    static void setHeight(double height);
};
