#pragma once

#include <QStyledItemDelegate>

// The sizes and dates of the picture dialogs' detailed file list, written in French: Qt's file model
// writes them in the system's language ("58.6 KiB", "21 Dec 2026"), whatever the program's.
class FileDetailsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text of a row's column of a file model: the size and the date of change in French, the others
    // as the model gives them.
    static QString textOf(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
