#include "app/Layout.h"

#include "app/Maker.h"
#include "base/Messages.h"

namespace {

using K = ControlKind;
namespace M = Messages;

constexpr ControlRow windowRows[] = {
    {"pic", K::Page, 128, 8, 481, 505, nullptr, nullptr, -1, 0, M::namePage, {}},
    {"rectselect", K::Shape, 256, 40, 1, 1, nullptr, nullptr, -1, 0, M::nameSelection, M::describeSelection},
    {"pic2", K::Image, 128, 296, 553, 217, nullptr, nullptr, -1, 0, M::nameScratch, {}},
    {"gommecursor", K::Shape, 288, 40, 10, 10, nullptr, nullptr, -1, 0, M::nameEraserMarker, {}},
    {"Image1", K::Image, 632, 456, 57, 57, nullptr, nullptr, -1, 0, M::nameLogo, Maker::webaddress},
    {"Panel1", K::Panel, 0, 8, 113, 505, nullptr, nullptr, 0, 0, M::namePalette, {}},
    {"comcopy", K::PushButton, 624, 8, 57, 25, "Copier", "Copier dans le presse-papier", 1, 0, {}, {}},
    {"comannul", K::PushButton, 624, 72, 57, 25, "Annuler", nullptr, 2, 0, {}, {}},
    {"comsave", K::PushButton, 624, 104, 57, 25, "Sauver", nullptr, 3, 0, {}, {}},
    {"comopen", K::PushButton, 624, 136, 57, 25, "Ouvrir", nullptr, 4, 0, {}, {}},
    {"comcls", K::PushButton, 624, 168, 57, 25, "Effacer", "Effacer la page", 5, 0, {}, {}},
    {"comquit", K::PushButton, 624, 200, 57, 25, "Quitter", nullptr, 6, 0, {}, {}},
    {"compast", K::PushButton, 624, 40, 57, 25, "Coller", nullptr, 7, 0, {}, {}},
    {"comabout", K::PushButton, 624, 240, 57, 25, "A propos...", nullptr, 8, 0, {}, {}},
};

constexpr ControlRow panelRows[] = {
    {"Label2", K::Label, 24, 8, 59, 16, "Morceaux", "Bouts de mol\u00e9cules...", -1, 0, {}, {}},
    {"mol2", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 2, M::nameAtomH, {}},
    {"mol1", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 1, M::nameAtomC, {}},
    {"mol3", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 3, M::nameAtomO, {}},
    {"mol4", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 4, M::nameAtomN, {}},
    {"mol5", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 5, M::nameSingleHorizontal, {}},
    {"mol6", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 6, M::nameSingleVertical, {}},
    {"mol7", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 7, M::nameSingleFalling, {}},
    {"mol8", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 8, M::nameSingleRising, {}},
    {"mol9", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 9, M::nameDoubleHorizontal, {}},
    {"mol10", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 10, M::nameHexagon, {}},
    {"mol11", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 11, M::nameHexagonPointed, {}},
    {"comgomme", K::ToolButton, 8, 472, 25, 25, nullptr, "Gomme", -1, 0, M::nameEraser, {}},
    {"mol20", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 20, M::nameBenzene, {}},
    {"mol21", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 21, M::nameBenzenePointed, {}},
    {"mol22", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 22, M::namePentagonRight, {}},
    {"mol23", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 23, M::namePentagon, {}},
    {"mol25", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 25, M::nameTripleHorizontal, {}},
    {"mol26", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 26, M::nameTripleVertical, {}},
    {"mol27", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 27, M::nameGroupCH3, {}},
    {"mol28", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 28, M::nameGroupCH2, {}},
    {"mol29", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 29, M::nameGroupCH, {}},
    {"mol30", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 30, M::nameCarbonylLeft, {}},
    {"mol32", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 32, M::nameGroupNH, {}},
    {"mol31", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 31, M::nameGroupOH, {}},
    {"mol33", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 33, M::nameGroupNH2, {}},
    {"mol34", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 34, M::nameCarbonylRight, {}},
    {"mol35", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 35, M::nameDoubleVertical, {}},
    {"SpeedButton1", K::ToolButton, 40, 472, 25, 25, nullptr, "Ajouter du texte", -1, 0, M::nameText, {}},
    {"sup", K::Edit, 72, 472, 33, 27, "Fe", nullptr, 0, 0, M::nameTextBox, {}},
};

// Every control has something for a screen reader to say, and no two say the same.
constexpr bool everyControlNamedOnce() {
    std::string_view names[std::size(windowRows) + std::size(panelRows)];
    std::size_t count = 0;
    for (const auto& rows : {std::span<const ControlRow>(windowRows), std::span<const ControlRow>(panelRows)})
        for (const ControlRow& row : rows) {
            const std::string_view name = spokenName(row);
            if (name.empty())
                return false;
            for (std::size_t i = 0; i < count; ++i)
                if (names[i] == name)
                    return false;
            names[count++] = name;
        }
    return true;
}
static_assert(everyControlNamedOnce(), "each control of the layout needs a name of its own");

} // namespace

std::span<const ControlRow> Layout::window() {
    return windowRows;
}

std::span<const ControlRow> Layout::panel() {
    return panelRows;
}
