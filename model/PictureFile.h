#pragma once

#include "model/Picture.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>

// Page pictures to and from files. Opening chooses the kind by the name's extension (the kinds table);
// saving writes the picture in its own kind, whatever the name, except that a metafile named "*.wmf" is
// written as a placeable Windows metafile.
namespace PictureFile {

// A new picture of the kind that the extension of `path` names, read from the file.
// Throws Failure: "Extension de fichier graphique inconnue (.ext)" (the extension as written, also for a
// name without one), "Impossible d'ouvrir le fichier <path>", or the kind's reader's own message. A "/"
// counts as a folder separator in the extension rule, as "\" does.
Picture read(const QString& path);

// The file that `picture` makes of itself when saved under `fileName`: a bitmap as a complete BMP file
// (nothing for one without pixels), an icon as the bytes it was read from, a metafile in its own kind.
QByteArray bytes(const Picture& picture, const QString& fileName);

// Writes `picture` to `path` in its own kind (see bytes()), as writeFile() does.
void write(const Picture& picture, const QString& path);

// Puts `content` into the file `path`, or creates it, keeping the file the user named (see
// saveFileContent in model/FileSave.h for how, and for the failures).
void writeFile(const QString& path, std::span<const std::uint8_t> content);

} // namespace PictureFile
