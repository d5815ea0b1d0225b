#pragma once

#include "model/CopyMode.h"

#include <QColor>
#include <QString>

// Pen, brush, font and copy mode of the page's bitmap. A new page bitmap starts with these defaults; no
// tool sets an element back after changing it.
struct DrawingState {
    QColor penColor = Qt::black;
    QColor brushColor = Qt::white;
    QString fontName = QStringLiteral("MS Sans Serif");
    int fontPointSize = 8;
    CopyMode copyMode = CopyMode::SourceCopy;
};
