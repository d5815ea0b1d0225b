/*
 * Holds the main window's controls and context menu as constant tables, and hands them out as
 * spans. The window's table refers to the panel's table through the row of Panel1, so walking
 * window() with its children reaches the controls of both. TForm1 creates its controls, tab order
 * and click bindings from these rows, and its menu from the menu table. Two checks run while
 * compiling: one for the spoken names, one for the match between a row's kind and its member.
 */
#include "app/Layout.h"

#include "app/Maker.h"
#include "base/Messages.h"

namespace {

using K = ControlKind;
using F = TForm1;
namespace M = Messages;

// A palette piece: its place, size and picture come from its fragment; a screen reader calls it a button
// and names it by the fragment it stamps.
constexpr ControlRow thumbnail(const char* name, int fragment, std::string_view spoken,
                               ControlSettings settings = {}) {
    // The settings are a copy, so the role is added to whatever the caller passed: mol2 keeps its
    // drag cursor and still becomes a button to a screen reader.
    settings.role = QAccessible::Button;
    // The fragment number goes into the tag, which is both the number looked up in Fragments and
    // the key in mol. The -1 keeps thumbnails out of the tab order.
    return {&F::mol, name, K::Thumbnail, {}, nullptr, nullptr, spoken, {}, -1, fragment, settings, {}};
}

// One row per control, columns as in ControlRow, the settings on a line of their own where they are long.
// clang-format off
constexpr ControlRow panelRows[] = {
    {&F::Label2, "Label2", K::Label, {24, 8, 59, 16}, "Morceaux", "Bouts de mol\u00e9cules...",
        {}, {}, -1, 0, {.font = "MS Sans Serif", .fontPixels = 13, .ink = qRgb(0, 0, 128)}, {}},
    thumbnail("mol2", 2, M::nameAtomH, {.cursor = Qt::DragMoveCursor}),
    thumbnail("mol1", 1, M::nameAtomC),
    thumbnail("mol3", 3, M::nameAtomO),
    thumbnail("mol4", 4, M::nameAtomN),
    thumbnail("mol5", 5, M::nameSingleHorizontal),
    thumbnail("mol6", 6, M::nameSingleVertical),
    thumbnail("mol7", 7, M::nameSingleFalling),
    thumbnail("mol8", 8, M::nameSingleRising),
    thumbnail("mol9", 9, M::nameDoubleHorizontal),
    thumbnail("mol10", 10, M::nameHexagon),
    thumbnail("mol11", 11, M::nameHexagonPointed),
    {&F::comgomme, "comgomme", K::ToolButton, {8, 472, 25, 25}, nullptr, "Gomme", M::nameEraser, {}, -1, 0,
        {.glyph = ":/glyphs/GOMME.bmp", .glyphSize = {22, 20}, .click = &F::comgommeClick}, {}},
    thumbnail("mol20", 20, M::nameBenzene),
    thumbnail("mol21", 21, M::nameBenzenePointed),
    thumbnail("mol22", 22, M::namePentagonRight),
    thumbnail("mol23", 23, M::namePentagon),
    thumbnail("mol25", 25, M::nameTripleHorizontal),
    thumbnail("mol26", 26, M::nameTripleVertical),
    thumbnail("mol27", 27, M::nameGroupCH3),
    thumbnail("mol28", 28, M::nameGroupCH2),
    thumbnail("mol29", 29, M::nameGroupCH),
    thumbnail("mol30", 30, M::nameCarbonylLeft),
    thumbnail("mol32", 32, M::nameGroupNH),
    thumbnail("mol31", 31, M::nameGroupOH),
    thumbnail("mol33", 33, M::nameGroupNH2),
    thumbnail("mol34", 34, M::nameCarbonylRight),
    thumbnail("mol35", 35, M::nameDoubleVertical),
    {&F::SpeedButton1, "SpeedButton1", K::ToolButton, {40, 472, 25, 25}, nullptr, "Ajouter du texte",
        M::nameText, {}, -1, 0,
        {.glyph = ":/glyphs/FE.bmp", .glyphSize = {22, 17}, .click = &F::SpeedButton1Click}, {}},
    {&F::sup, "sup", K::Edit, {72, 472, 33, 27}, "Fe", nullptr, M::nameTextBox, {}, 0, 0,
        {.font = "Times New Roman", .fontPixels = 16}, {}},
};

// Order counts here: pic comes first so that the shapes after it lie above the page, and panelRows
// has to be defined earlier because Panel1 refers to it. Tab follows the order numbers and not the
// places on screen: compast stands second in the column of buttons, at top 40, but has order 7,
// after comquit. Tab orders inside the panel are a separate count, so sup may have 0 just as
// Panel1 does.
constexpr ControlRow windowRows[] = {
    {&F::pic, "pic", K::Page, {128, 8, 481, 505}, nullptr, nullptr, M::namePage, {}, -1, 0,
        {.role = QAccessible::Canvas}, {}},
    {&F::rectselect, "rectselect", K::Shape, {256, 40, 1, 1}, nullptr, nullptr,
        M::nameSelection, M::describeSelection, -1, 0, {.dotted = true, .role = QAccessible::Graphic}, {}},
    {&F::pic2, "pic2", K::Image, {128, 296, 553, 217}, nullptr, nullptr, M::nameScratch, {}, -1, 0,
        {.hidden = true, .role = QAccessible::Graphic}, {}},
    {&F::gommecursor, "gommecursor", K::Shape, {288, 40, 10, 10}, nullptr, nullptr, M::nameEraserMarker, {},
        -1, 0, {.fill = qRgb(255, 255, 0), .role = QAccessible::Graphic}, {}},
    // A click on the logo opens the web page: a button to a screen reader.
    {&F::Image1, "Image1", K::Image, {632, 456, 57, 57}, nullptr, nullptr, M::nameLogo, Maker::webaddress,
        -1, 0, {.cursor = Qt::PointingHandCursor, .seeThrough = true, .role = QAccessible::Button}, {}},
    {&F::Panel1, "Panel1", K::Panel, {0, 8, 113, 505}, nullptr, nullptr, M::namePalette, {}, 0, 0,
        {}, panelRows},
    {&F::comcopy, "comcopy", K::PushButton, {624, 8, 57, 25}, "Copier", "Copier dans le presse-papier",
        {}, {}, 1, 0, {.click = &F::comcopyClick}, {}},
    {&F::comannul, "comannul", K::PushButton, {624, 72, 57, 25}, "Annuler", nullptr, {}, {}, 2, 0,
        {.click = &F::comannulClick}, {}},
    {&F::comsave, "comsave", K::PushButton, {624, 104, 57, 25}, "Sauver", nullptr, {}, {}, 3, 0,
        {.click = &F::comsaveClick}, {}},
    {&F::comopen, "comopen", K::PushButton, {624, 136, 57, 25}, "Ouvrir", nullptr, {}, {}, 4, 0,
        {.click = &F::comopenClick}, {}},
    {&F::comcls, "comcls", K::PushButton, {624, 168, 57, 25}, "Effacer", "Effacer la page", {}, {}, 5, 0,
        {.click = &F::comclsClick}, {}},
    {&F::comquit, "comquit", K::PushButton, {624, 200, 57, 25}, "Quitter", nullptr, {}, {}, 6, 0,
        {.click = &F::comquitClick}, {}},
    {&F::compast, "compast", K::PushButton, {624, 40, 57, 25}, "Coller", nullptr, {}, {}, 7, 0,
        {.click = &F::compastClick}, {}},
    {&F::comabout, "comabout", K::PushButton, {624, 240, 57, 25}, "A propos...", nullptr, {}, {}, 8, 0,
        {.click = &F::comaboutClick}, {}},
};

// The rows' order is the order of the items in the menu. A handler here takes no arguments, like
// those of the buttons, but is a method of its own.
constexpr MenuRow menuRows[] = {
    {&F::mnucopier,  "mnucopier",  "Copier",  &F::mnucopierClick},
    {&F::mnucoller,  "mnucoller",  "Coller",  &F::mnucollerClick},
    {&F::mnuannuler, "mnuannuler", "Annuler", &F::mnuannulerClick},
    {&F::mnusauver,  "mnusauver",  "Sauver",  &F::mnusauverClick},
    {&F::mnuouvrir,  "mnuouvrir",  "Ouvrir",  &F::mnuouvrirClick},
    {&F::mnucls,     "mnucls",     "Effacer", &F::mnuclsClick},
    {&F::mnuquit,    "mnuquit",    "Quitter", &F::mnuquitClick},
};
// clang-format on

// Every control has something for a screen reader to say, and no two say the same.
constexpr bool everyControlNamedOnce() {
    // Room for the rows of both tables, 14 + 30 = 44 names. The walk does not follow children, so
    // a further panel with its own table must be added both to this size and to the list in the
    // loop below.
    std::string_view names[std::size(windowRows) + std::size(panelRows)];
    std::size_t count = 0;
    for (const auto& rows : {std::span<const ControlRow>(windowRows), std::span<const ControlRow>(panelRows)})
        for (const ControlRow& row : rows) {
            // The name is compared as it will be spoken: comcopy counts as its caption "Copier",
            // while comgomme, which has no caption, counts as its accessible name. A new control
            // may therefore clash with a button's caption.
            const std::string_view name = spokenName(row);
            // A row with neither an accessible name nor a caption fails the check.
            if (name.empty())
                return false;
            // Compares with the names gathered so far; as this runs in the compiler, the quadratic
            // search costs the program nothing.
            for (std::size_t i = 0; i < count; ++i)
                if (names[i] == name)
                    return false;
            names[count++] = name;
        }
    return true;
}
// A missing or repeated name stops the build here, before a screen reader user could meet it.
static_assert(everyControlNamedOnce(), "each control of the layout needs a name of its own");

// Each row fills a member of its own kind.
constexpr bool membersMatchKinds(std::span<const ControlRow> rows) {
    // The variant's index must equal the kind's number: a Thumbnail is 8, and the map of
    // thumbnails is alternative 8. A new kind therefore has to take the same place in ControlKind
    // and in ControlMember. TForm1 relies on this when it takes the member out of the variant by
    // type.
    for (const ControlRow& row : rows)
        if (row.member.index() != std::size_t(row.kind) || !membersMatchKinds(row.children))
            return false;
    return true;
}
// Checking windowRows is enough, because the check descends into children and so covers panelRows
// through Panel1.
static_assert(membersMatchKinds(windowRows), "a layout row fills a member of another kind");

} // namespace

// The spans given out here view constant arrays that last as long as the program, so callers may
// keep them and the pointers in their rows.
std::span<const ControlRow> Layout::window() {
    return windowRows;
}

// These are the same rows that Panel1 carries as children; code that walks window() with its
// children has already met them.
std::span<const ControlRow> Layout::panel() {
    return panelRows;
}

// TForm1 goes through this twice, to create the actions and then to bind them, and pairs the two
// through the member each row names.
std::span<const MenuRow> Layout::menu() {
    return menuRows;
}
