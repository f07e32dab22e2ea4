#include "playback/PlaybackGraph.h"
#include "base/MediaExtensions.h"
#include "base/StartupTrace.h"
#include "playback/DirectShow.h"
#include "base/MessageBox.h"
#include "base/Window.h"
#include "controls/Draw.h"
#include "playback/FitVideo.h"
#include <evcode.h>

namespace {
const wchar_t kEventClass[] = L"RVIX_DSHW";

// DirectShow failures are shown at once, without an owner, and the step is named.
void ReportStep(const wchar_t* text) {
    ShowMessageBoxW(nullptr, text, L"Error", MB_OK);
}

// Presentation settings that a renderer may not offer at all (Wine's VMR-7 answers E_NOTIMPL
// for the aspect-ratio mode and the border colour). The picture is still drawn and FitVideo
// places it, so only a real refusal stops the step.
bool Refused(HRESULT hr) {
    return FAILED(hr) && hr != E_NOTIMPL;
}

// The window the renderer clips to for a video window: the one it names, or the window itself
// (every other window answers 0).
HWND ClippingWindowFor(HWND target) {
    if (!target) return nullptr;
    HWND clip = reinterpret_cast<HWND>(SendMessageW(target, PM_VIDEOSURFACE, 0, 0));
    return clip ? clip : target;
}

// The graph comes as the creation parameter and stays in the user data until the graph lets
// the window go.
LRESULT CALLBACK EventWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE)
        win::AttachState(hwnd, static_cast<PlaybackGraph*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* graph = win::StateOf<PlaybackGraph>(hwnd);
    if (msg == PM_GRAPHEVENT) return graph ? graph->DrainGraphEvents() : 0;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
}  // namespace

void RegisterGraphEventClass(HINSTANCE instance) {
    win::ClassSpec spec;
    spec.name = kEventClass;
    spec.proc = EventWindowProc;
    spec.style = CS_HREDRAW | CS_VREDRAW;
    spec.background = draw::palette::kPanel.Ref();
    win::RegisterWindowClass(instance, spec);
}

PlaybackGraph::~PlaybackGraph() {
    ReleaseGraph();
    ReleaseVideoTargetDC();
    if (eventWindow_) win::AttachState<PlaybackGraph>(eventWindow_.Get(), nullptr);
}

HWND PlaybackGraph::CreateEventWindow(HINSTANCE instance, HWND owner, GraphEventSink* sink) {
    sink_ = sink;
    HWND hwnd = CreateWindowExW(0, kEventClass, L"DSHOW callback handler", 0, 0, 0, 0, 0, owner, nullptr, instance,
                                this);
    if (!hwnd) return nullptr;
    eventWindow_.Reset(hwnd);
    return hwnd;
}

void PlaybackGraph::ReleaseGraph() {
    if (control_) control_->Stop();
    audio_.Reset();
    windowless_.Reset();
    event_.Reset();
    seeking_.Reset();
    control_.Reset();
    filterGraph_.Reset();
    config_.Reset();
    renderer_.Reset();
    builder_.Reset();
    clippedTo_ = nullptr;
}

HRESULT PlaybackGraph::BuildGraph() {
    ReleaseGraph();
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  builder_.PutVoid());
    if (FAILED(hr)) {
        ReportStep(L"IID_IGraphBuilder failed");
        return hr;
    }
    // Without a media control the title can still be rendered and sought; only this step
    // lets building go on.
    if (FAILED(builder_.QueryInto(IID_IMediaControl, control_))) ReportStep(L"IID_IMediaControl failed");
    if (FAILED(hr = builder_.QueryInto(IID_IMediaEvent, event_))) {
        ReportStep(L"IID_IMediaEvent failed");
        return hr;
    }
    if (FAILED(hr = builder_.QueryInto(IID_IMediaSeeking, seeking_))) {
        ReportStep(L"IID_IMediaSeeking failed");
        return hr;
    }
    if (FAILED(hr = builder_.QueryInto(IID_IGraphConfig, config_))) {
        ReportStep(L"IID_IGraphConfig failed");
        return hr;
    }
    if (FAILED(hr = builder_.QueryInto(IID_IFilterGraph, filterGraph_))) {
        ReportStep(L"IID_IFilterGraph failed");
        return hr;
    }
    {
        ComPtr<IMediaEventEx> eventEx;
        if (FAILED(hr = builder_.QueryInto(IID_IMediaEventEx, eventEx))) {
            ReportStep(L"IID_IMediaEventEx failed");
            return hr;
        }
        eventEx->SetNotifyWindow(reinterpret_cast<OAHWND>(eventWindow_.Get()), PM_GRAPHEVENT, 0);
    }
    if (FAILED(hr = builder_.QueryInto(IID_IBasicAudio, audio_))) {
        ReportStep(L"IID_IBasicAudio failed");
        return hr;
    }
    audio_->put_Volume(0);
    StartupTrace::MarkStep("graph: built");

    return S_OK;
}

HRESULT PlaybackGraph::AddVideoRenderer() {
    if (!builder_) return E_POINTER;
    HRESULT hr;
    hr = CoCreateInstance(CLSID_VideoMixingRenderer, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                          IID_IBaseFilter, renderer_.PutVoid());
    if (FAILED(hr)) {
        ReportStep(L"CLSID_VideoMixingRenderer failed");
        return hr;
    }
    if (FAILED(hr = builder_->AddFilter(renderer_.Get(), L"Video Mixing Renderer"))) {
        ReportStep(L"AddFilter on VMR failed");
        renderer_.Reset();
        return hr;
    }
    {
        ComPtr<IVMRFilterConfig> filterConfig;
        if (FAILED(hr = renderer_.QueryInto(IID_IVMRFilterConfig, filterConfig))) {
            ReportStep(L"IID_IVMRFilterConfig failed");
            return hr;
        }
        if (FAILED(hr = filterConfig->SetRenderingMode(VMRMode_Windowless))) {
            ReportStep(L"SetRenderingMode failed");
            return hr;
        }
    }
    if (FAILED(hr = renderer_.QueryInto(IID_IVMRWindowlessControl, windowless_))) {
        ReportStep(L"IID_IVMRWindowlessControl failed");
        return hr;
    }
    // Clip to the video window when there is one: some renderers (Wine's) refuse a new
    // clipping window once the file is connected, so FitVideo then has nothing to change.
    HWND clip = videoClip_ ? videoClip_ : clippingWindow_;
    if (FAILED(hr = windowless_->SetVideoClippingWindow(clip))) {
        ReportStep(L"SetVideoClippingWindow failed");
        return hr;
    }
    clippedTo_ = clip;
    if (Refused(hr = windowless_->SetAspectRatioMode(VMR_ARMODE_LETTER_BOX))) {
        ReportStep(L"SetAspectRatioMode failed");
        return hr;
    }
    // The graph holds its own reference to the renderer.
    renderer_.Reset();
    StartupTrace::MarkStep("graph: video renderer added");
    return S_OK;
}

namespace {
// Whether the graph holds a video renderer that rendering put there by itself: the file had a
// picture the title's extension did not promise.
bool HoldsDefaultVideoRenderer(IGraphBuilder* builder) {
    ComPtr<IEnumFilters> filters;
    if (FAILED(builder->EnumFilters(filters.Put()))) return false;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
        ComPtr<IVideoWindow> window;
        if (SUCCEEDED(filter.QueryInto(IID_IVideoWindow, window))) return true;
    }
    return false;
}
}  // namespace

HRESULT PlaybackGraph::OpenTitle(const wchar_t* path) {
    if (!builder_) return E_POINTER;
    // The windowless renderer is the costliest part of a graph under Wine (its first one in a
    // process sets up Direct3D, most of a second on a slow machine): a title whose extension
    // says audio is rendered without it, which is what delays the sound of the title resumed
    // at start. Should such a file still hold a picture, it is built again as a video.
    const wchar_t* slash = wcsrchr(path, L'\\');
    const bool audio = IsMediaExtension(slash ? slash + 1 : path, false);
    HRESULT hr = audio ? S_OK : AddVideoRenderer();
    if (FAILED(hr)) return hr;
    hr = builder_->RenderFile(path, nullptr);
    if (audio && HoldsDefaultVideoRenderer(builder_.Get())) {
        if (FAILED(hr = BuildGraph()) || FAILED(hr = AddVideoRenderer())) return hr;
        hr = builder_->RenderFile(path, nullptr);
    } else if (audio && FAILED(hr)) {
        // A graph left without a renderer never ends once run; the renderer ends it at once,
        // so whatever comes after an unplayable title is started.
        AddVideoRenderer();
    }
    StartupTrace::MarkStep("graph: file rendered");
    if (seeking_) {
        LONGLONG duration = 0;
        if (SUCCEEDED(seeking_->GetDuration(&duration))) duration_ = duration;
        SeekTo(0);
    }
    return hr;
}

void PlaybackGraph::SetAttenuate(int flag) {
    attenuate_ = flag;
    ApplyVolume();
}

void PlaybackGraph::ApplyVolume() {
    if (audio_) audio_->put_Volume(attenuate_ ? kAttenuatedVolume : 0);
}

HRESULT PlaybackGraph::Run() {
    const HRESULT hr = control_ ? control_->Run() : E_POINTER;
    StartupTrace::MarkStep("graph: running");
    return hr;
}

HRESULT PlaybackGraph::Pause() {
    return control_ ? control_->Pause() : E_POINTER;
}

HRESULT PlaybackGraph::Stop() {
    return control_ ? control_->Stop() : E_POINTER;
}

int PlaybackGraph::State() {
    if (!control_) return kGraphStopped;
    OAFilterState state = State_Stopped;
    // A transition still in progress answers with the state it is heading for.
    control_->GetState(10, &state);
    switch (state) {
    case State_Running:
        return kGraphRunning;
    case State_Paused:
        return kGraphPaused;
    default:
        return kGraphStopped;
    }
}

LONGLONG PlaybackGraph::Position() {
    LONGLONG position = 0;
    if (seeking_ && FAILED(seeking_->GetCurrentPosition(&position))) position = 0;
    return position;
}

LONGLONG PlaybackGraph::ReadDuration() {
    LONGLONG duration = 0;
    if (seeking_ && FAILED(seeking_->GetDuration(&duration))) duration = 0;
    return duration;
}

HRESULT PlaybackGraph::SeekTo(LONGLONG target) {
    if (!seeking_) return E_POINTER;
    // A position past the end (a saved position of a file that changed) means the title is
    // over: seek to its end, which ends it at once. Decoders handle a seek beyond the end
    // badly; GStreamer plays the title again from the start.
    const LONGLONG end = ReadDuration();
    if (end > 0 && target > end) target = end;
    if (target < 0) target = 0;
    return seeking_->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

int PlaybackGraph::DetectVideo() {
    if (!windowless_) return 0;
    LONG width = 0, height = 0;
    HRESULT hr = windowless_->GetNativeVideoSize(&width, &height, nullptr, nullptr);
    if (hr == E_NOINTERFACE || width == 0 || height == 0) return 0;
    videoPresent_ = 1;
    return 1;
}

HRESULT PlaybackGraph::FitVideo(HWND target, int widescreen, int lilliput) {
    if (!windowless_) return E_POINTER;
    const HWND clip = ClippingWindowFor(target);
    if (clip != clippedTo_ && FAILED(windowless_->SetVideoClippingWindow(clip))) {
        ReportStep(L"SetVideoClippingWindow failed");
    } else {
        clippedTo_ = clip;
        LONG vw = 0, vh = 0;
        if (FAILED(windowless_->GetNativeVideoSize(&vw, &vh, nullptr, nullptr))) {
            ReportStep(L"GetNativeVideoSize failed");
        } else if (IsWindowVisible(clip)) {
            RECT client = {};
            GetClientRect(clip, &client);
            RECT source, dest;
            FitVideoRects(vw, vh, client.right, client.bottom, widescreen, lilliput, &source, &dest);
            windowless_->SetAspectRatioMode(VMR_ARMODE_NONE);
            if (FAILED(windowless_->SetVideoPosition(&source, &dest))) ReportStep(L"SetVideoPosition failed");
        }
    }
    HRESULT hr = windowless_->SetBorderColor(draw::palette::kBlack.Ref());
    if (Refused(hr)) ReportStep(L"SetBorderColor failed");
    return Refused(hr) ? hr : S_OK;
}

HRESULT PlaybackGraph::VideoPosition(RECT* source, RECT* dest) {
    return windowless_ ? windowless_->GetVideoPosition(source, dest) : E_POINTER;
}

void PlaybackGraph::SetVideoTarget(HWND target) {
    ReleaseVideoTargetDC();
    videoTarget_ = target;
    videoClip_ = ClippingWindowFor(target);
    if (videoClip_) videoTargetDC_ = GetDC(videoClip_);
}

void PlaybackGraph::ReleaseVideoTargetDC() {
    if (videoTargetDC_ && videoClip_) ReleaseDC(videoClip_, videoTargetDC_);
    videoTargetDC_ = nullptr;
}

void PlaybackGraph::RepaintVideo() {
    if (windowless_) windowless_->RepaintVideo(videoClip_, videoTargetDC_);
}

void PlaybackGraph::DisplayModeChanged() {
    if (windowless_) windowless_->DisplayModeChanged();
}

bool EndsTitleEarly(long code) {
    switch (code) {
    case EC_ERRORABORT:            // a filter failed and the graph stopped itself
    case EC_ERRORABORTEX:          // the same, with a description
    case EC_STREAM_ERROR_STOPPED:  // a stream failed and its filter stopped
    case EC_USERABORT:             // the renderer's own window was closed
        return true;
    default:
        return false;
    }
}

LRESULT PlaybackGraph::DrainGraphEvents() {
    if (!event_) return 0;
    long code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    while (event_ && SUCCEEDED(event_->GetEvent(&code, &param1, &param2, 0))) {
        const bool complete = code == EC_COMPLETE;
        if (!complete && !EndsTitleEarly(code)) {
            event_->FreeEventParams(code, param1, param2);
            continue;
        }
        // The end of the title: events still queued go with the graph. A graph stopped by an
        // error would otherwise stay as it is, and nothing would start the next title.
        if (sink_) {
            if (complete)
                sink_->OnTitleEnding();
            else
                sink_->OnTitleFailing(code, param1, param2);
        }
        if (event_) event_->FreeEventParams(code, param1, param2);
        ReleaseGraph();
        if (sink_) sink_->OnTitleEnded();
        break;
    }
    return 0;
}

long PlaybackGraph::Volume() {
    long volume = 1;
    if (audio_ && FAILED(audio_->get_Volume(&volume))) volume = 1;
    return volume;
}
