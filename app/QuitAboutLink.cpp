#include "app/Form1.h"
#include "app/Maker.h"
#include "app/QtText.h"
#include "base/Messages.h"
#include "toolkit/Desktop.h"
#include "toolkit/MessageBoxFlags.h"

namespace {

// The address buffer holds 255 characters and its terminating zero.
constexpr qsizetype addressCapacity = 255;

} // namespace

void TForm1::comquitClick() {
    const int answer = desktop.messageBox(qtText(Messages::quitQuestion), qtText(Messages::quitCaption),
                                          MessageBoxFlags::okCancel | MessageBoxFlags::iconQuestion);
    if (answer == MessageBoxFlags::answerOk)
        close();
}

void TForm1::mnuquitClick() {
    comquitClick();
}

void TForm1::comaboutClick() {
    desktop.messageBox(QString::fromUtf8(Maker::abouttext), qtText(Messages::aboutCaption),
                       MessageBoxFlags::ok | MessageBoxFlags::iconInformation);
}

void TForm1::robclick() {
    openlink(QString::fromUtf8(Maker::webaddress));
}

bool TForm1::openlink(const QString& address) {
    // Only A to Z are lowered for the test; the address keeps its own letters.
    QString lowered = address;
    for (QChar& c : lowered)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    const QString full =
        lowered.contains(QStringLiteral("http://")) ? address : QStringLiteral("http://") + address;
    // An address that does not fit is refused rather than cut.
    if (full.toUtf8().size() > addressCapacity)
        return false;
    return desktop.openUrl(full);
}
