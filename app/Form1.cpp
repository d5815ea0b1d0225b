#include "app/Form1.h"

#include "app/Layout.h"
#include "app/QtText.h"
#include "app/page/PageControl.h"
#include "base/Messages.h"
#include "model/BitmapFile.h"
#include "model/Fragments.h"
#include "model/IconFile.h"
#include "toolkit/AccessibleControl.h"
#include "toolkit/Desktop.h"
#include "toolkit/ImageControl.h"
#include "toolkit/ShapeControl.h"
#include "toolkit/ToolButtonGroup.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

// Captions are read as UTF-8 because some hold accented letters. A row without a caption has a
// null pointer, which gives an empty string.
QString text(const char* utf8) {
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

QFont pixelFont(const char* family, int pixels) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    // Outline faces only: Windows' MS Sans Serif is a bitmap in fixed sizes, of which Qt asks the system
    // for the one whose letters are as high as the chosen size's cell (the 10-point face for 11 pixels,
    // which clips "A propos..."), and which no whole-number scale factor enlarges. Its TrueType twin,
    // Microsoft Sans Serif, then stands in for it there, as Carlito does elsewhere.
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

// A tool-button glyph: the colour of its bottom-left pixel is see-through.
QIcon glyph(const QString& resource) {
    const QImage image = readEmbeddedBitmap(resource);
    QPixmap pixmap = QPixmap::fromImage(image);
    // A null image has no corner pixel to read, so masking is skipped and the icon is empty.
    if (!image.isNull())
        pixmap.setMask(QBitmap::fromImage(
            image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor)));
    return QIcon(pixmap);
}

// Puts a control made for a row into the member the row names.
template <class Control> Control* fill(TForm1& form, const ControlRow& row, Control* control) {
    // std::get throws if the row's member is of another type than the control. The static_assert
    // on membersMatchKinds in Layout.cpp keeps such a row from compiling.
    form.*std::get<Control * TForm1::*>(row.member) = control;
    return control;
}

// The editing box selects its whole text whenever it receives the focus.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The selection waits for the next turn of the event loop: the mouse press that gave the
        // focus would otherwise place the cursor afterwards and undo it. With the edit as context,
        // the call is dropped if the edit is gone by then.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, watched, [edit = static_cast<QLineEdit*>(watched)] { edit->selectAll(); });
        return false;
    }
};

// A push button with the focus is pressed by Enter as by Space. Qt presses only a default or auto-default
// button with Enter, and the window has no default button.
class PressedByEnter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        // The keypad's Enter arrives with KeypadModifier, so that modifier is ignored; Enter with
        // Ctrl, Shift or Alt is left to Qt.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        // The click runs the handler bound to the button; returning true afterwards keeps the key
        // from being handled a second time.
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
};

} // namespace

TForm1::TForm1(Desktop& desktop_)
    : page(QSize(481, 505))
    , desktop(desktop_)
    , binding([this](const std::string& failure) { showFailure(failure); }, this)
    , drag(binding, this) {
    setWindowTitle(qtText(Messages::applicationTitle));
    // Through the program's own icon reader: Qt's would first look through its image format plugins.
    setWindowIcon(QIcon(QPixmap::fromImage(readEmbeddedIcon(QStringLiteral(":/MAINICON.ico")))));
    setFont(pixelFont("MS Sans Serif", 11));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(false);
    scroller->horizontalScrollBar()->setAccessibleName(qtText(Messages::nameScrollHorizontal));
    scroller->verticalScrollBar()->setAccessibleName(qtText(Messages::nameScrollVertical));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
    client = new QWidget;
    scroller->setWidget(client);
    resize(Layout::clientWidth, Layout::clientHeight);

    createControls();
    createMenu();
    bindEvents();
    // The last copy is kept only while it is on the clipboard, where its memory serves the next copy.
    desktop.whenClipboardTaken(this, [this] { state.copied = QImage(); });
    updateScrollRange();
    binding.run([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
    // Made before the rows are walked, because createControl adds the tool buttons to it.
    m_toolGroup = new ToolButtonGroup(this);
    createControls(Layout::window(), client);
    std::vector<QWidget*> chain;
    appendFocusChain(Layout::window(), chain);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // Links the last control back to the first, so Tab goes round; with fewer than two controls
    // there is nothing to link.
    if (chain.size() > 1)
        QWidget::setTabOrder(chain.back(), chain.front());
    describePage();
    // The scroll range follows every control that moves, changes size, shows or hides.
    for (QObject* child : client->children())
        if (child->isWidgetType())
            child->installEventFilter(this);
}

void TForm1::createControls(std::span<const ControlRow> rows, QWidget* parent) {
    // A first pass creates and a second raises: control(row) can find a widget only once its
    // member is filled. Raising in row order keeps the raised controls stacked among themselves as
    // the rows are.
    for (const ControlRow& row : rows)
        createControl(row, parent);
    // Window controls lie above the image, shape, label and tool-button controls of the same parent.
    for (const ControlRow& row : rows)
        if (row.kind == ControlKind::Panel || row.kind == ControlKind::PushButton ||
            row.kind == ControlKind::Edit)
            control(row)->raise();
}

// Makes one control in two stages: the switch does what is particular to the kind and stores the
// pointer, then the common part applies the optional settings. Settings left empty keep Qt's or
// the parent's values.
void TForm1::createControl(const ControlRow& row, QWidget* parent) {
    const ControlSettings& settings = row.settings;
    QWidget* control = nullptr;
    switch (row.kind) {
    case ControlKind::Page: {
        auto* pageControl = new PageControl(page, parent);
        pageControl->move(row.geometry.topLeft()); // its size is the page's
        control = fill(*this, row, pageControl);
        break;
    }
    case ControlKind::Shape: {
        auto* shape = new ShapeControl(parent);
        shape->setLeftEdge(row.geometry.left());
        shape->setTopEdge(row.geometry.top());
        shape->setSignedWidth(row.geometry.width());
        shape->setSignedHeight(row.geometry.height());
        QPen pen(Qt::black, 1);
        if (settings.dotted) {
            // Dash lengths count in pen widths, so with a pen of 1 the pattern asks for one pixel
            // drawn and one left out.
            pen.setStyle(Qt::CustomDashLine);
            pen.setDashPattern({1, 1});
        }
        shape->setShapePen(pen);
        if (settings.fill)
            shape->setShapeBrush(QColor(*settings.fill));
        control = fill(*this, row, shape);
        break;
    }
    case ControlKind::Image: {
        auto* image = new ImageControl(parent);
        image->setGeometry(row.geometry);
        // The row's size holds until a picture is set. FormCreate makes the logo's picture from
        // that size, so Image1 stays 57 by 57.
        if (settings.seeThrough) {
            image->setAutoSize(true);
            image->setTransparent(true);
        }
        control = fill(*this, row, image);
        break;
    }
    case ControlKind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
        panel->setGeometry(row.geometry);
        control = fill(*this, row, panel);
        break;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(text(row.caption), parent);
        label->move(row.geometry.topLeft());
        control = fill(*this, row, label);
        break;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text(row.caption), parent);
        button->setAutoDefault(false);
        // The filter is a child of the button and is deleted with it.
        button->installEventFilter(new PressedByEnter(button));
        button->setGeometry(row.geometry);
        control = fill(*this, row, button);
        break;
    }
    case ControlKind::ToolButton: {
        auto* button = new QToolButton(parent);
        button->setGeometry(row.geometry);
        button->setIcon(glyph(QString::fromLatin1(settings.glyph)));
        button->setIconSize(settings.glyphSize);
        button->setAutoRaise(false);
        // Without a focus policy, clicking a tool leaves the focus where it was, for instance in
        // the text box.
        button->setFocusPolicy(Qt::NoFocus);
        m_toolGroup->add(button);
        control = fill(*this, row, button);
        break;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text(row.caption), parent);
        edit->setGeometry(row.geometry);
        edit->installEventFilter(new SelectAllOnFocus(edit));
        control = fill(*this, row, edit);
        break;
    }
    case ControlKind::Thumbnail: {
        const Fragment* fragment = Fragments::find(row.tag);
        auto* thumbnail = new ImageControl(parent);
        thumbnail->move(fragment->position);
        thumbnail->setAutoSize(true);
        thumbnail->setTransparent(true);
        thumbnail->setPicture(Fragments::loadStamp(fragment->stampName));
        thumbnail->setProperty("Tag", row.tag);
        // The member is the map itself, so fill does not apply: the thumbnail is stored under its
        // tag, as mol[20] for the row "mol20".
        control = (this->*std::get<std::map<int, ImageControl*> TForm1::*>(row.member))[row.tag] = thumbnail;
        break;
    }
    }
    control->setObjectName(QString::fromLatin1(row.name));
    if (row.hint)
        control->setToolTip(text(row.hint));
    // The role first: naming a control makes Qt describe it to a screen reader, with the role it has then.
    if (settings.role)
        AccessibleControl::describe(control, *settings.role);
    // Left unset when the row has no name, so that Qt goes on using the caption.
    if (!row.accessibleName.empty())
        control->setAccessibleName(qtText(row.accessibleName));
    if (!row.accessibleDescription.empty())
        control->setAccessibleDescription(qtText(row.accessibleDescription));
    if (settings.font)
        control->setFont(pixelFont(settings.font, settings.fontPixels));
    if (settings.ink) {
        // palette() gives the palette to read, so a changed copy has to be set back; WindowText is
        // the colour a label writes with.
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, QColor(*settings.ink));
        control->setPalette(palette);
    }
    if (row.kind == ControlKind::Label)
        control->adjustSize(); // in its own font
    if (settings.cursor)
        control->setCursor(*settings.cursor);
    // An explicit hide stays in force when the window is shown, and keeps the control out of the
    // scroll range.
    if (settings.hidden)
        control->hide();
    // Builds the controls inside this one, with this control as their parent; an empty span ends
    // the recursion.
    createControls(row.children, control);
}

// Finds the widget made for a row. A plain member gives its pointer, null before creation; the
// thumbnail map is searched by tag, and at() throws if that thumbnail has not been made.
QWidget* TForm1::control(const ControlRow& row) const {
    return std::visit(
        [this, &row](auto member) -> QWidget* {
            if constexpr (std::is_same_v<decltype(member), std::map<int, ImageControl*> TForm1::*>)
                return (this->*member).at(row.tag);
            else
                return this->*member;
        },
        row.member);
}

// Appends the controls that take focus, depth first. Panel1 has order 0 and holds sup, so the
// chain begins with sup, followed by comcopy (1), comannul (2) and so on to comabout (8).
void TForm1::appendFocusChain(std::span<const ControlRow> rows, std::vector<QWidget*>& chain) const {
    std::vector<const ControlRow*> focusable;
    for (const ControlRow& row : rows)
        if (row.tabOrder >= 0)
            focusable.push_back(&row);
    // Orders count among siblings, so each level is sorted by itself; rows with equal orders keep
    // their layout order.
    std::ranges::stable_sort(focusable, {}, &ControlRow::tabOrder);
    // A panel takes its place in the order through the controls it holds.
    for (const ControlRow* row : focusable)
        if (row->children.empty())
            chain.push_back(control(*row));
        else
            appendFocusChain(row->children, chain);
}

void TForm1::createMenu() {
    popmenu = new QMenu(this);
    popmenu->setObjectName(QStringLiteral("popmenu"));
    for (const MenuRow& row : Layout::menu()) {
        QAction* action = popmenu->addAction(text(row.caption));
        action->setObjectName(QString::fromLatin1(row.name));
        this->*row.member = action;
    }
}

// Needs the controls and the menu actions to exist, as their pointers are read here. Handlers run
// through binding, whose failure function shows the failure box.
void TForm1::bindEvents() {
    bindClicks(Layout::window());
    for (const MenuRow& row : Layout::menu())
        binding.bind(this->*row.member, [this, click = row.click] { (this->*click)(); });
    binding.bind(rectselect, MouseEvent::Press, [this](const MouseArgs& args) { onRectMouseDown(args); });
    // This signal is connected directly, so the handler is passed through binding.run by hand.
    connect(Image1, &ImageControl::clicked, this, [this] { binding.run([this] { robclick(); }); });
    for (auto& [number, thumbnail] : mol)
        binding.bind(thumbnail, MouseEvent::Press,
                     [this, thumbnail = thumbnail](const MouseArgs& args) { onMouseDown(thumbnail, args); });
    // These three share one pointer action on the page: press, move and release.
    binding.bind(pic, MouseEvent::Press, [this](const MouseArgs& args) { picmousedown(args); });
    binding.bind(pic, MouseEvent::Move, [this](const MouseArgs& args) { picmousemove(args); });
    binding.bind(pic, MouseEvent::Release, [this](const MouseArgs& args) { picmouseUp(args); });
    drag.addTarget(
        pic, [this](QWidget* source, QPoint at) { return onDragOver(source, at); },
        [this](QWidget* source, QPoint at) { onDragDrop(source, at); });
    // Both shapes come after pic in the layout and so can cover it; drag is told of them as
    // overlays.
    drag.addOverlay(rectselect);
    drag.addOverlay(gommecursor);
}

void TForm1::bindClicks(std::span<const ControlRow> rows) {
    for (const ControlRow& row : rows) {
        // The cast gives null for a control that is no button, and a button row without a handler
        // is passed over.
        if (auto* button = qobject_cast<QAbstractButton*>(control(row)); button && row.settings.click)
            binding.bind(button, [this, click = row.settings.click] { (this->*click)(); });
        bindClicks(row.children);
    }
}

// Only watches: the event goes on to the control. A moved or resized widget already has its new
// geometry when the event arrives.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Hide:
    case QEvent::Show:
        if (watched->parent() == client)
            updateScrollRange();
        break;
    case QEvent::Resize:
        if (watched->parent() == client)
            updateScrollRange();
        // The spoken description states the page's size, so it is renewed when that changes.
        if (watched == pic)
            describePage();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::updateScrollRange() {
    // The scroll range is the largest right and bottom edges of the visible controls.
    int right = 0, bottom = 0;
    // At the layout's places, Image1 gives right 632 + 57 = 689 and bottom 456 + 57 = 513, which
    // fits the 696 by 520 client area without scroll bars. isHidden is asked, not isVisible,
    // because before the window is shown no control is visible yet.
    for (QObject* child : client->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden()) {
            right = std::max(right, w->x() + w->width());
            bottom = std::max(bottom, w->y() + w->height());
        }
    // The client itself is not watched, so resizing it does not lead back here.
    client->resize(right, bottom);
}

void TForm1::describePage() {
    pic->setAccessibleDescription(qtText(Messages::pageDescription(pic->width(), pic->height())));
}
