#include "app/files/PictureDialog.h"

#include "app/files/FileDetailsDelegate.h"
#include "app/files/PicturePreview.h"
#include "formats/KindsTable.h"
#include "toolkit/Desktop.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

namespace {

// Qt's own children of its file dialog, by the names its form gives them.
QComboBox* fileTypeList(const QFileDialog& dialog) {
    return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

QLineEdit* fileNameEdit(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The window manager's frame around a window's client area; none until it has framed the window.
QMargins frameMarginsOf(const QWidget& window) {
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

PictureDialog::PictureDialog(Purpose purpose, Desktop& desktop, QWidget* owner)
    : QFileDialog(owner)
    , m_desktop(desktop)
    , m_types(fileTypes()) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(purpose == Purpose::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Saving, Qt completes a name typed without an extension; opening, run() does, so that a file whose
    // name has no extension can still be chosen.
    if (purpose == Purpose::Save)
        setDefaultSuffix(defaultExtension());
    setSizeGripEnabled(true);
    QStringList shown;
    for (const FileType& type : m_types)
        shown << type.shown;
    setNameFilters(shown);

    m_preview = new PicturePreview(desktop, this);
    m_preview->setFixedWidth(170);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_preview, 0, grid->columnCount(), grid->rowCount(), 1);
    // The detailed list in French, each column as wide as its texts (the list scrolls sideways when they
    // need more than its width), the last one taking any width left.
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        details->setItemDelegate(new FileDetailsDelegate(details));
        QHeaderView* columns = details->header();
        for (int column = 0; column < columns->count(); ++column)
            columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        columns->setStretchLastSection(true);
    }
    // Room for the list's columns beside the pane.
    resize(sizeHint().expandedTo(QSize(860, 440)));
    // The places beside the list as wide as their names, up to a quarter of the dialog.
    auto* places = findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
    if (places && splitter)
        splitter->setSizes({std::min(places->sizeHintForColumn(0) + 2 * places->frameWidth(), width() / 4),
                            QWIDGETSIZE_MAX});
    // The preview follows the selection of the file list (Qt's currentChanged follows its cursor only).
    if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView")))
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, m_preview, [this, list] {
            const QModelIndexList chosen = list->selectionModel()->selectedRows();
            m_preview->showFile(chosen.isEmpty()
                                    ? QString()
                                    : chosen.first().data(QFileSystemModel::FilePathRole).toString());
        });
    // Connected after Qt's own handler of the same signal, so this one has the last word on the filter.
    if (QComboBox* list = fileTypeList(*this))
        connect(list, &QComboBox::activated, this, [this](int index) { fileTypeChosen(index); });
    selectFileType(0);
}

QList<PictureDialog::FileType> PictureDialog::fileTypes() {
    // The table's list alternates shown texts and pattern lists, "|" between them.
    const QStringList parts = QString::fromStdString(formats::KindsTable::filter()).split(u'|');
    QList<FileType> types;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        types.append({parts[i], parts[i + 1].split(u';')});
    return types;
}

QPoint PictureDialog::placement(QSize frame, const QRect& monitor) {
    // Never above or left of the monitor, where the title bar could not be reached.
    return {monitor.left() + std::max(0, (monitor.width() - frame.width()) / 2),
            monitor.top() + std::max(0, (monitor.height() - frame.height()) / 3)};
}

bool PictureDialog::run() {
    selectFileType(m_fileType);
    if (!m_fileName.isEmpty() && QFileInfo(m_fileName).absoluteDir().exists())
        selectFile(m_fileName);
    else if (QLineEdit* edit = fileNameEdit(*this))
        edit->setText(m_fileName); // none yet, or a name whose folder is gone, which Qt cannot select
    m_preview->clearPicture();
    const bool confirmed = m_desktop.execDialog(*this);
    // Hidden, the dialog keeps no window of the system's, nor the pixels of its backing store: made
    // again at the next use.
    if (!isVisible())
        destroy();
    if (!confirmed)
        return false;
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty())
        return false;
    // The picture confirmed is read again by its opener: a page-sized preview kept in the hidden dialog
    // would stay beside the page. Nor is the file left open by its preview, which on Windows would keep
    // a save from replacing it.
    m_preview->finishReading();
    m_fileName = chosen.first();
    // Qt completes only a name without any dot, and only when saving: a name ending in its dot has no
    // extension either, and would be saved under a name that no dialog can open.
    const QString typed = QFileInfo(m_fileName).fileName();
    const bool withoutExtension = !typed.contains(u'.') || typed.endsWith(u'.');
    if (withoutExtension && (acceptMode() == QFileDialog::AcceptSave || !QFileInfo::exists(m_fileName)))
        m_fileName += typed.endsWith(u'.') ? defaultExtension() : u'.' + defaultExtension();
    m_fileType = std::max<int>(0, nameFilters().indexOf(selectedNameFilter()));
    QDir::setCurrent(QFileInfo(m_fileName).absolutePath()); // whether it succeeds does not matter
    return true;
}

void PictureDialog::selectFileType(int index) {
    selectNameFilter(m_types.value(index).shown);
    filterBy(index);
}

void PictureDialog::filterBy(int index) {
    // Qt takes a filter's patterns apart at spaces only, so it would look for files named like the whole
    // "*.bmp;*.ico;*.emf;*.wmf": the file model is given the patterns themselves.
    if (auto* model = findChild<QFileSystemModel*>())
        model->setNameFilters(m_types.value(index).patterns);
}

void PictureDialog::fileTypeChosen(int index) {
    filterBy(index);
    // Saving, Qt gives a typed name the extension of the type's first pattern; it took that from the
    // whole list too, so the name is given the right one.
    QLineEdit* edit = fileNameEdit(*this);
    if (acceptMode() != QFileDialog::AcceptSave || !edit || m_types.value(index).patterns.isEmpty())
        return;
    const QString name = edit->text();
    const QString suffix = QFileInfo(name).suffix();
    const QString wanted = QFileInfo(m_types.value(index).patterns.first()).suffix();
    if (!suffix.isEmpty() && !wanted.isEmpty() && suffix != wanted)
        edit->setText(name.left(name.size() - suffix.size()) + wanted);
}

void PictureDialog::done(int result) {
    // Enter typed while the name's completion list shows confirms the dialog; the list, a window of its
    // own, would stay on the screen after the dialog. A name that found no completion in a folder not read
    // yet is completed again once the folder is read, after the dialog as well: the prefix given up, it is
    // not.
    if (QLineEdit* edit = fileNameEdit(*this); edit && edit->completer()) {
        edit->completer()->setCompletionPrefix(QString());
        if (edit->completer()->popup())
            edit->completer()->popup()->hide();
    }
    QFileDialog::done(result);
}

void PictureDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    // Placed once Qt has set the dialog up, and again once the window manager has framed it, in case its
    // frame differs from the main window's.
    place();
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            place();
    });
}

void PictureDialog::place() {
    QWidget* main = parentWidget() ? parentWidget()->window() : this;
    // Until the window manager has framed the dialog, its frame is taken to be the main window's.
    QMargins frame = frameMarginsOf(*this);
    if (frame.isNull())
        frame = frameMarginsOf(*main);
    const QPoint at = placement(size().grownBy(frame), main->screen()->availableGeometry());
    // The client area is placed, not the frame: Qt takes a move of a window whose frame it does not know
    // yet as the client area's place, which put the first showing a title bar too high.
    setGeometry(QRect(at + QPoint(frame.left(), frame.top()), size()));
}
