#include "app/files/FileDetailsDelegate.h"
#include "app/files/PictureDialog.h"
#include "model/FileFixtures.h"
#include "support/Eventually.h"
#include "support/ScriptedDesktop.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

// The detailed file list of the picture dialogs, as the user reads it: in French, each column as wide
// as its texts.
namespace {

using namespace FileFixtures;

struct QtTextCase {
    const char* context;
    const char* source;
    const char* disambiguation;
    const char* french;
};

TEST(FileList, QtsTextsThatItsTranslationsLackAreFrench) {
    const QtTextCase cases[] = {
        {"QAbstractFileIconProvider", "Folder", "All other platforms", "Dossier"},
        {"QAbstractFileIconProvider", "Drive", nullptr, "Lecteur"},
        {"QAbstractFileIconProvider", "Unknown", nullptr, "Inconnu"},
        {"QFileSystemModel", "Date Modified", nullptr, "Derni\u00e8re modification"}, // Qt's own
        {"QFileDialog", "Look in:", nullptr, "Voir dans :"},
    };
    for (const QtTextCase& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, c.disambiguation),
                  QString::fromUtf8(c.french))
            << c.source;
}

class DetailedList : public testing::Test {
protected:
    void SetUp() override {
        writeContent(folder.filePath(QStringLiteral("grande.bmp")), QByteArray(60000, 'x'));
        writeContent(folder.filePath(QStringLiteral("vide.bmp")), {});
        QDir(folder.path()).mkdir(QStringLiteral("dossier"));
        const QDateTime changed(QDate(2024, 3, 5), QTime(14, 7));
        for (const char* name : {"grande.bmp", "vide.bmp"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                        file.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        dialog.setDirectory(folder.path());
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(list);
        model = qobject_cast<QFileSystemModel*>(list->model());
        ASSERT_TRUE(model);
        ASSERT_TRUE(eventually([&] { return model->rowCount(list->rootIndex()) == 3; }));
        QApplication::processEvents();
    }

    // The texts of a row, column by column, as the list shows them.
    QStringList row(const char* name) const {
        const QModelIndex first = model->index(folder.filePath(QString::fromLatin1(name)));
        QStringList texts;
        for (int column = 0; column < model->columnCount(first.parent()); ++column)
            texts << FileDetailsDelegate::textOf(first.siblingAtColumn(column));
        return texts;
    }

    QTemporaryDir folder;
    ScriptedDesktop desktop;
    PictureDialog dialog{PictureDialog::Purpose::Open, desktop, nullptr};
    QTreeView* list = nullptr;
    QFileSystemModel* model = nullptr;
};

TEST_F(DetailedList, SpeaksFrench) {
    EXPECT_EQ(row("grande.bmp"),
              (QStringList{"grande.bmp", "58,59 Kio", "image Windows BMP", "05/03/2024 14:07"}));
    EXPECT_EQ(row("vide.bmp"),
              (QStringList{"vide.bmp", "0 octets", "image Windows BMP", "05/03/2024 14:07"}));
    EXPECT_EQ(row("dossier").mid(0, 3), (QStringList{"dossier", "", "Dossier"}));
    // The list draws with the texts above.
    EXPECT_TRUE(dynamic_cast<FileDetailsDelegate*>(list->itemDelegate()));
}

TEST_F(DetailedList, EachColumnIsAsWideAsItsTexts) {
    const QHeaderView* columns = list->header();
    const auto checkWidths = [&](const char* when) {
        for (int column = 0; column < columns->count(); ++column)
            for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
                const QModelIndex index = model->index(r, column, list->rootIndex());
                EXPECT_GE(columns->sectionSize(column), list->sizeHintForIndex(index).width())
                    << when << ": " << FileDetailsDelegate::textOf(index).toStdString();
            }
    };
    checkWidths("at first");
    dialog.resize(dialog.width() + 300, dialog.height());
    QApplication::processEvents();
    checkWidths("widened");
}

} // namespace
