#include "app/Layout.h"

namespace {

using K = ControlKind;

constexpr ControlRow windowRows[] = {
    {"pic", K::Page, 128, 8, 481, 505, nullptr, nullptr, -1, 0},
    {"rectselect", K::Shape, 256, 40, 1, 1, nullptr, nullptr, -1, 0},
    {"pic2", K::Image, 128, 296, 553, 217, nullptr, nullptr, -1, 0},
    {"gommecursor", K::Shape, 288, 40, 10, 10, nullptr, nullptr, -1, 0},
    {"Image1", K::Image, 632, 456, 57, 57, nullptr, nullptr, -1, 0},
    {"Panel1", K::Panel, 0, 8, 113, 505, nullptr, nullptr, 0, 0},
    {"comcopy", K::PushButton, 624, 8, 57, 25, "Copier", "Copier dans le presse-papier", 1, 0},
    {"comannul", K::PushButton, 624, 72, 57, 25, "Annuler", nullptr, 2, 0},
    {"comsave", K::PushButton, 624, 104, 57, 25, "Sauver", nullptr, 3, 0},
    {"comopen", K::PushButton, 624, 136, 57, 25, "Ouvrir", nullptr, 4, 0},
    {"comcls", K::PushButton, 624, 168, 57, 25, "Effacer", "Effacer la page", 5, 0},
    {"comquit", K::PushButton, 624, 200, 57, 25, "Quitter", nullptr, 6, 0},
    {"compast", K::PushButton, 624, 40, 57, 25, "Coller", nullptr, 7, 0},
    {"comabout", K::PushButton, 624, 240, 57, 25, "A propos...", nullptr, 8, 0},
};

constexpr ControlRow panelRows[] = {
    {"Label2", K::Label, 24, 8, 59, 16, "Morceaux", "Bouts de mol\u00e9cules...", -1, 0},
    {"mol2", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 2},
    {"mol1", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 1},
    {"mol3", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 3},
    {"mol4", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 4},
    {"mol5", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 5},
    {"mol6", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 6},
    {"mol7", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 7},
    {"mol8", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 8},
    {"mol9", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 9},
    {"mol10", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 10},
    {"mol11", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 11},
    {"comgomme", K::ToolButton, 8, 472, 25, 25, nullptr, "Gomme", -1, 0},
    {"mol20", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 20},
    {"mol21", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 21},
    {"mol22", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 22},
    {"mol23", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 23},
    {"mol25", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 25},
    {"mol26", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 26},
    {"mol27", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 27},
    {"mol28", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 28},
    {"mol29", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 29},
    {"mol30", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 30},
    {"mol32", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 32},
    {"mol31", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 31},
    {"mol33", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 33},
    {"mol34", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 34},
    {"mol35", K::Thumbnail, 0, 0, 0, 0, nullptr, nullptr, -1, 35},
    {"SpeedButton1", K::ToolButton, 40, 472, 25, 25, nullptr, "Ajouter du texte", -1, 0},
    {"sup", K::Edit, 72, 472, 33, 27, "Fe", nullptr, 0, 0},
};

} // namespace

std::span<const ControlRow> Layout::window() {
    return windowRows;
}

std::span<const ControlRow> Layout::panel() {
    return panelRows;
}
