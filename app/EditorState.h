#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

// The variables the main window's handlers share. Flags hold 1 for on and -1 for off and are switched
// by negation; FormCreate sets them all to -1.
struct EditorState {
    std::int32_t gommemode = 0;
    std::int32_t textmode = 0;
    std::int32_t selmove = 0;
    std::int32_t dragx = 0, dragy = 0; // press point inside the control being dragged
    std::int32_t selx = 0, sely = 0;   // selection anchor, page pixels
    std::optional<QImage> stampbmp;    // the working bitmap; none when released
    QImage copied;    // the last copy put on the clipboard, shared with it; its memory serves the next copy
    QString startdir; // the current directory when the main window was created
};
