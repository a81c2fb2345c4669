/*
 * Turns the fixed-point layout table into pixel rectangles and a window placement, and corrects
 * window sizes during a drag or a maximise. LayoutControls walks the table from the header record,
 * whose id holds the flags and whose rectangle is the requested window, through the control
 * records up to an id of 0. It converts each length with Span. The sizing functions share one
 * SizingRecord: OnSizing and MaxInfo fill in the proposal, ClampSize holds it between the minimum
 * and the maximum, and SquareSize squares the picture part and clamps again.
 */
#include "model/layout.h"

#include <algorithm>

namespace kelvo {

namespace {

constexpr LayoutEntry Record(int id, int x, int y, int width, int height) {
    return {id, LayoutPixels(x), LayoutPixels(y), LayoutPixels(width), LayoutPixels(height)};
}

// Pixel and sixteenth parts of a fixed-point length.
constexpr int PixelsOf(std::int32_t word) { return (word >> 16) & 0x7FFF; }
constexpr int SixteenthsOf(std::int32_t word) { return word & 0xFFFF; }

// The span [start, start + length) in pixels; sixteenths are rounded to the
// nearest pixel.
void Span(std::int32_t start, std::int32_t length, int unit, int& low, int& high) {
    // Sixteenths are scaled by the unit and rounded half up with +8 and then >>4. For example,
    // unit 7 and a start of 2 px + 8/16 give 2 + (56 + 8) >> 4 = 6.
    const long long startSixteenths = SixteenthsOf(start);
    const long long endSixteenths = startSixteenths + SixteenthsOf(length);
    low = PixelsOf(start) + static_cast<int>((unit * startSixteenths + 8) >> 4);
    high = PixelsOf(start) + PixelsOf(length) + static_cast<int>((unit * endSixteenths + 8) >> 4);
}

}  // namespace

// The header's zero-size rectangle makes LayoutControls size the window from the controls; the
// empty last record ends the walk.
const LayoutTable g_layout = {
    LayoutEntry{LAYOUT_START_FLAGS},
    Record(ID_PICTURE_FRAME, 44, 2, 212, 212),
    Record(ID_CLOCK, 10, 2, 22, 20),
    Record(ID_NUMBER, 2, 26, 40, 24),
    Record(ID_NEXT_DRAWING, 2, 54, 40, 36),
    Record(ID_GO, 2, 94, 40, 36),
    Record(ID_STOP, 2, 134, 40, 36),
    Record(ID_RESET, 2, 174, 40, 36),
    LayoutEntry{},
};

void SetPictureFrameSize(LayoutTable& table, int frameWidth, int frameHeight) {
    table[kPictureFrameRecord].width = LayoutPixels(frameWidth);
    table[kPictureFrameRecord].height = LayoutPixels(frameHeight);
}

LayoutPlan LayoutControls(LayoutTable& table, LayoutUnit unit, int captionHeight,
                          const LayoutRect& current) {
    LayoutPlan plan;
    LayoutRect bounds{10000000, 10000000, -10000000, -10000000};
    LayoutRect windowRect;
    for (std::size_t i = 0; i < table.size(); ++i) {
        LayoutEntry& entry = table[i];
        if (i > 0 && entry.id == 0) break;
        LayoutRect rect;
        Span(entry.x, entry.width, unit.width, rect.left, rect.right);
        Span(entry.y, entry.height, unit.height, rect.top, rect.bottom);
        if (i == 0) {
            windowRect = rect;
            continue;
        }
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
        plan.controls.push_back({entry.id, rect});
        if (entry.save != 0) {
            entry.left = rect.left;
            entry.top = rect.top;
            entry.right = rect.right;
            entry.bottom = rect.bottom;
        }
    }

    // The margin at the left and top is repeated at the right and bottom, plus 6.
    int width = windowRect.Width();
    int height = windowRect.Height();
    // With a 212-pixel frame at 44,2, the bounds run from 2,2 to 256,214. The window is then 256 +
    // 2 + 6 = 264 wide and 214 + 2 + 6 = 222 high.
    if (width == 0) width = bounds.right + bounds.left + 6;
    if (height == 0) height = bounds.bottom + bounds.top + 6;

    const std::int32_t flags = table[0].id;
    // A header of 0 or below, such as LAYOUT_CONTROLS_ONLY, places the controls but leaves
    // moveWindow false.
    if (flags <= 0) return plan;
    int left = windowRect.left;
    int top = windowRect.top;
    if ((flags & LAYOUT_ADD_CAPTION) != 0) height += captionHeight;
    if ((flags & LAYOUT_KEEP_POSITION) != 0) {
        left = current.left;
        top = current.top;
    }
    // Keep-size runs after the caption height is added, so it replaces that height too. Without
    // keep-position, the window goes to the header's left and top.
    if ((flags & LAYOUT_KEEP_SIZE) != 0) {
        width = current.Width();
        height = current.Height();
    }
    plan.moveWindow = true;
    plan.window = {left, top, left + width, top + height};
    return plan;
}

void ClampSize(SizingRecord& record, const SizingHooks& hooks) {
    record.proposedW = std::max(record.proposedW, record.minW);
    record.proposedH = std::max(record.proposedH, record.minH);
    // A maximum of 0 counts as unknown. Any positive proposal exceeds it, so onExceed runs, but
    // nothing is lowered. The last step lets the minimum win over a smaller maximum.
    if (record.proposedW > record.maxW || record.proposedH > record.maxH) {
        if (hooks.onExceed) hooks.onExceed(record);
        if (record.maxW != 0) {
            record.proposedW = std::min(record.proposedW, record.maxW);
            record.proposedH = std::min(record.proposedH, record.maxH);
        }
        record.proposedW = std::max(record.proposedW, record.minW);
        record.proposedH = std::max(record.proposedH, record.minH);
    }
}

void SquareSize(SizingRecord& record, const SizingHooks& hooks) {
    // The extras are the window parts outside the picture; they come off before onAspect sets the
    // limits and go back on afterwards.
    record.proposedW -= record.extraW;
    record.proposedH -= record.extraH;
    if (hooks.onAspect) hooks.onAspect(record);
    // Only one side takes its limit: a width above limitW takes limitW; otherwise the height takes
    // limitH.
    if (record.proposedW > record.limitW) {
        record.proposedW = record.limitW;
    } else {
        record.proposedH = record.limitH;
    }
    record.proposedW += record.extraW;
    record.proposedH += record.extraH;
    ClampSize(record, hooks);
}

SizingEdge EdgeOfChange(const LayoutRect& before, const LayoutRect& after) {
    const bool leftSide = before.left != after.left && before.right == after.right;
    const bool topSide = before.top != after.top && before.bottom == after.bottom;
    // A move combined with a resize, or no change at all, falls through to BottomRight.
    if (leftSide) return topSide ? SizingEdge::TopLeft : SizingEdge::BottomLeft;
    return topSide ? SizingEdge::TopRight : SizingEdge::BottomRight;
}

void OnSizing(SizingEdge edge, LayoutRect& rectangle, SizingRecord& record,
              const SizingHooks& hooks) {
    record.proposedW = rectangle.Width();
    record.proposedH = rectangle.Height();
    ClampSize(record, hooks);
    if (hooks.onAspect) SquareSize(record, hooks);
    switch (edge) {
        case SizingEdge::Right:
        case SizingEdge::Bottom:
        case SizingEdge::BottomRight:
            // The dragged edges move and the opposite ones stay fixed. For example, a right drag
            // to 364 x 222 squares back to 264 wide, so the right edge returns to left + 264.
            rectangle.right = rectangle.left + record.proposedW;
            rectangle.bottom = rectangle.top + record.proposedH;
            break;
        case SizingEdge::TopLeft:
            rectangle.left = rectangle.right - record.proposedW;
            rectangle.top = rectangle.bottom - record.proposedH;
            break;
        case SizingEdge::Left:
        case SizingEdge::BottomLeft:
            rectangle.left = rectangle.right - record.proposedW;
            rectangle.bottom = rectangle.top + record.proposedH;
            break;
        case SizingEdge::Top:
        case SizingEdge::TopRight:
            rectangle.right = rectangle.left + record.proposedW;
            rectangle.top = rectangle.bottom - record.proposedH;
            break;
    }
}

MaximisedPlacement MaxInfo(const LayoutRect& workArea, int currentLeft, int currentTop,
                           SizingRecord& record, const SizingHooks& hooks) {
    record.proposedW = workArea.Width();
    record.proposedH = workArea.Height();
    // The largest window is used as is when it fits. Otherwise the proposal sized to the work area
    // is squared, for example 800 x 600 giving 642 x 600.
    if (record.maxW <= workArea.Width() && record.maxH <= workArea.Height()) {
        record.proposedW = record.maxW;
        record.proposedH = record.maxH;
    } else if (hooks.onAspect) {
        SquareSize(record, hooks);
    }
    MaximisedPlacement placement;
    placement.width = record.proposedW;
    placement.height = record.proposedH;
    // For example, width 642 on an 800-wide area with currentLeft 300 gives min(158, 300) = 158.
    placement.left = std::max(0, std::min(workArea.right - record.proposedW, currentLeft));
    placement.top = std::max(0, std::min(workArea.bottom - record.proposedH, currentTop));
    return placement;
}

MaximisedPlacement MaxInfoInFrame(const LayoutRect& workArea, const FrameMargins& frame,
                                  int currentLeft, int currentTop, const SizingRecord& record,
                                  const SizingHooks& hooks) {
    const int frameWidth = frame.left + frame.right;
    const int frameHeight = frame.top + frame.bottom;
    SizingRecord framed = record;
    framed.extraW += frameWidth;
    framed.extraH += frameHeight;
    framed.minW += frameWidth;
    framed.minH += frameHeight;
    // An unknown maximum of 0 stays 0 instead of growing by the frame.
    if (framed.maxW != 0) {
        framed.maxW += frameWidth;
        framed.maxH += frameHeight;
    }
    const MaximisedPlacement outer =
        MaxInfo(workArea, currentLeft - frame.left, currentTop - frame.top, framed, hooks);
    // MaxInfo sized and placed the outer frame, so the margins come back off to give the client
    // area.
    return {outer.left + frame.left, outer.top + frame.top, outer.width - frameWidth,
            outer.height - frameHeight};
}

}  // namespace kelvo
