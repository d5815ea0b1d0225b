/*
 * Gives a failure text its closing period and shows it in a stop box.
 */
#include "app/FailureBox.h"

#include "app/Form1.h"
#include "app/QtText.h"
#include "base/Messages.h"
#include "toolkit/Desktop.h"
#include "toolkit/MessageBoxFlags.h"

QString failureBoxText(const QString& failure) {
    // A letter sorts after the period and gains one; "." and "!" do not.
    if (!failure.isEmpty() && failure.back() > u'.')
        return failure + u'.';
    return failure;
}

void TForm1::showFailure(const std::string& failure) {
    desktop.messageBox(failureBoxText(QString::fromStdString(failure)), qtText(Messages::applicationTitle),
                       MessageBoxFlags::ok | MessageBoxFlags::iconStop);
}
