#pragma once

#include "toolkit/QtDesktop.h"

#include <QDialog>
#include <cstdio>
#include <cstdlib>

// The program's own desktop, its clipboard included, except that a box or a dialog ends the run: in a
// benchmark nothing may fail, and a modal box would wait for ever on a platform without a user.
class BenchDesktop : public QtDesktop {
public:
    int messageBox(const QString& text, const QString& caption, unsigned) override {
        std::fprintf(stderr, "unexpected message box \"%s\": %s\n", qPrintable(caption), qPrintable(text));
        std::_Exit(EXIT_FAILURE);
    }
    bool execDialog(QDialog& dialog) override {
        std::fprintf(stderr, "unexpected dialog \"%s\"\n", qPrintable(dialog.windowTitle()));
        std::_Exit(EXIT_FAILURE);
    }
    bool openUrl(const QString&) override { return false; }
};
