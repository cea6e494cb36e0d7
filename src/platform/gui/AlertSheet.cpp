/*
 * Buttons added here carry their return code as a property, and the handler that runs when the
 * alert finishes reads it back before the alert is deleted. The sheet is never opened inside the
 * caller's call: it opens on a later turn of the main queue, and QPointer guards tell whether the
 * alert or the window was deleted in the meantime. rq_showCannotOpenAlert builds a warning with
 * one OK button and takes the same path.
 */
#include "platform/gui/AlertSheet.h"

#include "foundation/RQDispatch.h"
#include "platform/gui/PlainText.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVariant>

namespace {

constexpr char returnCodeProperty[] = "rq_returnCode";

// The code comes from the property set by rq_addButtonWithTitle, else from the standard button's
// value, else 0 when the alert ended with no button clicked.
qint64 returnCode(const QMessageBox &alert)
{
    QAbstractButton *pressed = alert.clickedButton();
    if (!pressed)
        return 0;
    const QVariant code = pressed->property(returnCodeProperty);
    if (code.isValid())
        return code.toLongLong();
    return qint64(alert.standardButton(pressed));
}

void beginSheet(QMessageBox &alert, QWidget *window, const AlertCompletionHandler &handler)
{
    // Passing the alert's own flags keeps it a dialog; setParent with a parent alone would reset
    // the flags and embed it as a plain child widget.
    if (window && alert.parentWidget() != window)
        alert.setParent(window, alert.windowFlags());
    // Window-modal blocks only that window; with no window the alert blocks the whole application
    // instead.
    alert.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Alerts quote names, which are never markup.
    rq_makeAlertPlainText(alert);
    // The alert is the connection's context, so the connection goes with it; deleteLater comes
    // after the handler, so the clicked button can still be read while the handler runs.
    QObject::connect(&alert, &QDialog::finished, &alert, [&alert, handler](int) {
        if (handler)
            handler(returnCode(alert));
        alert.deleteLater();
    });
    // open() returns at once, unlike exec(), so the caller is not blocked while the alert is
    // shown.
    alert.open();
}

} // namespace

QPushButton *rq_addButtonWithTitle(QMessageBox &alert, const QString &title)
{
    // The code counts every button already on the alert, standard ones included: with two there,
    // the third gets 1002.
    const qint64 code = AlertFirstButtonReturn + alert.buttons().size();
    const bool first = alert.buttons().isEmpty();
    // Only the first button accepts and becomes the default; every later one rejects.
    QPushButton *button =
        alert.addButton(title, first ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    button->setProperty(returnCodeProperty, code);
    if (first)
        alert.setDefaultButton(button);
    return button;
}

void rq_beginSheetModalForWindow(QMessageBox *alert, QWidget *window, double delay,
                                 AlertCompletionHandler handler)
{
    if (!alert)
        return;
    // The guards turn to null if the alert or the window is deleted before the delay has passed.
    const QPointer<QMessageBox> guardedAlert(alert);
    const QPointer<QWidget> guardedWindow(window);
    RQDispatchAfterMain(
        [guardedAlert, guardedWindow, handler = std::move(handler)] {
            // A window deleted by now gives null here, and beginSheet then shows the alert
            // application-modal.
            if (guardedAlert)
                beginSheet(*guardedAlert, guardedWindow.data(), handler);
        },
        delay);
}

void rq_beginSheetModalForWindow(QMessageBox *alert, QWidget *window,
                                 AlertCompletionHandler handler)
{
    rq_beginSheetModalForWindow(alert, window, 0.0, std::move(handler));
}

void rq_showCannotOpenAlert(QWidget *window, const QString &message, const QString &informativeText)
{
    // With NoButton, the OK added below is the only button, so it is the default and the escape
    // button and returns 1000.
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, window);
    alert->setInformativeText(informativeText);
    alert->setEscapeButton(rq_addButtonWithTitle(*alert, QStringLiteral("OK")));
    // An empty handler: beginSheet skips the call and only deletes the alert.
    rq_beginSheetModalForWindow(alert, window, AlertCompletionHandler());
}
