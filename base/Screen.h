#pragma once
#include <windows.h>

class LibraryStore;

// The block every screen receives at construction; screens keep the pointer.
struct SharedContext {
    LibraryStore* store = nullptr;
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    int unitB = 48;               // the launcher's start-button height; the layout unit
    int trafficAnnouncement = 0;  // TrafficAnnouncement as read at start
};

// Every screen: destructor first, then show(1) to refresh and show, show(0) to hide.
class Screen {
public:
    virtual ~Screen() = default;
    virtual void show(int flag) = 0;
};
