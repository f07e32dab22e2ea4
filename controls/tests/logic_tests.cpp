// The touch controls' window-free logic: track arithmetic of the scroll bar and slider, the
// keyboard's key sets, states and layout, the ticker's scrolling, the spectrum's bars; the back
// buffer's handles.
#include <memory>
#include <string>
#include <vector>
#include "controls/Draw.h"
#include "controls/KeyboardModel.h"
#include "controls/ListBox.h"
#include "controls/SpectrumLayout.h"
#include "controls/TickerModel.h"
#include "controls/TrackModel.h"
#include "gtest/gtest.h"

namespace {

// A scroll bar 48 wide, 400 high: track from 48 to 352, thumb 48, travel 256.
track::TrackModel ScrollTrack(int maximum, int page, int position) {
    track::TrackModel m;
    // The second argument is the knob's travel: the 304-pixel track from 48 to 352, less the
    // 48-pixel thumb, leaves 256.
    m.SetGeometry(48, 352 - 48 - 48, 48);
    m.SetMaximum(maximum);
    m.SetPage(page);
    // The maximum is set before the position because a position is limited to the maximum in force
    // when it is set, as the SetPosition(500) check below shows.
    m.SetPosition(position);
    return m;
}

// A press and release at the same inside point, which every tap here expects to end with an end
// notice; it returns the position that results.
int Tap(track::TrackModel& m, int along) {
    m.Press(along);
    track::Event e = m.Release(along, true);
    EXPECT_EQ(e.notify, track::kEndScroll);
    return m.Position();
}

TEST(TrackModel, TapsOnTheTrackPageTowardsThePress) {
    track::TrackModel m = ScrollTrack(20, 9, 0);
    // Trace: at 0 the thumb covers 48..96, so 300 is past it and pages by 9. The knob then sits at
    // 48 + 256 * 9 / 20 = 163, so 340 pages to 18. At 18 the knob is at 278, 349 is past it, and
    // 27 is limited to 20.
    EXPECT_EQ(Tap(m, 300), 9);
    EXPECT_EQ(Tap(m, 340), 18);
    EXPECT_EQ(Tap(m, 349), 20);
    m = ScrollTrack(50, 0, 30);
    // 256 * 30 = 7680, divided by 50 is 153.6, kept as 153, so the knob sits at 201.
    EXPECT_EQ(m.KnobAt(), 48 + 256 * 30 / 50);
    // 60 is above the knob at 201, so the position pages down by a tenth of 50, which is 5: 30 - 5
    // = 25.
    EXPECT_EQ(Tap(m, 60), 25) << "page 0 is a tenth of the maximum";
    m = ScrollTrack(50, 0, 2);
    // At position 2 the knob is at 48 + 256 * 2 / 50 = 58; 49 lies above it, and 2 - 5 = -3 is
    // limited to 0.
    EXPECT_EQ(Tap(m, 49), 0) << "limited at 0";
}

TEST(TrackModel, TapOnTheKnobAndReleaseElsewhere) {
    // Position 10 of 20 puts the knob at 48 + 128 = 176, so knob + 5 lands on the thumb.
    track::TrackModel m = ScrollTrack(20, 9, 10);
    const int knob = m.KnobAt();
    track::Event press = m.Press(knob + 5);
    EXPECT_TRUE(press.capture);
    EXPECT_EQ(press.knobLatch, 1);
    EXPECT_EQ(m.DragState(), track::kDragging);
    EXPECT_EQ(m.Release(knob + 5, true).knobLatch, 0);
    // The second argument of Press picks the slider behaviour, in which the knob latches for a
    // press anywhere on the track.
    EXPECT_EQ(m.Press(340).knobLatch, track::kNoLatch) << "the scroll thumb stays up for a track press";
    EXPECT_EQ(m.Release(350, false).knobLatch, 0);
    EXPECT_EQ(m.Press(340, true).knobLatch, 1) << "the slider's knob goes down for any press";
    m.Release(350, false);
    // A press and release on the knob with no move in between still ends the scroll, and leaves
    // the position where it was.
    press = m.Press(knob + 5);
    track::Event rel = m.Release(knob + 5, true);
    EXPECT_EQ(rel.notify, track::kEndScroll);
    EXPECT_EQ(m.Position(), 10);
    // Pressed below the thumb, released above it: no page step, still an end.
    m.Press(340);
    rel = m.Release(50, true);
    EXPECT_EQ(rel.notify, track::kEndScroll);
    EXPECT_EQ(m.Position(), 10);
    // Released outside the control: no page step.
    m.Press(340);
    m.Release(340, false);
    EXPECT_EQ(m.Position(), 10);
}

TEST(TrackModel, DragFollowsThePointerAndStopsOutside) {
    track::TrackModel m = ScrollTrack(20, 9, 0);
    // The 10-pixel grab offset is kept, so later moves place the knob at the pointer minus 10.
    m.Press(48 + 10);  // grab 10 pixels into the thumb
    struct Step {
        int along;
        bool inside;
        // Moves count only while the left button alone is down; with any other button held, the
        // drag freezes but the knob stays latched.
        bool leftOnly;
        int notify, latch, position;
    } steps[] = {
        {48 + 10 + 128, true, true, track::kThumbTrack, 1, 10},
        {48 + 10 + 1000, true, true, track::kThumbTrack, 1, 20},   // past the end: the maximum
        {48 + 10 - 500, true, true, track::kThumbTrack, 1, 0},     // past the start: 0
        {48 + 10 + 90, false, true, track::kNoNotify, 0, 0},       // outside: unpressed, frozen
        {48 + 10 + 90, true, false, track::kNoNotify, 1, 0},       // another button held too
        {48 + 10 + 90, true, true, track::kThumbTrack, 1, 7},
    };
    // The steps run in order against one model, so each expected position depends on the moves
    // before it.
    for (const Step& st : steps) {
        SCOPED_TRACE(st.along);
        track::Event e = m.Move(st.along, st.inside, st.leftOnly);
        EXPECT_EQ(e.notify, st.notify);
        EXPECT_EQ(e.knobLatch, st.latch);
        // The last step moves the knob 90 of the 256 pixels: 90 * 20 / 256 = 7.03, which is kept
        // as 7.
        EXPECT_EQ(m.Position(), st.position);
    }
    // The release ends the drag at the position the last move left (7), and later moves are
    // ignored until there is a new press.
    EXPECT_EQ(m.Release(48 + 100, true).notify, track::kEndScroll);
    EXPECT_EQ(m.Position(), 7);
    EXPECT_EQ(m.Move(200, true, true).notify, track::kNoNotify) << "no drag after the release";
}

TEST(TrackModel, PositionsAndRangesAreLimited) {
    track::TrackModel m = ScrollTrack(20, 9, 0);
    // True means the knob moved and needs a redraw; 500 is limited to the maximum 20, which puts
    // the knob at the end of its travel, 48 + 256.
    EXPECT_TRUE(m.SetPosition(500));
    EXPECT_EQ(m.Position(), 20);
    EXPECT_EQ(m.KnobAt(), 48 + 256);
    m.SetPosition(-4);
    EXPECT_EQ(m.Position(), 0);
    EXPECT_FALSE(m.SetPosition(0)) << "no redraw when the knob does not move";
    m.SetPosition(15);
    m.SetMaximum(5);
    EXPECT_EQ(m.Position(), 5) << "a lower maximum limits the position";
    // With maximum 0 the knob stays at the track start, and an arrow step still reports an end but
    // cannot move.
    m.SetMaximum(0);
    EXPECT_EQ(m.KnobAt(), 48);
    EXPECT_EQ(m.Step(+1).notify, track::kEndScroll);
    EXPECT_EQ(m.Position(), 0);
    m.SetMaximum(3);
    for (int i = 0; i < 5; ++i) m.Step(+1);
    EXPECT_EQ(m.Position(), 3) << "arrow steps stop at the maximum";
    // Zero-sized track: no division by zero.
    track::TrackModel z;
    // Start, travel and thumb are all 0; the press and the move must not divide by the zero
    // travel, and the position stays 0.
    z.SetGeometry(0, 0, 0);
    z.Press(0);
    z.Move(10, true, true);
    EXPECT_EQ(z.Position(), 0);
}

TEST(TrackModel, SliderKnobAndTenthSteps) {
    // 400 x 40 slider: knob 80 wide, travel 320.
    track::TrackModel m;
    // A track 400 long with an 80-pixel knob leaves 320 of travel.
    m.SetGeometry(0, 400 - 80, 80);
    m.SetMaximum(10000);
    m.SetPosition(5000);
    EXPECT_EQ(m.KnobAt(), 160);
    // The knob covers 160..240, so 300 lies past it; page 0 means a tenth of 10000, giving 5000 +
    // 1000 = 6000. The knob then sits at 192, and 10 lies before it, giving 5000.
    EXPECT_EQ(Tap(m, 300), 6000);
    EXPECT_EQ(Tap(m, 10), 5000);
    m.SetPosition(20000);
    // 20000 is limited to 10000, which puts the knob at the full travel, 320, covering 320..400.
    EXPECT_EQ(m.KnobAt(), 320);
    // A tap on the knob: an end with the position unchanged.
    EXPECT_EQ(Tap(m, 330), 10000);
}

TEST(ListLayout, RowsAndScrollRange) {
    // Rows are whole rows that fit: 299 / 30 keeps 9. A row height of 0 gives 0 rows instead of
    // dividing.
    EXPECT_EQ(listlayout::VisibleRows(300, 30), 10);
    EXPECT_EQ(listlayout::VisibleRows(299, 30), 9);
    EXPECT_EQ(listlayout::VisibleRows(300, 0), 0);
    // The maximum is the item count less the visible rows, and it never goes below 0, even with
    // fewer items than rows.
    EXPECT_EQ(listlayout::ScrollMaximum(12, 10), 2);
    EXPECT_EQ(listlayout::ScrollMaximum(10, 10), 0);
    EXPECT_EQ(listlayout::ScrollMaximum(0, 10), 0);
}

// ---- keyboard -----------------------------------------------------------------------------------

int IndexOf(const wchar_t* caption) {
    // The keys are searched in slot order, skipping empty slots, by their unshifted caption; a
    // caption that is not found fails the test and returns -1.
    for (int i = 0; i < keyboard::kSlots; ++i)
        if (keyboard::Exists(i) && std::wstring(keyboard::KeyAt(i).normal) == caption) return i;
    ADD_FAILURE() << "no key";
    return -1;
}

std::wstring Type(keyboard::KeyboardState& k, const std::vector<const wchar_t*>& keys) {
    std::wstring out;
    for (const wchar_t* key : keys) {
        keyboard::Action a = k.Click(IndexOf(key));
        // Shift, caps and the caret and delete actions add nothing; only character actions are
        // collected.
        if (a.kind == keyboard::ActionKind::kChar) out.push_back(a.ch);
    }
    return out;
}

TEST(Keyboard, ShiftCapsAndCharacterCodes) {
    struct Case {
        std::vector<const wchar_t*> keys;
        std::wstring typed;
        const char* what;
    } cases[] = {
        {{L"shift", L"a", L"b"}, L"Ab", "shift applies to one key"},
        {{L"caps", L"shift", L"a", L"a"}, L"aA", "caps with shift types lower case"},
        {{L"caps", L"q", L"caps", L"q"}, L"Qq", "caps locks until pressed again"},
        {{L"shift", L"shift", L"a"}, L"a", "shift pressed twice is off"},
        {{L"bcksp", L"enter", L"space"}, std::wstring(L"\b\n "), "backspace 8, enter 10 (not 13), space 32"},
        {{L"shift", L"/", L"shift", L"#", L"/"}, L"\\@/", "shifted / and #"},
        {{L"shift", L"1", L"caps", L"9", L"0"}, L"190", "digits are the same in both sets"},
        {{L"shift", L"'", L"shift", L";", L"`"}, L"\":`", "quote, colon, grave"},
        {{L"shift", L"bcksp", L"a"}, std::wstring(L"\ba"), "shift is used up by an editing key"},
    };
    // Each case starts from a new KeyboardState, so no shift or caps latch carries over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keyboard::KeyboardState k;
        EXPECT_EQ(Type(k, c.keys), c.typed);
    }
}

TEST(Keyboard, LatchesAndCaptionRefresh) {
    keyboard::KeyboardState k;
    keyboard::Action a = k.Click(keyboard::kIndexShift);
    EXPECT_TRUE(a.refreshCaptions);
    // ASSERT rather than EXPECT, because the checks that follow read latchKey[0].
    ASSERT_EQ(a.latchCount, 1);
    EXPECT_EQ(a.latchKey[0], keyboard::kIndexShift);
    EXPECT_EQ(a.latchValue[0], 1);
    EXPECT_TRUE(k.ShiftedSet());
    // Captions follow the state: while shift is latched, the a key's shifted caption is asked for
    // and shows A.
    EXPECT_STREQ(keyboard::Caption(IndexOf(L"a"), k.ShiftedSet()), L"A");
    a = k.Click(IndexOf(L"a"));
    EXPECT_EQ(a.ch, L'A');
    ASSERT_EQ(a.latchCount, 1);
    EXPECT_EQ(a.latchKey[0], keyboard::kIndexShift);
    EXPECT_EQ(a.latchValue[0], 0) << "the shift key shows pressed only until a is typed";
    EXPECT_TRUE(a.refreshCaptions);
    EXPECT_FALSE(k.ShiftedSet());
    a = k.Click(IndexOf(L"b"));
    // Typing with no shift pending changes no latch and no caption set, so nothing is redrawn.
    EXPECT_FALSE(a.refreshCaptions) << "no refresh when nothing changed";
    EXPECT_EQ(a.latchCount, 0);

    a = k.Click(keyboard::kIndexCaps);
    EXPECT_EQ(a.latchValue[0], 1);
    a = k.Click(keyboard::kIndexShift);
    // Caps and shift together cancel, so the unshifted captions are used.
    EXPECT_FALSE(k.ShiftedSet()) << "both on: normal captions";
    a = k.Click(keyboard::kIndexCaps);  // caps off, shift used up
    // Turning caps off also clears the pending shift, which gives two latch changes in the order
    // caps, then shift.
    ASSERT_EQ(a.latchCount, 2);
    EXPECT_EQ(a.latchKey[0], keyboard::kIndexCaps);
    EXPECT_EQ(a.latchValue[0], 0);
    EXPECT_EQ(a.latchKey[1], keyboard::kIndexShift);
    EXPECT_EQ(a.latchValue[1], 0);
    EXPECT_EQ(k.Click(keyboard::kIndexCaretLeft).kind, keyboard::ActionKind::kCaretLeft);
    EXPECT_EQ(k.Click(keyboard::kIndexCaretRight).kind, keyboard::ActionKind::kCaretRight);
    EXPECT_EQ(k.Click(IndexOf(L"del")).kind, keyboard::ActionKind::kForwardDelete);
    // kNoKey and an index past the slots both give no action.
    EXPECT_EQ(k.Click(keyboard::kNoKey).kind, keyboard::ActionKind::kNone);
    EXPECT_EQ(k.Click(99).kind, keyboard::ActionKind::kNone);
}

TEST(Keyboard, LayoutAt580x200) {
    keyboard::KeyRect r[keyboard::kSlots];
    keyboard::Layout(580, 200, r);
    // Four rows of 50 share the 200-pixel height; the fourth row, which holds shift, starts at y
    // 150.
    EXPECT_EQ(r[0].height, 50);
    for (int i = 0; i <= 13; ++i) EXPECT_EQ(r[i].width, 37) << i;
    // The last key of each row is stretched or cut so that the row ends exactly at the right edge,
    // 580.
    EXPECT_EQ(r[14].x + r[14].width, 580);
    EXPECT_EQ(r[16].width, 40) << "u";
    EXPECT_EQ(r[15].width, 53) << "caps";
    EXPECT_EQ(r[29].width, 75) << "space";
    EXPECT_EQ(r[43].width, 93) << "shift";
    EXPECT_EQ(r[28].x + r[28].width, 580);
    EXPECT_EQ(r[41].x + r[41].width, 580);
    EXPECT_EQ(r[55].x + r[55].width, 580);
    // Shift, 93 wide, is followed by ten keys of 40, so slot 54 starts at 493, and the 87 pixels
    // left are split between slots 54 and 55.
    EXPECT_EQ(r[54].x, 93 + 10 * 40);
    EXPECT_EQ(r[54].width, (580 - 493) / 2);
    EXPECT_EQ(r[43].y, 150);
    EXPECT_EQ(r[keyboard::kNoKey].width, 0);
    // Keys of a row touch and never overlap.
    for (int i = 1; i < keyboard::kSlots; ++i) {
        // Only neighbouring slots that both exist and share a row are compared, so gaps in the
        // slot numbering and row breaks are skipped.
        if (keyboard::Exists(i) && keyboard::Exists(i - 1) && r[i].y == r[i - 1].y) {
            EXPECT_EQ(r[i].x, r[i - 1].x + r[i - 1].width) << i;
        }
    }
}

// ---- ticker -------------------------------------------------------------------------------------

TEST(Ticker, TextThatFitsNeverMoves) {
    ticker::TickerScroll t;
    // Text 120 wide fits a 300-pixel box, so every step rests and the offset stays 0.
    t.SetText(120.0f, 300);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(t.Step(), ticker::kRestMs);
    EXPECT_EQ(t.Offset(), 0.0f);
}

TEST(Ticker, WideTextRunsToItsEndAndBack) {
    ticker::TickerScroll t;
    // The first step rests and moves the text one pixel left; after that, fast steps carry it
    // about 300 pixels, to where its end meets the box.
    t.SetText(500.0f, 200);  // 300 pixels too wide
    EXPECT_EQ(t.Step(), ticker::kRestMs);
    EXPECT_EQ(t.Offset(), -1.0f);
    int leftSteps = 0;
    while (t.Step() == ticker::kMoveMs) ++leftSteps;
    // The first fast step is already counted by the loop's condition.
    EXPECT_NEAR(leftSteps, 300, 2);
    EXPECT_EQ(t.Direction(), 1);
    EXPECT_LT(t.Offset(), -297.0f);
    int rightSteps = 0;
    while (t.Step() == ticker::kMoveMs) ++rightSteps;
    // The way back takes about half as many steps as the way out.
    EXPECT_NEAR(rightSteps, 150, 2);
    EXPECT_EQ(t.Direction(), 0);
    EXPECT_EQ(t.Offset(), -1.0f) << "put back at 0 and one pixel left";
    EXPECT_EQ(t.Step(), ticker::kMoveMs) << "then it moves left again";

    // A new text restarts at the start, resting.
    t.SetText(500.0f, 200);
    EXPECT_EQ(t.Offset(), 0.0f);
    EXPECT_EQ(t.Step(), ticker::kRestMs);
    // After a resize the text stays put until the next text.
    t.SetBox(250);
    for (int i = 0; i < 20; ++i) t.Step();
    EXPECT_EQ(t.Offset(), 0.0f);
}

// ---- spectrum -----------------------------------------------------------------------------------

TEST(Spectrum, BarLayoutAndFill) {
    spectrum::Bar b[spectrum::kBars];
    // In a 97 x 54 box the seven bars are 8 wide at a 13-pixel pitch from x 5 (the last ends at
    // 91), each spanning y 3 to 52.
    spectrum::LayoutBars(97, 54, b);
    const int xs[] = {5, 18, 31, 44, 57, 70, 83};
    for (int i = 0; i < spectrum::kBars; ++i) {
        EXPECT_EQ(b[i].x, xs[i]);
        EXPECT_EQ(b[i].width, 8);
        EXPECT_EQ(b[i].y, 3);
        EXPECT_EQ(b[i].height, 49);
    }
    // Full-height bars keep no empty rows, nor do any heights from 42 up, nor a height of 0; a
    // 13-row bar keeps 5.
    EXPECT_EQ(spectrum::EmptyRows(49), 0);
    EXPECT_EQ(spectrum::EmptyRows(13), 5);
    for (int h = 42; h < 400; ++h) ASSERT_EQ(spectrum::EmptyRows(h), 0) << h;
    EXPECT_EQ(spectrum::EmptyRows(0), 0);
}

}  // namespace

// A back buffer made and remade on every resize must give back its context and bitmap each
// time: a car runs for days, and the process has a few thousand GDI handles in all.
TEST(BackBuffer, GivesBackItsContextAndBitmapOnEveryWayOut) {
    struct Case {
        const char* name;
        void (*end)(std::unique_ptr<draw::BackBuffer>&);
    };
    const Case cases[] = {
        {"destroyed", [](std::unique_ptr<draw::BackBuffer>& b) { b.reset(); }},
        {"released", [](std::unique_ptr<draw::BackBuffer>& b) { b->Release(); }},
        {"remade at another size", [](std::unique_ptr<draw::BackBuffer>& b) { EXPECT_EQ(b->Reset(50, 20), 1); }},
        {"remade empty", [](std::unique_ptr<draw::BackBuffer>& b) { EXPECT_EQ(b->Reset(0, 20), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<draw::BackBuffer> buffer(new draw::BackBuffer);
        ASSERT_EQ(buffer->Reset(40, 30), 1);
        const HDC dc = buffer->Dc();
        // The bitmap is taken from the context itself, so the check covers the bitmap the buffer
        // actually selected.
        const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
        BITMAP info = {};
        // GetObjectW returns the number of bytes it wrote, so a full BITMAP means the handle is a
        // live bitmap.
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_EQ(info.bmWidth, 40) << "the buffer's own bitmap is the one selected";
        c.end(buffer);
        // GetObjectType gives 0 for a handle that no longer names a GDI object, so both must read
        // 0 once the case has run.
        EXPECT_EQ(GetObjectType(dc), 0u) << "context left behind";
        EXPECT_EQ(GetObjectType(bitmap), 0u) << "bitmap left behind";
    }
}
