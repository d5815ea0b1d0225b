#include "app/Application.h"

#include "app/QtText.h"
#include "base/Messages.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void setUpApplication(QApplication& application) {
    application.setApplicationName(QStringLiteral("valdrine"));
    application.setApplicationDisplayName(qtText(Messages::applicationTitle));
    application.setApplicationVersion(QStringLiteral("1.0.0.0"));
    // Lets the desktop match the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.valdrine.Valdrine"));

    // Every text the user sees is French, Qt's own buttons and dialogs included, whatever the locale.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    // Metric-alike installed faces for the fonts of the layout.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Times"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
}
