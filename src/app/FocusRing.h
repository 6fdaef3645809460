#pragma once

#include <QWidget>

// A ring in the highlight colour around whichever control of the window has the keyboard focus,
// text boxes included, outside the control so that it hides none of its contents: a clearly
// visible focus at every scale and in every style.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* window);

    // The ring's width and its distance from the control, in the window's pixels.
    static constexpr int kWidth = 2;
    static constexpr int kGap = 1;

private:
    void follow(QWidget* focused);
};
