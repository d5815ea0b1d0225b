#pragma once

#include "app/Form1.h"

#include <QAccessible>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

// The main window's layout as data: one row per control, in creation order, which is also the stacking
// order among the controls that are not windows of their own. The window is built from these rows.
enum class ControlKind { Page, Shape, Image, Panel, Label, PushButton, ToolButton, Edit, Thumbnail };

// The TForm1 member a row fills, one alternative per kind in the order of ControlKind: a thumbnail's
// is the map of thumbnails by fragment number.
using ControlMember =
    std::variant<PageControl * TForm1::*, ShapeControl * TForm1::*, ImageControl * TForm1::*,
                 QFrame * TForm1::*, QLabel * TForm1::*, QPushButton * TForm1::*, QToolButton * TForm1::*,
                 QLineEdit * TForm1::*, std::map<int, ImageControl*> TForm1::*>;

// What sets a control apart from the others of its kind.
struct ControlSettings {
    std::optional<Qt::CursorShape> cursor = {}; // the pointer over it, where not its parent's
    bool hidden = false;
    bool seeThrough = false;       // an image control that takes its picture's size and shows no white
    bool dotted = false;           // a shape's outline of one-pixel dots, else a solid black line
    std::optional<QRgb> fill = {}; // a shape's inside, else clear
    const char* font = nullptr;    // a face of its own at a size in pixels
    int fontPixels = 0;
    std::optional<QRgb> ink = {}; // the colour of its text
    const char* glyph = nullptr;  // a tool button's picture (a resource) and its size
    QSize glyphSize = {};
    void (TForm1::*click)() = nullptr;          // the handler of a click on a push or tool button
    std::optional<QAccessible::Role> role = {}; // what a screen reader calls it, where Qt has no fitting role
};

// Every row names its member, name and kind; the other fields it leaves out keep these defaults.
struct ControlRow {
    ControlMember member;
    const char* name;
    ControlKind kind;
    QRect geometry = {};           // a thumbnail's comes from its fragment
    const char* caption = nullptr; // or an edit box's text
    const char* hint = nullptr;
    // What a screen reader says of it: a control with a caption is named by its caption; each other
    // has a name of its own, and some a description.
    std::string_view accessibleName = {};
    std::string_view accessibleDescription = {};
    int tabOrder = -1; // among its siblings; -1: takes no focus
    int tag = 0;       // a thumbnail's fragment number
    ControlSettings settings = {};
    std::span<const ControlRow> children = {}; // a panel's controls
};

// The name a screen reader says for a row's control.
constexpr std::string_view spokenName(const ControlRow& row) {
    return row.accessibleName.empty() && row.caption ? std::string_view(row.caption) : row.accessibleName;
}

// An item of the page's context menu; each runs the handler of the button with the same caption.
struct MenuRow {
    QAction* TForm1::*member;
    const char* name;
    const char* caption;
    void (TForm1::*click)();
};

namespace Layout {

// The client area that every control fits without scroll bars, and the frame's outer size.
inline constexpr int clientWidth = 696;
inline constexpr int clientHeight = 520;
inline constexpr int outerWidth = 704;
inline constexpr int outerHeight = 547;

// Controls lying directly on the main window, the palette panel's among them.
std::span<const ControlRow> window();

// Controls inside the palette panel Panel1: its row's children.
std::span<const ControlRow> panel();

// The context menu's items, in their order.
std::span<const MenuRow> menu();

} // namespace Layout
