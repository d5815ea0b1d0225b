#pragma once

#include <span>
#include <string_view>

// The main window's layout as data: one row per control, in creation order, which is also the stacking
// order among the controls that are not windows of their own.
enum class ControlKind { Page, Shape, Image, Panel, Label, PushButton, ToolButton, Edit, Thumbnail };

struct ControlRow {
    const char* name;
    ControlKind kind;
    int left, top, width, height; // a thumbnail's come from its fragment
    const char* caption;          // or an edit box's text
    const char* hint;
    int tabOrder; // -1: takes no focus
    int tag;      // a thumbnail's fragment number
    // What a screen reader says of it: a control with a caption is named by its caption; each other
    // has a name of its own, and some a description.
    std::string_view accessibleName;
    std::string_view accessibleDescription;
};

// The name a screen reader says for a row's control.
constexpr std::string_view spokenName(const ControlRow& row) {
    return row.accessibleName.empty() && row.caption ? std::string_view(row.caption) : row.accessibleName;
}

namespace Layout {

// The client area that every control fits without scroll bars, and the frame's outer size.
inline constexpr int clientWidth = 696;
inline constexpr int clientHeight = 520;
inline constexpr int outerWidth = 704;
inline constexpr int outerHeight = 547;

// Controls lying directly on the main window.
std::span<const ControlRow> window();

// Controls inside the palette panel Panel1.
std::span<const ControlRow> panel();

} // namespace Layout
