#include "app/Application.h"

#include "app/QtTextsAdded.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

void keepLightColours() {
    const QPalette desktop = QApplication::palette();
    if (desktop.color(QPalette::Window).lightness() >= desktop.color(QPalette::WindowText).lightness())
        return;
    if (QStyle* qtOwn = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(qtOwn); // the application takes it
        QApplication::setPalette(qtOwn->standardPalette());
    }
}

void setUpApplication(QApplication& application) {
    // No display name: Qt would append it to the caption of every window, each of which shows exactly its
    // own ("Fin d'utilisation", "Copyright", "Prévisualiser").
    application.setApplicationName(QStringLiteral("valdrine"));
    application.setApplicationVersion(QStringLiteral("1.0.0.0"));
    // Lets the desktop match the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.valdrine.Valdrine"));

    // Every text the user sees is French, Qt's own buttons and dialogs included, whatever the locale.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    QApplication::installTranslator(new QtTextsAdded(&application));

    // Qt's file dialog keeps its history, last folder and view in a settings file shared by all Qt
    // programs. The program keeps no settings and writes nothing but the pictures saved: Qt's settings
    // files are looked for under a path that is no folder, so none is read or written. (Windows keeps
    // them in the registry, which no path reaches: the Windows build's Qt has a dialog without them.)
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
        QSettings::setPath(QSettings::NativeFormat, scope, QStringLiteral("/dev/null"));

    keepLightColours();

    // Installed faces for the fonts of the layout where the system lacks them. The window's face, a small
    // bitmap sans serif, leaves its captions a little air in their buttons ("A propos..." 50 pixels of its
    // 57-pixel button); Liberation Sans, which shares its look, runs two pixels wider and fills them edge
    // to edge (52). Carlito's widths over the captions are as near the face's, a little narrower, and keep
    // the air (48). Windows has the face's TrueType twin. "Times" is a name that Windows gives Times New
    // Roman, which Qt does not look up there, so the substitutions say it.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Carlito"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Times"),
                               {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                                QStringLiteral("DejaVu Serif")});
}
