#include "app/files/PictureDialog.h"

#include "app/files/PicturePreview.h"
#include "model/FileFixtures.h"
#include "support/Eventually.h"
#include "support/ScriptedDesktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace FileFixtures;

struct TypeRow {
    const char* shown;
    QStringList patterns;
};

const TypeRow fileTypeRows[] = {
    {"Tout (*.bmp;*.ico;*.emf;*.wmf)", {"*.bmp", "*.ico", "*.emf", "*.wmf"}},
    {"Bitmaps (*.bmp)", {"*.bmp"}},
    {"Ic\u00f4nes (*.ico)", {"*.ico"}},
    {"M\u00e9taFichiers \u00e9volu\u00e9s (*.emf)", {"*.emf"}},
    {"M\u00e9taFichiers (*.wmf)", {"*.wmf"}},
};

TEST(PictureDialog, TheFileTypesAreTheKindsTablesCharacterForCharacter) {
    const QList<PictureDialog::FileType> types = PictureDialog::fileTypes();
    ASSERT_EQ(types.size(), qsizetype(std::size(fileTypeRows)));
    ScriptedDesktop desktop;
    for (auto purpose : {PictureDialog::Purpose::Open, PictureDialog::Purpose::Save}) {
        PictureDialog dialog(purpose, desktop, nullptr);
        QStringList shown;
        for (std::size_t i = 0; i < std::size(fileTypeRows); ++i) {
            EXPECT_EQ(types[qsizetype(i)].shown, QString::fromUtf8(fileTypeRows[i].shown));
            EXPECT_EQ(types[qsizetype(i)].patterns, fileTypeRows[i].patterns) << fileTypeRows[i].shown;
            shown << QString::fromUtf8(fileTypeRows[i].shown);
        }
        EXPECT_EQ(dialog.nameFilters(), shown);
        EXPECT_EQ(dialog.selectedNameFilter(), shown.first());
        auto* list = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_TRUE(list);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->itemText(i), shown[i]); // what the user reads
    }
}

TEST(PictureDialog, SettingsOfBothDialogs) {
    ScriptedDesktop desktop;
    PictureDialog open(PictureDialog::Purpose::Open, desktop, nullptr);
    PictureDialog save(PictureDialog::Purpose::Save, desktop, nullptr);
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    for (PictureDialog* dialog : {&open, &save}) {
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        EXPECT_TRUE(dialog->isSizeGripEnabled());
        EXPECT_EQ(dialog->fileName(), QString());
        EXPECT_EQ(dialog->fileType(), 0);
        EXPECT_TRUE(dialog->isAncestorOf(dialog->preview()));
    }
}

// The names that the dialog's file list offers in `folder`.
QStringList offered(PictureDialog& dialog, const QString& folder) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    const QModelIndex parent = model->index(folder);
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    names.sort();
    return names;
}

struct FilterCase {
    int type;
    QStringList offered;
};

TEST(PictureDialog, TheListOffersTheFilesOfTheTypeChosen) {
    QTemporaryDir folder;
    for (const char* name :
         {"photo.BMP", "a.bmp", "b.ico", "c.emf", "d.wmf", "notes.txt", "e.bmp.txt", "sans"})
        writeContent(folder.filePath(QString::fromLatin1(name)), "x");
    QDir(folder.path()).mkdir(QStringLiteral("sous-dossier"));
    const FilterCase cases[] = {
        {0, {"a.bmp", "b.ico", "c.emf", "d.wmf", "photo.BMP", "sous-dossier"}},
        {1, {"a.bmp", "photo.BMP", "sous-dossier"}},
        {2, {"b.ico", "sous-dossier"}},
        {3, {"c.emf", "sous-dossier"}},
        {4, {"d.wmf", "sous-dossier"}},
    };
    ScriptedDesktop desktop;
    PictureDialog dialog(PictureDialog::Purpose::Open, desktop, nullptr);
    dialog.setDirectory(folder.path());
    dialog.show();
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    for (const FilterCase& c : cases) {
        // As the user chooses it in the list.
        list->setCurrentIndex(c.type);
        emit list->activated(c.type);
        EXPECT_TRUE(eventually([&] { return offered(dialog, folder.path()) == c.offered; }))
            << c.type << ": " << offered(dialog, folder.path()).join(u' ').toStdString();
    }
}

TEST(PictureDialog, SavingKeepsATypedNameWithTheExtensionOfTheTypeChosen) {
    ScriptedDesktop desktop;
    PictureDialog dialog(PictureDialog::Purpose::Save, desktop, nullptr);
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const std::pair<int, const char*> steps[] = {
        {2, "dessin.ico"}, {0, "dessin.bmp"}, {4, "dessin.wmf"}, {0, "dessin.bmp"}};
    edit->setText(QStringLiteral("dessin.emf"));
    for (const auto& [type, name] : steps) {
        list->setCurrentIndex(type);
        emit list->activated(type);
        EXPECT_EQ(edit->text(), QString::fromLatin1(name)) << type;
    }
}

struct TypedCase {
    PictureDialog::Purpose purpose;
    const char* typed; // in a folder holding the files "sans-point" and "point."
    const char* chosen;
};

TEST(PictureDialog, ANameTypedWithoutExtensionOrEndingInADotGetsDotBmp) {
    using Purpose = PictureDialog::Purpose;
    const TypedCase cases[] = {
        {Purpose::Save, "dessin", "dessin.bmp"},     {Purpose::Save, "sans-point", "sans-point.bmp"},
        {Purpose::Save, "dessin.wmf", "dessin.wmf"}, {Purpose::Save, "pointfinal.", "pointfinal.bmp"},
        {Purpose::Save, "point.", "point.bmp"},      {Purpose::Save, "deux..", "deux..bmp"},
        {Purpose::Open, "dessin", "dessin.bmp"},     {Purpose::Open, "pointfinal.", "pointfinal.bmp"},
        {Purpose::Open, "sans-point", "sans-point"}, // the file of that very name
#ifdef _WIN32
        {Purpose::Open, "point.", "point"}, // Windows drops a name's final dot: the same file
#else
        {Purpose::Open, "point.", "point."},
#endif
        {Purpose::Open, "notes.txt", "notes.txt"},
    };
    QTemporaryDir folder;
    writeContent(folder.filePath(QStringLiteral("sans-point")), "x");
    writeContent(folder.filePath(QStringLiteral("point.")), "x");
    for (const TypedCase& c : cases) {
        ScriptedDesktop desktop;
        PictureDialog dialog(c.purpose, desktop, nullptr);
        dialog.setDirectory(folder.path());
        desktop.dialogAnswer = [&](QDialog&) {
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QString::fromLatin1(c.typed));
            return true;
        };
        ASSERT_TRUE(dialog.run()) << c.typed;
        EXPECT_EQ(dialog.fileName(), folder.filePath(QString::fromLatin1(c.chosen))) << c.typed;
    }
}

TEST(PictureDialog, RemembersTheLastConfirmedNameAndTypeAndNotACancelledOne) {
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("premier.bmp"));
    const QString second = folder.filePath(QStringLiteral("second.ico"));
    ScriptedDesktop desktop;
    PictureDialog dialog(PictureDialog::Purpose::Open, desktop, nullptr);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));

    // What each use proposes, and what the user does with it.
    struct Use {
        QString proposedType;
        QString proposedName; // as the name box shows it
        QString choose;       // empty: the user cancels after typing another name and type
        int type;
        bool confirmed;
    };
    const Use uses[] = {
        {"Tout (*.bmp;*.ico;*.emf;*.wmf)", "", first, 1, true},
        {"Bitmaps (*.bmp)", "premier.bmp", "", 3, false},
        {"Bitmaps (*.bmp)", "premier.bmp", second, 2, true},
        {"Ic\u00f4nes (*.ico)", "second.ico", "", 0, false},
        {"Ic\u00f4nes (*.ico)", "second.ico", "", 0, false},
    };
    const QStringList types = dialog.nameFilters();
    QString expectedName;
    int expectedType = 0;
    for (std::size_t i = 0; i < std::size(uses); ++i) {
        const Use& use = uses[i];
        desktop.dialogAnswer = [&](QDialog&) {
            EXPECT_EQ(dialog.selectedNameFilter(), use.proposedType) << "use " << i;
            EXPECT_EQ(edit->text(), use.proposedName) << "use " << i;
            if (!use.proposedName.isEmpty()) {
                EXPECT_EQ(dialog.directory().absolutePath(), folder.path()) << "use " << i;
            }
            dialog.selectNameFilter(types[use.type]);
            if (use.confirmed)
                dialog.selectFile(use.choose);
            else
                edit->setText(QStringLiteral("tape-puis-annule.wmf"));
            return use.confirmed;
        };
        EXPECT_EQ(dialog.run(), use.confirmed) << "use " << i;
        if (use.confirmed) {
            expectedName = use.choose;
            expectedType = use.type;
        }
        EXPECT_EQ(dialog.fileName(), expectedName) << "use " << i;
        EXPECT_EQ(dialog.fileType(), expectedType) << "use " << i;
    }
}

TEST(PictureDialog, LeavesNothingInTheSettingsThatQtProgramsShare) {
    // Qt's own dialog keeps its history, last folder and view there when it is destroyed.
    const QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/QtProject.conf");
    const bool existed = QFile::exists(shared);
    const QByteArray before = contentOf(shared);
    QTemporaryDir folder;
    for (auto purpose : {PictureDialog::Purpose::Open, PictureDialog::Purpose::Save}) {
        ScriptedDesktop desktop;
        PictureDialog dialog(purpose, desktop, nullptr);
        dialog.setDirectory(folder.path());
        desktop.dialogAnswer = [&](QDialog&) {
            dialog.show();
            dialog.setViewMode(QFileDialog::List);
            dialog.selectFile(folder.filePath(QStringLiteral("dessin.bmp")));
            dialog.hide();
            return true;
        };
        EXPECT_TRUE(dialog.run());
    }
    EXPECT_EQ(QFile::exists(shared), existed);
    EXPECT_EQ(QString::fromUtf8(contentOf(shared)), QString::fromUtf8(before));
}

TEST(PictureDialog, AConfirmedFileMakesItsFolderTheCurrentDirectory) {
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    ScriptedDesktop desktop;
    PictureDialog dialog(PictureDialog::Purpose::Open, desktop, nullptr);
    desktop.dialogAnswer = [&](QDialog&) { return false; };
    EXPECT_FALSE(dialog.run());
    EXPECT_EQ(QDir::currentPath(), before);
    desktop.dialogAnswer = [&](QDialog&) {
        dialog.selectFile(folder.filePath(QStringLiteral("x.bmp")));
        return true;
    };
    EXPECT_TRUE(dialog.run());
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
    QDir::setCurrent(before);
}

TEST(PictureDialog, QtsOwnDialogAcceptsATypedMissingNameWithoutQuestion) {
    QTemporaryDir folder;
    writeContent(folder.filePath(QStringLiteral("existe.bmp")), "ancien");
    for (auto purpose : {PictureDialog::Purpose::Open, PictureDialog::Purpose::Save}) {
        for (const char* typed : {"absent.bmp", "existe.bmp"}) {
            ScriptedDesktop desktop;
            PictureDialog dialog(purpose, desktop, nullptr);
            dialog.setDirectory(folder.path());
            desktop.dialogAnswer = [&](QDialog&) {
                dialog.show();
                dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(QString::fromLatin1(typed));
                static_cast<QDialog&>(dialog)
                    .accept(); // as the confirm button does; an overwrite question would be a child box
                const bool accepted = dialog.result() == QDialog::Accepted;
                EXPECT_TRUE(dialog.findChildren<QDialog*>().isEmpty()) << typed;
                dialog.hide();
                return accepted;
            };
            EXPECT_TRUE(dialog.run()) << typed;
            EXPECT_EQ(dialog.fileName(), folder.filePath(QString::fromLatin1(typed)));
        }
    }
}

struct PlacementCase {
    QSize frame;
    QRect monitor;
    QPoint expected;
};

TEST(PictureDialog, StandsCentredAcrossWithAThirdOfTheFreeHeightAbove) {
    const PlacementCase cases[] = {
        {{600, 400}, {0, 0, 1024, 768}, {212, 122}}, {{600, 400}, {1024, 0, 1280, 1000}, {1364, 200}},
        {{500, 300}, {0, 30, 800, 570}, {150, 120}}, {{1000, 800}, {0, 0, 800, 600}, {0, 0}},
        {{1000, 500}, {0, 20, 800, 600}, {0, 53}},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(PictureDialog::placement(c.frame, c.monitor), c.expected)
            << c.frame.width() << "x" << c.frame.height();

    ScriptedDesktop desktop;
    QWidget owner;
    owner.show();
    PictureDialog dialog(PictureDialog::Purpose::Open, desktop, &owner);
    desktop.dialogAnswer = [&](QDialog&) {
        dialog.resize(dialog.minimumSizeHint()); // smaller than the test screen, so it is not clamped
        dialog.show();
        QApplication::processEvents();
        const QRect monitor = owner.screen()->availableGeometry();
        EXPECT_GT(monitor.width(), dialog.frameGeometry().width());
        EXPECT_GT(monitor.height(), dialog.frameGeometry().height());
        EXPECT_EQ(
            dialog.frameGeometry().topLeft(),
            PictureDialog::placement(dialog.frameGeometry().size(), owner.screen()->availableGeometry()));
        dialog.hide();
        return false;
    };
    dialog.run();
}

TEST(PictureDialog, ConfirmingWhileTheNamesCompletionListShowsClosesTheList) {
    ScriptedDesktop desktop;
    PictureDialog dialog(PictureDialog::Purpose::Open, desktop, nullptr);
    dialog.show();
    QLineEdit* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(edit && edit->completer());
    QAbstractItemView* list = edit->completer()->popup();
    list->show();
    ASSERT_TRUE(list->isVisible());
    dialog.done(QDialog::Accepted);
    EXPECT_FALSE(list->isVisible());
}

TEST(PictureDialog, ACompletionThatComesAfterConfirmingShowsNoList) {
    // A name typed in a folder that the dialog has not read yet finds no completion at first; Qt completes
    // it again once the folder is read, which may be after the dialog is confirmed: under load, the list
    // stood on the screen after the dialog.
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("dessins"));
    writeContent(folder.filePath(QStringLiteral("dessins/saved.bmp")), "x");
    ScriptedDesktop desktop;
    PictureDialog dialog(PictureDialog::Purpose::Save, desktop, nullptr);
    dialog.show();
    QLineEdit* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(edit && edit->completer() && model);
    bool read = false;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [&](const QString& path) {
        read = read || QFileInfo(path) == QFileInfo(folder.filePath(QStringLiteral("dessins")));
    });
    edit->setFocus();
    const QString typed = folder.filePath(QStringLiteral("dessins/sav"));
    for (const QChar ch : typed) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
    ASSERT_EQ(edit->text(), typed);
    dialog.done(QDialog::Accepted);
    ASSERT_TRUE(eventually([&] { return read; }));
    QApplication::processEvents();
    EXPECT_FALSE(edit->completer()->popup()->isVisible());
}

} // namespace
