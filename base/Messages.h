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

} // namespace Messages
