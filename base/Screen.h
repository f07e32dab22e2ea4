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

// The player also pauses and resumes for the main window (audio source switching, traffic
// announcements); the tuner switches its audio on and off.
class PlayerScreenApi : public Screen {
public:
    virtual void SetPaused(int pause) = 0;
    // 1 while a title runs; 0 when paused, stopped or without a title.
    virtual int Playing() = 0;
};

class TunerScreenApi : public Screen {
public:
    virtual void SetTunerAudio(int on) = 0;
};

// Builds the screen of one slot; null when it cannot be built. The program's set lives in the
// shell; tests hand the main window sets of their own.
typedef Screen* (*ScreenFactory)(SharedContext* context);
struct ScreenFactories {
    ScreenFactory create[7];  // indexed by slot
};
