#include "app/files/FileDetailsDelegate.h"

#include <QFileSystemModel>
#include <QLocale>

namespace {

// The columns of Qt's file model.
constexpr int sizeColumn = 1;
constexpr int dateColumn = 3;

} // namespace

QString FileDetailsDelegate::textOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const QFileSystemModel*>(index.model());
    const QLocale french; // the program's, French whatever the system's
    if (model && index.column() == sizeColumn && !model->isDir(index))
        return french.formattedDataSize(model->size(index));
    if (model && index.column() == dateColumn)
        return french.toString(model->lastModified(index), QLocale::ShortFormat);
    return index.data().toString(); // a folder's size is left empty
}

void FileDetailsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = textOf(index);
}
