#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

class QWidget;

// What a screen reader reads of a window: every object of its accessibility tree, reached
// through the QAccessible interfaces from the window down, as the bus serves them.
struct AccessibleNode
{
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QAccessible::State state;
    // The widget behind it, null for an item of a view (a row or cell).
    QObject *object = nullptr;
};

QList<AccessibleNode> accessibleTree(QWidget &window);

// Every shown button is named by the text it shows (a text of symbols only, such as "+", by
// words); every shown picture is named, or hidden from readers. Failures name the window.
void expectButtonsAndPicturesReadAsShown(QWidget &window);
