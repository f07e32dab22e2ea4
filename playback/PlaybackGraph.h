#pragma once
// The player's connection to DirectShow: one filter graph per title, a VMR-7 renderer in
// windowless mode and the hidden event window that DirectShow's threads post to.
// User-interface thread only. Between titles no graph exists and every call that needs
// an interface does nothing (positions read as 0).
#include "base/Handles.h"
#include "base/Messages.h"
#include <windows.h>

// The DirectShow interfaces are only named here, so that including the graph (or the player
// screen that holds one) does not bring in dshow.h; playback/DirectShow.h declares them.
struct IGraphBuilder;
struct IGraphConfig;
struct IMediaControl;
struct IMediaEvent;
struct IMediaSeeking;
struct IVMRWindowlessControl;
struct IFilterGraph;
struct IBaseFilter;
struct IBasicAudio;

// DirectShow posts PM_GRAPHEVENT (base/Messages.h) to the event window when graph events are queued.

constexpr LONGLONG kUnitsPerSecond = 10000000;  // DirectShow times are counts of 100 ns
constexpr long kAttenuatedVolume = -2000;       // -20 dB

enum GraphState { kGraphStopped = 0, kGraphPaused = 1, kGraphRunning = 2 };

// What the end of a stream asks of its owner.
class GraphEventSink {
public:
    virtual ~GraphEventSink() = default;
    // The stream reached its end; the graph still exists, so the position can be read.
    virtual void OnTitleEnding() = 0;
    // The graph gave up part-way (code is the event, EC_ERRORABORT and its kin, with its two
    // parameters, valid only during the call). The position is not the title's length.
    virtual void OnTitleFailing(long code, LONG_PTR param1, LONG_PTR param2) = 0;
    // The graph has been released; the owner starts what comes next.
    virtual void OnTitleEnded() = 0;
};

// Events after which a graph never plays on nor sends EC_COMPLETE: the title is over.
bool EndsTitleEarly(long code);

// Registers RVIX_DSHW with the player's class settings (its background and cursor).
void RegisterGraphEventClass(HINSTANCE instance);

class PlaybackGraph {
public:
    PlaybackGraph() = default;
    virtual ~PlaybackGraph();
    PlaybackGraph(const PlaybackGraph&) = delete;
    PlaybackGraph& operator=(const PlaybackGraph&) = delete;

    // The hidden RVIX_DSHW window, owned by the player window; events reach sink through it.
    HWND CreateEventWindow(HINSTANCE instance, HWND owner, GraphEventSink* sink);
    HWND EventWindow() const { return eventWindow_.Get(); }
    // The window whose area the renderer may draw in until a video window is given.
    void SetClippingWindow(HWND window) { clippingWindow_ = window; }

    // Releases any graph, then builds a new one, without a video renderer: OpenTitle adds the
    // windowless renderer to a title that has or may have a picture. Each failure is shown
    // (caption "Error") and returns its code at once, leaving the partial graph for the next
    // release.
    HRESULT BuildGraph();
    // Stops, then releases every interface. Safe with no graph.
    void ReleaseGraph();
    bool Built() const { return static_cast<bool>(builder_); }

    // RenderFile, then duration and a seek to the start; a title whose extension is not an
    // audio one gets the windowless renderer first (a failure there is shown and nothing is
    // rendered). A failed render is not reported: the caller goes on with the incomplete
    // graph, which plays nothing.
    HRESULT OpenTitle(const wchar_t* path);
    void ApplyVolume();  // per the attenuate flag
    void SetAttenuate(int flag);

    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    // 0 stopped (also without a graph), 1 paused, 2 running; read with a 10 ms timeout.
    int State();
    bool HasControl() const { return static_cast<bool>(control_); }
    bool HasSeeking() const { return static_cast<bool>(seeking_); }
    bool HasAudio() const { return static_cast<bool>(audio_); }
    bool HasWindowless() const { return static_cast<bool>(windowless_); }

    LONGLONG Position();            // 100-ns units; 0 without a graph
    LONGLONG ReadDuration();        // asks the graph; 0 without one
    HRESULT SeekTo(LONGLONG target);  // absolute; the stop position is left as it is
    LONGLONG Duration() const { return duration_; }
    void SetDuration(LONGLONG duration) { duration_ = duration; }

    // 1 when the rendered title has a picture (the windowless renderer knows its size).
    int DetectVideo();
    int VideoPresent() const { return videoPresent_; }
    void SetVideoPresent(int flag) { videoPresent_ = flag; }

    // Points the renderer at target (or at the window target names for its picture, see
    // PM_VIDEOSURFACE) and fits the picture into that window's client area.
    HRESULT FitVideo(HWND target, int widescreen, int lilliput);
    // Where the renderer takes the picture from and puts it, as it reports them.
    HRESULT VideoPosition(RECT* source, RECT* dest);
    void SetVideoTarget(HWND target);
    HWND VideoTarget() const { return videoTarget_; }
    void RepaintVideo();
    void DisplayModeChanged();

    // PM_GRAPHEVENT: empties the event queue; EC_COMPLETE, or an error that stopped the
    // graph, ends the title through the sink.
    LRESULT DrainGraphEvents();
    // The graph's own builder (null between titles), for what this class does not wrap.
    IGraphBuilder* Builder() const { return builder_.Get(); }
    // IBasicAudio's volume in 1/100 dB; 1 (never a volume) without a graph.
    long Volume();

private:
    // The VMR-7 in windowless mode, clipped to the video window or the clipping window.
    HRESULT AddVideoRenderer();
    void ReleaseVideoTargetDC();

    ComPtr<IGraphBuilder> builder_;
    ComPtr<IGraphConfig> config_;
    ComPtr<IMediaControl> control_;
    ComPtr<IMediaEvent> event_;
    ComPtr<IMediaSeeking> seeking_;
    ComPtr<IVMRWindowlessControl> windowless_;
    ComPtr<IFilterGraph> filterGraph_;
    ComPtr<IBaseFilter> renderer_;
    ComPtr<IBasicAudio> audio_;
    UniqueHwnd eventWindow_;
    HWND clippingWindow_ = nullptr;  // the player window
    HWND clippedTo_ = nullptr;       // what the renderer clips to now
    HWND videoTarget_ = nullptr;
    HWND videoClip_ = nullptr;       // the window the video target names for its picture
    HDC videoTargetDC_ = nullptr;
    GraphEventSink* sink_ = nullptr;
    LONGLONG duration_ = 0;
    int videoPresent_ = 0;
    int attenuate_ = 0;
};
