#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

class Desktop;
class PreviewArea;
class QLabel;
class QThread;
class QToolButton;

// The preview pane of the picture dialogs: a caption line, the "Prévisualiser" button at its right end,
// and below them the framed area that shows the picture of the file selected. The picture is loaded by
// the same rules as "Ouvrir", and a file that cannot be loaded shows no message. It is read on a thread
// of its own, one file at a time, so that the dialog keeps answering while a large picture decodes.
class PicturePreview : public QWidget {
public:
    PicturePreview(Desktop& desktop, QWidget* parent);
    // Waits for the reading in progress, whose picture no one will see.
    ~PicturePreview() override;

    // The selection of the file list became `path`; its picture is read in the background, the pane
    // showing the former selection meanwhile. An existing file that loads then gives its picture, the
    // caption " (WxH)" and, unless the picture is empty, an enabled button; anything else gives no
    // picture, "Image :" and a disabled button. A selection made while a file is read is read once that
    // ends, and the picture of a selection that is no longer the last is never shown.
    void showFile(const QString& path);

    // Empties the picture, keeping the caption line and the button as the last selection left them; a
    // picture still being read is not shown.
    void clearPicture();

    // Empties the picture as clearPicture() does and waits until the file being read is closed.
    void finishReading();

    // Opens the enlarged view of the picture, modally, when there is one to enlarge.
    void openEnlarged();

    // Whether a selection's picture is still being read.
    bool isReading() const { return m_reader != nullptr; }

    const std::optional<QImage>& picture() const;
    QLabel* captionLine() const { return m_caption; }
    QToolButton* button() const { return m_button; }
    PreviewArea* area() const { return m_area; }

private:
    Desktop& m_desktop;
    QLabel* m_caption = nullptr;
    QToolButton* m_button = nullptr;
    PreviewArea* m_area = nullptr;
    // Counts the selections and clearings: only the picture read for the last one is shown.
    quint64 m_selection = 0;
    // The thread reading a file, and the selection made meanwhile, to be read next.
    std::unique_ptr<QThread> m_reader;
    // What the reading thread fills, read here once it has finished.
    std::shared_ptr<std::optional<QImage>> m_read;
    std::optional<QString> m_next;

    void read(const QString& path);
    void readingEnded(quint64 selection, std::optional<QImage> picture);
    void show(std::optional<QImage> picture);
};
