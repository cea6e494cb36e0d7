/*
 * Takes the key from the shortcut, else from the mnemonic in the text ("&Remove" gives Alt+R). It
 * then copies the finished tip into the description, so a second call would append the key again.
 */
#include "platform/gui/ButtonKeyHint.h"

#include <QAbstractButton>
#include <QKeySequence>

using namespace Qt::StringLiterals;

void rq_announceButtonKey(QAbstractButton &button)
{
    const QKeySequence key = button.shortcut().isEmpty() ? QKeySequence::mnemonic(button.text()) : button.shortcut();
    if (key.isEmpty())
        return;
    const QString keyText = key.toString(QKeySequence::NativeText);
    const QString tip = button.toolTip().isEmpty() ? button.accessibleDescription() : button.toolTip();
    button.setToolTip(tip.isEmpty() ? keyText : u"%1 (%2)"_s.arg(tip, keyText));
    button.setAccessibleDescription(button.toolTip());
}
