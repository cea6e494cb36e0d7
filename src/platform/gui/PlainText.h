#pragma once

#include <QString>

class QAbstractItemView;
class QHelpEvent;
class QMessageBox;
class QModelIndex;

// Names are shown exactly as they are on disk. Qt guesses whether a label's or a tip's text is
// markup, so a file named "<b>p</b>.bin" would show in bold and one with "<img src=...>" would
// make a label load a picture; these helpers take the guess away.

// A tip that shows the text as it is, whatever brackets it holds; empty text gives no tip.
QString rq_plainToolTip(const QString &text);

// Shows the tip of the index under the event as plain text, as a delegate's helpEvent does
// for the other texts. Returns whether the event was a tip event and so was handled.
bool rq_showPlainToolTip(QHelpEvent *event, QAbstractItemView *view, const QModelIndex &index);

// Every label of the alert shows its text as plain text, the informative text as well.
void rq_makeAlertPlainText(QMessageBox &alert);
