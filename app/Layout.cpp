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
    settings.role = QAccessible::Button;
    return {.member = &F::mol,
            .name = name,
            .kind = K::Thumbnail,
            .accessibleName = spoken,
            .tag = fragment,
            .settings = settings};
}

// One row per control, in creation order.
constexpr ControlRow panelRows[] = {
    {.member = &F::Label2,
     .name = "Label2",
     .kind = K::Label,
     .geometry = {24, 8, 59, 16},
     .caption = "Morceaux",
     .hint = "Bouts de mol\u00e9cules...",
     .settings = {.font = "MS Sans Serif", .fontPixels = 13, .ink = qRgb(0, 0, 128)}},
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
    {.member = &F::comgomme,
     .name = "comgomme",
     .kind = K::ToolButton,
     .geometry = {8, 472, 25, 25},
     .hint = "Gomme",
     .accessibleName = M::nameEraser,
     .settings = {.glyph = ":/glyphs/GOMME.bmp", .glyphSize = {22, 20}, .click = &F::comgommeClick}},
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
    {.member = &F::SpeedButton1,
     .name = "SpeedButton1",
     .kind = K::ToolButton,
     .geometry = {40, 472, 25, 25},
     .hint = "Ajouter du texte",
     .accessibleName = M::nameText,
     .settings = {.glyph = ":/glyphs/FE.bmp", .glyphSize = {22, 17}, .click = &F::SpeedButton1Click}},
    {.member = &F::sup,
     .name = "sup",
     .kind = K::Edit,
     .geometry = {72, 472, 33, 27},
     .caption = "Fe",
     .accessibleName = M::nameTextBox,
     .tabOrder = 0,
     .settings = {.font = "Times New Roman", .fontPixels = 16}},
};

constexpr ControlRow windowRows[] = {
    {.member = &F::pic,
     .name = "pic",
     .kind = K::Page,
     .geometry = {128, 8, 481, 505},
     .accessibleName = M::namePage,
     .settings = {.role = QAccessible::Canvas}},
    {.member = &F::rectselect,
     .name = "rectselect",
     .kind = K::Shape,
     .geometry = {256, 40, 1, 1},
     .accessibleName = M::nameSelection,
     .accessibleDescription = M::describeSelection,
     .settings = {.dotted = true, .role = QAccessible::Graphic}},
    {.member = &F::pic2,
     .name = "pic2",
     .kind = K::Image,
     .geometry = {128, 296, 553, 217},
     .accessibleName = M::nameScratch,
     .settings = {.hidden = true, .role = QAccessible::Graphic}},
    {.member = &F::gommecursor,
     .name = "gommecursor",
     .kind = K::Shape,
     .geometry = {288, 40, 10, 10},
     .accessibleName = M::nameEraserMarker,
     .settings = {.fill = qRgb(255, 255, 0), .role = QAccessible::Graphic}},
    // A click on the logo opens the web page: a button to a screen reader.
    {.member = &F::Image1,
     .name = "Image1",
     .kind = K::Image,
     .geometry = {632, 456, 57, 57},
     .accessibleName = M::nameLogo,
     .accessibleDescription = Maker::webaddress,
     .settings = {.cursor = Qt::PointingHandCursor, .seeThrough = true, .role = QAccessible::Button}},
    {.member = &F::Panel1,
     .name = "Panel1",
     .kind = K::Panel,
     .geometry = {0, 8, 113, 505},
     .accessibleName = M::namePalette,
     .tabOrder = 0,
     .children = panelRows},
    {.member = &F::comcopy,
     .name = "comcopy",
     .kind = K::PushButton,
     .geometry = {624, 8, 57, 25},
     .caption = "Copier",
     .hint = "Copier dans le presse-papier",
     .tabOrder = 1,
     .settings = {.click = &F::comcopyClick}},
    {.member = &F::comannul,
     .name = "comannul",
     .kind = K::PushButton,
     .geometry = {624, 72, 57, 25},
     .caption = "Annuler",
     .tabOrder = 2,
     .settings = {.click = &F::comannulClick}},
    {.member = &F::comsave,
     .name = "comsave",
     .kind = K::PushButton,
     .geometry = {624, 104, 57, 25},
     .caption = "Sauver",
     .tabOrder = 3,
     .settings = {.click = &F::comsaveClick}},
    {.member = &F::comopen,
     .name = "comopen",
     .kind = K::PushButton,
     .geometry = {624, 136, 57, 25},
     .caption = "Ouvrir",
     .tabOrder = 4,
     .settings = {.click = &F::comopenClick}},
    {.member = &F::comcls,
     .name = "comcls",
     .kind = K::PushButton,
     .geometry = {624, 168, 57, 25},
     .caption = "Effacer",
     .hint = "Effacer la page",
     .tabOrder = 5,
     .settings = {.click = &F::comclsClick}},
    {.member = &F::comquit,
     .name = "comquit",
     .kind = K::PushButton,
     .geometry = {624, 200, 57, 25},
     .caption = "Quitter",
     .tabOrder = 6,
     .settings = {.click = &F::comquitClick}},
    {.member = &F::compast,
     .name = "compast",
     .kind = K::PushButton,
     .geometry = {624, 40, 57, 25},
     .caption = "Coller",
     .tabOrder = 7,
     .settings = {.click = &F::compastClick}},
    {.member = &F::comabout,
     .name = "comabout",
     .kind = K::PushButton,
     .geometry = {624, 240, 57, 25},
     .caption = "A propos...",
     .tabOrder = 8,
     .settings = {.click = &F::comaboutClick}},
};

// clang-format off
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
