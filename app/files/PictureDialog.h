#pragma once

#include <QFileDialog>
#include <QStringList>

class Desktop;
class PicturePreview;

// The open-picture and save-picture dialogs: Qt's own file dialog (never the platform's, which takes no
// pane) with the preview pane to the right of its controls. The file types are the kinds table's, shown
// exactly as it words them and filtering by their patterns. A name typed without an extension, or ending
// in a dot, gets ".bmp"; no overwrite question; a typed name of a missing file is accepted. The dialog
// remembers the full name and the file type last confirmed; a cancelled use changes neither.
class PictureDialog : public QFileDialog {
public:
    enum class Purpose { Open, Save };

    // One entry of the file type list: the text shown and the patterns it filters by.
    struct FileType {
        QString shown;
        QStringList patterns;
    };

    PictureDialog(Purpose purpose, Desktop& desktop, QWidget* owner);

    // Runs the dialog modally through the desktop, proposing the remembered name and file type, with an
    // empty preview, emptied again on confirmation; once hidden, the dialog gives back its window of the
    // system's (made again at the next run). On confirmation stores the full name and the file type,
    // makes the chosen file's folder the process's current directory, as the platform's dialog does, and
    // returns true.
    bool run();

    // The extension given to a name typed without one: saving, always; opening, unless a file has
    // the name as typed.
    static QString defaultExtension() { return QStringLiteral("bmp"); }

    // The full name confirmed last; empty before the first confirmation.
    QString fileName() const { return m_fileName; }
    // The file type confirmed last, counted from 0 ("Tout"), the one proposed at first use.
    int fileType() const { return m_fileType; }

    PicturePreview* preview() const { return m_preview; }

    // The file type list built from the kinds table: "Tout (*.bmp;*.ico;*.emf;*.wmf)" first, then one
    // entry per kind, last registered first.
    static QList<FileType> fileTypes();

    // Where a dialog of outer size `frame` stands on a monitor of work area `monitor`: centred across it,
    // with a third of the free height above and two thirds below; never above or left of it.
    static QPoint placement(QSize frame, const QRect& monitor);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Desktop& m_desktop;
    PicturePreview* m_preview = nullptr;
    QList<FileType> m_types;
    QString m_fileName;
    int m_fileType = 0;

    void selectFileType(int index);
    void filterBy(int index);
    void fileTypeChosen(int index);
    void place();
};
