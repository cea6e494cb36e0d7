/*
 * Walks a window's accessibility tree and checks that the buttons and pictures shown in it carry
 * the names a screen reader should speak. accessibleTree flattens the tree into a list, parents
 * before children, using an explicit stack instead of recursion.
 * expectButtonsAndPicturesReadAsShown then looks at each visible node of that list and compares
 * its name with the text of the widget behind it, labelling each failure with the window's object
 * name.
 */
#include "support/AccessibleTree.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>

#include <algorithm>

QList<AccessibleNode> accessibleTree(QWidget &window)
{
    QList<AccessibleNode> nodes;
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(&window)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeLast();
        // Null or invalid interfaces leave no record, and their children are not reached.
        if (!node || !node->isValid())
            continue;
        nodes.append({node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description),
                      node->state(), node->object()});
        // Children are pushed last to first, so takeLast pops them in order: children A, B, C are
        // pushed as C, B, A, and A is taken next.
        for (int index = node->childCount() - 1; index >= 0; --index)
            pending.append(node->child(index));
    }
    return nodes;
}

namespace {

bool hasLetters(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar character) { return character.isLetter(); });
}

} // namespace

void expectButtonsAndPicturesReadAsShown(QWidget &window)
{
    for (const AccessibleNode &node : accessibleTree(window)) {
        if (node.state.invisible)
            continue;
        // For an item of a view the object is null, so button is null and only the role can select
        // the node.
        const auto *button = qobject_cast<const QAbstractButton *>(node.object);
        const QString object = node.object ? QString::fromLatin1(node.object->metaObject()->className()) + u' '
                                                 + node.object->objectName()
                                           : QString();
        const QString what = window.objectName() + u'/' + object + u" role " + QString::number(node.role);
        // A text with any letter must be read exactly as shown, without the '&' that marks a
        // shortcut, so "&Remove" must read "Remove". A text of symbols only, such as "+", or no
        // text at all, needs only some non-empty name, and so does any picture.
        if (button && hasLetters(button->text())) {
            QString shown = button->text();
            shown.remove(u'&');
            EXPECT_EQ(node.name, shown) << what.toStdString();
        } else if (button || node.role == QAccessible::Graphic) {
            EXPECT_FALSE(node.name.isEmpty()) << what.toStdString();
        }
    }
}
