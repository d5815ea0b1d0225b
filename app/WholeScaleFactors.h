#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

// The page is a bitmap shown pixel for pixel, which only a whole device pixel ratio can do: at 1.5 its
// one-pixel strokes would cover one and two screen pixels by turns. So before the application object is
// made, the factors Qt will scale the window by are made whole, each rounded to the nearest whole number
// (a half upwards): the screen's own, through Qt's rounding policy, and those the user names in
// QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS, which Qt 6.4 applies unrounded, on top of the screen's
// factor or in its place.
// The whole window scales alike, so its controls, the page and the pointer keep the layout's pixels.
class WholeScaleFactors {
public:
    WholeScaleFactors();

    // Once the application object has read them: the variables as the user set them, for the programs
    // started from here.
    void restoreEnvironment() const;

    // A factor as Qt reads it ("1.5"), rounded; at least 1. What is no number is left as it is.
    static QByteArray rounded(const QByteArray& factor);
    // A list of factors, by screen ("1.5;1") or by screen name ("eDP-1=1.5;HDMI-1=1"), each rounded.
    static QByteArray roundedList(const QByteArray& factors);

private:
    QList<std::pair<const char*, QByteArray>> m_asSet;
};
