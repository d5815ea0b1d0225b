#pragma once

#include "app/EditorState.h"
#include "model/Page.h"
#include "toolkit/DragService.h"
#include "toolkit/EventBinding.h"

#include <QWidget>
#include <map>
#include <span>
#include <vector>

struct ControlRow;
class Desktop;
class ImageControl;
class PageControl;
class PictureDialog;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class ShapeControl;
class ToolButtonGroup;

// The main window: its controls, the editor state, the page, and every event handler, each defined in
// the folder of its subsystem.
class TForm1 : public QWidget {
public:
    explicit TForm1(Desktop& desktop);
    ~TForm1() override;

    // Controls, named as in the layout.
    QScrollArea* scroller = nullptr;
    QWidget* client = nullptr;
    PageControl* pic = nullptr;
    ShapeControl* rectselect = nullptr;
    ImageControl* pic2 = nullptr;
    ShapeControl* gommecursor = nullptr;
    ImageControl* Image1 = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* comcopy = nullptr;
    QPushButton* comannul = nullptr;
    QPushButton* comsave = nullptr;
    QPushButton* comopen = nullptr;
    QPushButton* comcls = nullptr;
    QPushButton* comquit = nullptr;
    QPushButton* compast = nullptr;
    QPushButton* comabout = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* comgomme = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* sup = nullptr;
    std::map<int, ImageControl*> mol; // the palette thumbnails by fragment number ("mol" + number)
    QMenu* popmenu = nullptr;
    QAction* mnucopier = nullptr;
    QAction* mnucoller = nullptr;
    QAction* mnuannuler = nullptr;
    QAction* mnusauver = nullptr;
    QAction* mnuouvrir = nullptr;
    QAction* mnucls = nullptr;
    QAction* mnuquit = nullptr;

    Page page;
    EditorState state;
    Desktop& desktop;
    EventBinding binding;
    DragService drag;

    // Application shell (app/)
    void FormCreate();
    void comquitClick();
    void mnuquitClick();
    void comaboutClick();
    void robclick();
    bool openlink(const QString& address);
    void showFailure(const std::string& text);

    // Drawing page, pick-up, stamping and undo (page/)
    void comclsClick();
    void mnuclsClick();
    void onMouseDown(ImageControl* sender, const MouseArgs& args);
    bool onDragOver(QWidget* source, QPoint at);
    void onDragDrop(QWidget* source, QPoint at);
    void comannulClick();
    void mnuannulerClick();

    // Eraser and text tools (tools/)
    void comgommeClick();
    void SpeedButton1Click();
    void picmousemove(const MouseArgs& args);
    void picmouseUp(const MouseArgs& args);

    // Selection, clipboard and context menu (tools/)
    void picmousedown(const MouseArgs& args);
    void selectionFollows(const MouseArgs& args);
    void selectionDrop(QPoint at);
    QRect selectedRegion() const;
    void onRectMouseDown(const MouseArgs& args);
    void comcopyClick();
    void mnucopierClick();
    void compastClick();
    void mnucollerClick();

    // Picture files (files/)
    PictureDialog* openpic = nullptr; // the open-picture dialog, made at its first use
    PictureDialog* savepic = nullptr; // the save-picture dialog, made at its first use
    void comopenClick();
    void comsaveClick();
    void mnuouvrirClick();
    void mnusauverClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToolButtonGroup* m_toolGroup = nullptr;

    void createControls();
    void createControls(std::span<const ControlRow> rows, QWidget* parent);
    void createControl(const ControlRow& row, QWidget* parent);
    QWidget* control(const ControlRow& row) const;
    void appendFocusChain(std::span<const ControlRow> rows, std::vector<QWidget*>& chain) const;
    void createMenu();
    void bindEvents();
    void bindClicks(std::span<const ControlRow> rows);
    void updateScrollRange();
    void describePage();
};
