#pragma once

#include "app/files/PictureDialog.h"
#include "support/FormDriver.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringList>

// What the reliability tests share: answering the picture dialogs, the failure boxes shown, and files.
namespace SaveSupport {

// Answers the next picture dialogs with `file`, as a user who types its full name and confirms. The
// name is selected, which clears the selection left by the dialog's last use, and typed too, since Qt's
// selectFile() makes a path in a missing folder relative to the dialog's folder.
inline void answer(FormDriver& driver, const QString& file) {
    driver.desktop.dialogAnswer = [file](QDialog& shown) {
        auto& dialog = dynamic_cast<PictureDialog&>(shown);
        dialog.selectFile(file);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return false;
        edit->setText(file);
        return true;
    };
}

// The texts of the boxes shown so far, which are then forgotten.
inline QStringList takeBoxes(FormDriver& driver) {
    QStringList texts;
    for (const ScriptedDesktop::Box& box : driver.desktop.boxes)
        texts << box.text;
    driver.desktop.boxes.clear();
    return texts;
}

// A path as the system's calls take it.
inline QByteArray name(const QString& path) {
    return QFile::encodeName(path);
}

inline QByteArray contentOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

inline bool writeContent(const QString& file, const QByteArray& content) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size() && f.flush();
}

// Every entry of a folder, hidden ones too: a temporary file left behind shows here.
inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// An old file's bytes: recognisable, and not a picture the program would write.
inline QByteArray oldBytes() {
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.append(char(i * 7 + i / 256));
    return bytes;
}

} // namespace SaveSupport
#include <ostream>
// GoogleTest prints texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
