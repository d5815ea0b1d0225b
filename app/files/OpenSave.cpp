// "Ouvrir" and "Sauver": the page to and from picture files, through the two picture dialogs.
#include "app/Form1.h"
#include "app/QtText.h"
#include "app/files/PictureDialog.h"
#include "base/Messages.h"
#include "model/PictureFile.h"
#include "toolkit/Desktop.h"
#include "toolkit/MessageBoxFlags.h"

#include <utility>
#include <variant>

namespace {

// A dialog lives from its first use to the end of the program, so it remembers its last confirmed name
// and file type.
PictureDialog& dialog(PictureDialog*& slot, PictureDialog::Purpose purpose, Desktop& desktop,
                      QWidget* owner) {
    if (!slot)
        slot = new PictureDialog(purpose, desktop, owner);
    return *slot;
}

} // namespace

void TForm1::comopenClick() {
    PictureDialog& chosen = dialog(openpic, PictureDialog::Purpose::Open, desktop, this);
    if (!chosen.run())
        return;
    // A picture that fails to read is never put on the page: the page keeps its picture, size and state.
    // Opening takes no undo snapshot; the control takes the new picture's size and the window scrolls.
    Picture picture = PictureFile::read(chosen.fileName());
    const auto* metafile = std::get_if<MetafilePicture>(&picture);
    const bool partlyDrawn = metafile && !metafile->complete;
    page.replace(std::move(picture));
    if (partlyDrawn)
        desktop.messageBox(qtText(Messages::metafilePartlyDrawn), qtText(Messages::applicationTitle),
                           MessageBoxFlags::ok | MessageBoxFlags::iconInformation);
}

void TForm1::comsaveClick() {
    PictureDialog& chosen = dialog(savepic, PictureDialog::Purpose::Save, desktop, this);
    if (!chosen.run())
        return;
    PictureFile::write(page.picture(), chosen.fileName());
}

void TForm1::mnuouvrirClick() {
    comopenClick();
}

void TForm1::mnusauverClick() {
    comsaveClick();
}
