// The push buttons' captions fit inside their frames with air on both sides, as the layout's face left
// them, in the face that stands in for it.
#include "support/FormDriver.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

namespace {

// The columns where a button's caption is drawn: those that differ from the same button without it.
std::pair<int, int> captionColumns(QPushButton& button) {
    const QImage with = button.grab().toImage();
    const QString caption = button.text();
    button.setText(QString());
    const QImage without = button.grab().toImage();
    button.setText(caption);
    int left = with.width(), right = -1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST(Captions, EachFitsItsButtonWithAirOnBothSides) {
    constexpr int air = 2; // pixels between the caption and the frame's inside, at least
    const char* const captions[] = {"Copier", "Coller",  "Annuler", "Sauver",
                                    "Ouvrir", "Effacer", "Quitter", "A propos..."};
    FormDriver driver;
    const QList<QPushButton*> buttons = driver.form->findChildren<QPushButton*>();
    EXPECT_EQ(buttons.size(), qsizetype(std::size(captions)));
    for (const char* caption : captions) {
        const auto found = std::find_if(buttons.begin(), buttons.end(), [&](QPushButton* button) {
            return button->text() == QString::fromLatin1(caption);
        });
        ASSERT_NE(found, buttons.end()) << caption;
        QPushButton& button = **found;
        QStyleOptionButton option;
        option.initFrom(&button);
        const QRect inside = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        const auto [left, right] = captionColumns(button);
        ASSERT_LE(left, right) << caption; // drawn at all
        EXPECT_GE(left - inside.left(), air) << caption;
        EXPECT_GE(inside.right() - right, air) << caption;
    }
}

} // namespace
