#pragma once

#include <string>
#include <string_view>

// Every text the program shows, in one place, UTF-8.
namespace Messages {

// Failures
inline constexpr std::string_view notABitmap = "Ne peut modifier une image que si elle contient un bitmap";
inline constexpr std::string_view invalidBitmap = "Image bitmap incorrecte";
inline constexpr std::string_view invalidIcon = "Image ic\u00f4ne incorrecte";
inline constexpr std::string_view invalidMetafile = "MetaFichier incorrect";
inline constexpr std::string_view streamRead = "Erreur de lecture du flux";
inline constexpr std::string_view streamWrite = "Erreur d'\u00e9criture dans le flux";
inline constexpr std::string_view clipboardFormat = "Format de Presse-papiers non support\u00e9";
inline constexpr std::string_view clipboardOpen = "Ne peut ouvrir le Presse-papiers";
// A metafile opened whose drawing gave up past the work a picture may take: shown in part, saved whole.
inline constexpr std::string_view metafilePartlyDrawn =
    "MetaFichier trop long \u00e0 dessiner : seule une partie en est affich\u00e9e";
inline constexpr std::string_view outOfMemory = "M\u00e9moire insuffisante"; // std::bad_alloc

inline std::string unknownExtension(std::string_view extension) {
    return "Extension de fichier graphique inconnue (." + std::string(extension) + ")";
}
inline std::string cannotOpenFile(std::string_view path) {
    return "Impossible d'ouvrir le fichier " + std::string(path);
}
inline std::string cannotCreateFile(std::string_view path) {
    return "Impossible de cr\u00e9er le fichier " + std::string(path);
}

// Picture dialogs' preview
inline constexpr std::string_view previewNone = "Image :";             // the caption line without a picture
inline constexpr std::string_view previewEmpty = "(vide)";             // the framed area without a picture
inline constexpr std::string_view previewTitle = "Pr\u00e9visualiser"; // the button's hint, the enlarged view
inline std::string previewSize(int width, int height) {
    return " (" + std::to_string(width) + "x" + std::to_string(height) + ")";
}

// Picture dialogs' file list: the types Qt's own translations leave in English
inline constexpr std::string_view fileTypeFolder = "Dossier";
inline constexpr std::string_view fileTypeDrive = "Lecteur";
inline constexpr std::string_view fileTypeUnknown = "Inconnu";

// The converter
inline constexpr std::string_view convertUsage =
    "Usage : picture-convert ENTR\u00c9E SORTIE\n"
    "Lit ENTR\u00c9E comme \u00ab Ouvrir \u00bb et \u00e9crit SORTIE comme "
    "\u00ab Sauver \u00bb, ou en PNG pour un nom en .png.";

// Window and boxes
inline constexpr std::string_view applicationTitle = "Valdrine";
inline constexpr std::string_view quitQuestion = "Voulez-vous vraiment partir?";
inline constexpr std::string_view quitCaption = "Fin d'utilisation";
inline constexpr std::string_view aboutCaption = "Copyright";

// What screen readers say of the controls that show no caption of their own
inline constexpr std::string_view namePage = "Page de dessin";
inline std::string pageDescription(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}
inline constexpr std::string_view nameSelection = "Rectangle de s\u00e9lection";
inline constexpr std::string_view describeSelection = "Glisser pour d\u00e9placer la s\u00e9lection";
inline constexpr std::string_view nameScratch = "Image de travail";
inline constexpr std::string_view nameEraserMarker = "Marqueur de la gomme";
inline constexpr std::string_view nameLogo = "Logo";
inline constexpr std::string_view namePalette = "Palette des morceaux";
inline constexpr std::string_view nameEraser = "Gomme";
inline constexpr std::string_view nameText = "Texte";
inline constexpr std::string_view nameTextBox = "Texte \u00e0 ajouter";
// the window's scroll bars, shown once it is smaller than its controls
inline constexpr std::string_view nameScrollHorizontal = "D\u00e9filement horizontal";
inline constexpr std::string_view nameScrollVertical = "D\u00e9filement vertical";
// the palette pieces, each by the fragment it stamps
inline constexpr std::string_view nameAtomC = "Atome C";
inline constexpr std::string_view nameAtomH = "Atome H";
inline constexpr std::string_view nameAtomO = "Atome O";
inline constexpr std::string_view nameAtomN = "Atome N";
inline constexpr std::string_view nameSingleHorizontal = "Liaison simple horizontale";
inline constexpr std::string_view nameSingleVertical = "Liaison simple verticale";
inline constexpr std::string_view nameSingleFalling = "Liaison simple oblique descendante";
inline constexpr std::string_view nameSingleRising = "Liaison simple oblique montante";
inline constexpr std::string_view nameDoubleHorizontal = "Liaison double horizontale";
inline constexpr std::string_view nameDoubleVertical = "Liaison double verticale";
inline constexpr std::string_view nameTripleHorizontal = "Liaison triple horizontale";
inline constexpr std::string_view nameTripleVertical = "Liaison triple verticale";
inline constexpr std::string_view nameHexagon = "Cycle \u00e0 six atomes";
inline constexpr std::string_view nameHexagonPointed = "Cycle \u00e0 six atomes, pointe en haut";
inline constexpr std::string_view nameBenzene = "Cycle benz\u00e9nique";
inline constexpr std::string_view nameBenzenePointed = "Cycle benz\u00e9nique, pointe en haut";
inline constexpr std::string_view namePentagonRight = "Cycle \u00e0 cinq atomes, pointe \u00e0 droite";
inline constexpr std::string_view namePentagon = "Cycle \u00e0 cinq atomes";
inline constexpr std::string_view nameGroupCH3 = "Groupe CH3";
inline constexpr std::string_view nameGroupCH2 = "Groupe CH2";
inline constexpr std::string_view nameGroupCH = "Groupe CH";
inline constexpr std::string_view nameGroupOH = "Groupe OH";
inline constexpr std::string_view nameGroupNH = "Groupe NH";
inline constexpr std::string_view nameGroupNH2 = "Groupe NH2";
inline constexpr std::string_view nameCarbonylLeft = "Groupe carbonyle C=O, liaisons \u00e0 gauche";
inline constexpr std::string_view nameCarbonylRight = "Groupe carbonyle O=C, liaisons \u00e0 droite";

} // namespace Messages
