#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

class Desktop;
class PreviewArea;
class QLabel;
class QToolButton;

// The preview pane of the picture dialogs: a caption line, the "Prévisualiser" button at its right end,
// and below them the framed area that shows the picture of the file selected. The picture is loaded by
// the same rules as "Ouvrir", and a file that cannot be loaded shows no message.
class PicturePreview : public QWidget {
public:
    PicturePreview(Desktop& desktop, QWidget* parent);

    // The selection of the file list became `path`. An existing file that loads gives its picture, the
    // caption " (WxH)" and, unless the picture is empty, an enabled button; anything else gives no
    // picture, "Image :" and a disabled button.
    void showFile(const QString& path);

    // Empties the picture, keeping the caption line and the button as the last selection left them.
    void clearPicture();

    // Opens the enlarged view of the picture, modally, when there is one to enlarge.
    void openEnlarged();

    const std::optional<QImage>& picture() const;
    QLabel* captionLine() const { return m_caption; }
    QToolButton* button() const { return m_button; }
    PreviewArea* area() const { return m_area; }

private:
    Desktop& m_desktop;
    QLabel* m_caption = nullptr;
    QToolButton* m_button = nullptr;
    PreviewArea* m_area = nullptr;
};
