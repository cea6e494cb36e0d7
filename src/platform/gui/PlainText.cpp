#include "platform/gui/PlainText.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QToolTip>

QString rq_plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Escaped into markup of its own, so that the tip does not read the name's brackets as tags.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

bool rq_showPlainToolTip(QHelpEvent *event, QAbstractItemView *view, const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return false;
    const QString tip = index.data(Qt::ToolTipRole).toString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), rq_plainToolTip(tip), view, view->visualRect(index));
    return true;
}

void rq_makeAlertPlainText(QMessageBox &alert)
{
    alert.setTextFormat(Qt::PlainText);
    // The informative text has a label of its own, which the format above does not reach.
    for (QLabel *label : alert.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}
