#include "app/Form1.h"

#include "app/Layout.h"
#include "app/QtText.h"
#include "base/Messages.h"
#include "files/BitmapFile.h"
#include "page/Fragments.h"
#include "page/PageControl.h"
#include "toolkit/AccessibleControl.h"
#include "toolkit/Desktop.h"
#include "toolkit/ImageControl.h"
#include "toolkit/ShapeControl.h"
#include "toolkit/ToolButtonGroup.h"

#include <QBitmap>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString text(const char* utf8) {
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

QFont pixelFont(const char* family, int pixels) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

// Every control takes its layout name, its hint as a tooltip, and what a screen reader says of it.
void named(QWidget* control, const ControlRow& row) {
    control->setObjectName(QString::fromLatin1(row.name));
    if (row.hint)
        control->setToolTip(text(row.hint));
    if (!row.accessibleName.empty())
        control->setAccessibleName(qtText(row.accessibleName));
    if (!row.accessibleDescription.empty())
        control->setAccessibleDescription(qtText(row.accessibleDescription));
}

// A tool-button glyph: the colour of its bottom-left pixel is see-through.
QIcon glyph(const QString& resource) {
    const QImage image = readEmbeddedBitmap(resource);
    QPixmap pixmap = QPixmap::fromImage(image);
    if (!image.isNull())
        pixmap.setMask(QBitmap::fromImage(
            image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor)));
    return QIcon(pixmap);
}

// The editing box selects its whole text whenever it receives the focus.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, watched, [edit = static_cast<QLineEdit*>(watched)] { edit->selectAll(); });
        return false;
    }
};

} // namespace

TForm1::TForm1(Desktop& desktop_)
    : page(QSize(481, 505))
    , desktop(desktop_)
    , binding([this](const std::string& failure) { showFailure(failure); }, this)
    , drag(binding, this) {
    setWindowTitle(qtText(Messages::applicationTitle));
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON.ico")));
    setFont(pixelFont("MS Sans Serif", 11));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
    client = new QWidget;
    scroller->setWidget(client);
    resize(Layout::clientWidth, Layout::clientHeight);

    createControls();
    createMenu();
    bindEvents();
    updateScrollRange();
    page.attachSnapshot(&state.undobmp);
    binding.run([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
    for (const ControlRow& row : Layout::window()) {
        const QRect geometry(row.left, row.top, row.width, row.height);
        QWidget* control = nullptr;
        switch (row.kind) {
        case ControlKind::Page:
            control = pic = new PageControl(page, client);
            pic->move(row.left, row.top);
            AccessibleControl::describe(pic, QAccessible::Canvas);
            break;
        case ControlKind::Shape: {
            auto* shape = new ShapeControl(client);
            shape->setLeftEdge(row.left);
            shape->setTopEdge(row.top);
            shape->setSignedWidth(row.width);
            shape->setSignedHeight(row.height);
            AccessibleControl::describe(shape, QAccessible::Graphic);
            control = shape;
            break;
        }
        case ControlKind::Image: {
            auto* image = new ImageControl(client);
            image->setGeometry(geometry);
            AccessibleControl::describe(image, QAccessible::Graphic);
            control = image;
            break;
        }
        case ControlKind::Panel: {
            auto* panel = new QFrame(client);
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            panel->setLineWidth(1);
            panel->setGeometry(geometry);
            control = Panel1 = panel;
            break;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text(row.caption), client);
            button->setAutoDefault(false);
            button->setGeometry(geometry);
            control = button;
            break;
        }
        default:
            continue;
        }
        named(control, row);
    }
    rectselect = client->findChild<ShapeControl*>(QStringLiteral("rectselect"));
    gommecursor = client->findChild<ShapeControl*>(QStringLiteral("gommecursor"));
    pic2 = client->findChild<ImageControl*>(QStringLiteral("pic2"));
    Image1 = client->findChild<ImageControl*>(QStringLiteral("Image1"));
    const auto button = [this](const char* name) {
        return client->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    comcopy = button("comcopy");
    comannul = button("comannul");
    comsave = button("comsave");
    comopen = button("comopen");
    comcls = button("comcls");
    comquit = button("comquit");
    compast = button("compast");
    comabout = button("comabout");

    QPen dotted(Qt::black, 1, Qt::CustomDashLine);
    dotted.setDashPattern({1, 1});
    rectselect->setShapePen(dotted);
    gommecursor->setShapePen(QPen(Qt::black, 1));
    gommecursor->setShapeBrush(QColor(255, 255, 0));
    pic2->hide();
    Image1->setAutoSize(true);
    Image1->setTransparent(true);
    Image1->setCursor(Qt::PointingHandCursor);
    AccessibleControl::describe(Image1, QAccessible::Button); // a click opens the web page
    describePage();

    createPanelControls();

    // Window controls lie above the image and shape controls of the same parent.
    for (QWidget* w :
         {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(comcopy), static_cast<QWidget*>(comannul),
          static_cast<QWidget*>(comsave), static_cast<QWidget*>(comopen), static_cast<QWidget*>(comcls),
          static_cast<QWidget*>(comquit), static_cast<QWidget*>(compast), static_cast<QWidget*>(comabout)})
        w->raise();
    QWidget::setTabOrder(sup, comcopy);
    QWidget* previous = comcopy;
    for (QWidget* next :
         {static_cast<QWidget*>(comannul), static_cast<QWidget*>(comsave), static_cast<QWidget*>(comopen),
          static_cast<QWidget*>(comcls), static_cast<QWidget*>(comquit), static_cast<QWidget*>(compast),
          static_cast<QWidget*>(comabout)}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    QWidget::setTabOrder(comabout, sup);
    pic->installEventFilter(this);
}

void TForm1::createPanelControls() {
    m_toolGroup = new ToolButtonGroup(this);
    for (const ControlRow& row : Layout::panel()) {
        QWidget* control = nullptr;
        switch (row.kind) {
        case ControlKind::Label: {
            Label2 = new QLabel(text(row.caption), Panel1);
            Label2->setFont(pixelFont("MS Sans Serif", 13));
            QPalette palette = Label2->palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
            Label2->setPalette(palette);
            Label2->move(row.left, row.top);
            Label2->adjustSize();
            control = Label2;
            break;
        }
        case ControlKind::Thumbnail: {
            const Fragment* fragment = Fragments::find(row.tag);
            auto* thumbnail = new ImageControl(Panel1);
            thumbnail->move(fragment->position);
            thumbnail->setAutoSize(true);
            thumbnail->setTransparent(true);
            thumbnail->setPicture(Fragments::loadStamp(fragment->stampName));
            thumbnail->setProperty("Tag", row.tag);
            AccessibleControl::describe(thumbnail, QAccessible::Button);
            if (row.tag == 2)
                thumbnail->setCursor(Qt::DragMoveCursor);
            mol[row.tag] = thumbnail;
            control = thumbnail;
            break;
        }
        case ControlKind::ToolButton: {
            auto* button = new QToolButton(Panel1);
            button->setGeometry(row.left, row.top, row.width, row.height);
            const bool eraser = std::string_view(row.name) == "comgomme";
            button->setIcon(
                glyph(eraser ? QStringLiteral(":/glyphs/GOMME.bmp") : QStringLiteral(":/glyphs/FE.bmp")));
            button->setIconSize(eraser ? QSize(22, 20) : QSize(22, 17));
            button->setAutoRaise(false);
            button->setFocusPolicy(Qt::NoFocus);
            m_toolGroup->add(button);
            (eraser ? comgomme : SpeedButton1) = button;
            control = button;
            break;
        }
        case ControlKind::Edit: {
            sup = new QLineEdit(text(row.caption), Panel1);
            sup->setGeometry(row.left, row.top, row.width, row.height);
            sup->setFont(pixelFont("Times New Roman", 16));
            sup->installEventFilter(new SelectAllOnFocus(sup));
            control = sup;
            break;
        }
        default:
            continue;
        }
        named(control, row);
    }
    sup->raise();
}

void TForm1::createMenu() {
    popmenu = new QMenu(this);
    popmenu->setObjectName(QStringLiteral("popmenu"));
    const auto item = [this](const char* name, const char* caption) {
        QAction* action = popmenu->addAction(text(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    mnucopier = item("mnucopier", "Copier");
    mnucoller = item("mnucoller", "Coller");
    mnuannuler = item("mnuannuler", "Annuler");
    mnusauver = item("mnusauver", "Sauver");
    mnuouvrir = item("mnuouvrir", "Ouvrir");
    mnucls = item("mnucls", "Effacer");
    mnuquit = item("mnuquit", "Quitter");
}

void TForm1::bindEvents() {
    binding.bind(comcopy, [this] { comcopyClick(); });
    binding.bind(compast, [this] { compastClick(); });
    binding.bind(mnucopier, [this] { mnucopierClick(); });
    binding.bind(mnucoller, [this] { mnucollerClick(); });
    binding.bind(rectselect, MouseEvent::Press, [this](const MouseArgs& args) { onRectMouseDown(args); });
    binding.bind(comannul, [this] { comannulClick(); });
    binding.bind(comcls, [this] { comclsClick(); });
    binding.bind(comquit, [this] { comquitClick(); });
    binding.bind(comabout, [this] { comaboutClick(); });
    binding.bind(mnuannuler, [this] { mnuannulerClick(); });
    binding.bind(mnucls, [this] { mnuclsClick(); });
    binding.bind(mnuquit, [this] { mnuquitClick(); });
    binding.bind(comopen, [this] { comopenClick(); });
    binding.bind(comsave, [this] { comsaveClick(); });
    binding.bind(mnuouvrir, [this] { mnuouvrirClick(); });
    binding.bind(mnusauver, [this] { mnusauverClick(); });
    binding.bind(comgomme, [this] { comgommeClick(); });
    binding.bind(SpeedButton1, [this] { SpeedButton1Click(); });
    connect(Image1, &ImageControl::clicked, this, [this] { binding.run([this] { robclick(); }); });
    for (auto& [number, thumbnail] : mol)
        binding.bind(thumbnail, MouseEvent::Press,
                     [this, thumbnail = thumbnail](const MouseArgs& args) { onMouseDown(thumbnail, args); });
    binding.bind(pic, MouseEvent::Press, [this](const MouseArgs& args) { picmousedown(args); });
    binding.bind(pic, MouseEvent::Move, [this](const MouseArgs& args) { picmousemove(args); });
    binding.bind(pic, MouseEvent::Release, [this](const MouseArgs& args) { picmouseUp(args); });
    drag.addTarget(
        pic, [this](QWidget* source, QPoint at) { return onDragOver(source, at); },
        [this](QWidget* source, QPoint at) { onDragDrop(source, at); });
    drag.addOverlay(rectselect);
    drag.addOverlay(gommecursor);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pic && event->type() == QEvent::Resize) {
        updateScrollRange();
        describePage();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::updateScrollRange() {
    // The scroll range is the largest right and bottom edges of the visible controls.
    QRect extent;
    for (QObject* child : client->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden())
            extent = extent.united(w->geometry());
    client->resize(extent.right() + 1, extent.bottom() + 1);
}

void TForm1::describePage() {
    pic->setAccessibleDescription(qtText(Messages::pageDescription(pic->width(), pic->height())));
}
