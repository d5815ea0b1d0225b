// Under a dark desktop style the window keeps the light colours its layout was designed with: the page's
// text is stamped black, and the palette's black fragments lie on a light face.
#include "app/Application.h"
#include "support/FormDriver.h"

#include <QProxyStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

namespace {

constexpr QRgb black = 0xFF000000, white = 0xFFFFFFFF;

// A desktop style of light text on dark faces, as dark themes are.
class DarkStyle : public QProxyStyle {
public:
    DarkStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QPalette standardPalette() const override {
        QPalette dark(QColor(53, 53, 53));
        dark.setColor(QPalette::Window, QColor(53, 53, 53));
        dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
        dark.setColor(QPalette::Text, QColor(238, 238, 236));
        dark.setColor(QPalette::Base, QColor(45, 45, 45));
        return dark;
    }
};

// The desktop's style and colours, put back when the case ends.
class DesktopStyle {
public:
    explicit DesktopStyle(QStyle* style)
        : m_name(QApplication::style()->name())
        , m_palette(QApplication::palette()) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
    ~DesktopStyle() {
        QApplication::setStyle(m_name);
        QApplication::setPalette(m_palette);
    }
    DesktopStyle(const DesktopStyle&) = delete;
    DesktopStyle& operator=(const DesktopStyle&) = delete;

private:
    QString m_name;
    QPalette m_palette;
};

TEST(DarkDesktop, TheTextIsStampedBlackAndTheFragmentsLieOnALightFace) {
    const DesktopStyle dark(new DarkStyle);
    keepLightColours();
    FormDriver driver;
    TForm1& form = *driver.form;
    form.SpeedButton1->click();
    form.sup->setText(QStringLiteral("CH3"));
    FormDriver::release(form.pic, {20, 20});

    int inked = 0;
    const QImage page = driver.pageImage();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            ASSERT_TRUE(pixel == black || pixel == white) << "a pixel of " << std::hex << pixel;
            inked += pixel == black;
        }
    EXPECT_GT(inked, 20);
    EXPECT_GT(form.Panel1->palette().color(QPalette::Window).lightness(), 200);
    EXPECT_GT(form.comcopy->palette().color(QPalette::Button).lightness(), 200);
    EXPECT_LT(form.comcopy->palette().color(QPalette::ButtonText).lightness(), 60);
}

TEST(DarkDesktop, ALightDesktopKeepsItsOwnColours) {
    const QPalette original = QApplication::palette();
    QPalette light(QColor(212, 208, 200));
    light.setColor(QPalette::WindowText, QColor(0, 0, 128));
    QApplication::setPalette(light);
    const QPalette before = QApplication::palette();
    const QString style = QApplication::style()->name();
    keepLightColours();
    EXPECT_EQ(QApplication::palette(), before);
    EXPECT_EQ(QApplication::style()->name(), style);
    QApplication::setPalette(original);
}

} // namespace
