#pragma once

#include <QAccessibleWidget>

// What assistive technologies learn of a picture that only decorates, whose meaning the words
// beside it already say: nothing. It has no name and counts as not shown, so that a screen
// reader passes over it.
class DecorativePictureAccessible final : public QAccessibleWidget
{
public:
    explicit DecorativePictureAccessible(QWidget *picture);

    // Marks the picture as decorative, before anything asks for its interface.
    static void markDecorative(QWidget &picture);

    QAccessible::State state() const override;
    QString text(QAccessible::Text textType) const override;
};
