#pragma once

#include <QTranslator>

// The French of the few texts of Qt's own dialogs that Qt's installed translations lack: the file list's
// "Folder" ("File Folder" on Windows), "Drive" and "Unknown" in the "Type" column. Installed after Qt's
// translations, so it is asked first; it answers nothing else.
class QtTextsAdded : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};
