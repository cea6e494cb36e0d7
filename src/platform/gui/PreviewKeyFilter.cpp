/*
 * An application-wide event filter. Every key press and shortcut override in the process passes
 * through eventFilter, which maps the key to a request. It checks that the target is a watched
 * list or lies in a watched window, and that the focus is not in a widget that takes typing. It
 * then swallows the event and emits the matching signal. install and remove do nothing when
 * already in that state, and the destructor removes the filter, so the application never calls
 * into a deleted filter.
 */
#include "platform/gui/PreviewKeyFilter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

PreviewKeyFilter::PreviewKeyFilter(QObject *parent)
    : QObject(parent)
{
}

PreviewKeyFilter::~PreviewKeyFilter()
{
    remove();
}

void PreviewKeyFilter::addList(QAbstractItemView *list)
{
    // Lists and windows are held by QPointer, so one that is deleted simply stops matching; adding
    // one twice does no harm.
    m_lists.append(list);
}

void PreviewKeyFilter::addWindow(QWidget *window)
{
    m_windows.append(window);
}

void PreviewKeyFilter::install()
{
    if (m_installed)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void PreviewKeyFilter::remove()
{
    if (!m_installed)
        return;
    qApp->removeEventFilter(this);
    m_installed = false;
}

namespace {

// The hints show these in the platform's own notation; requestOf matches the same keys by their
// code and modifiers.
const QKeySequence tickKey(Qt::CTRL | Qt::Key_Space);
const QKeySequence revealKey(Qt::CTRL | Qt::Key_Return);

} // namespace

QString PreviewKeyFilter::tickKeyHint()
{
    return tr("%1 ticks or unticks it.").arg(tickKey.toString(QKeySequence::NativeText));
}

QString PreviewKeyFilter::revealKeyHint()
{
    return tr("%1 shows it in the file manager.").arg(revealKey.toString(QKeySequence::NativeText));
}

PreviewKeyFilter::Request PreviewKeyFilter::requestOf(const QKeyEvent &event)
{
    // The keypad modifier is dropped, so Ctrl with the keypad's Enter still reveals. The modifiers
    // must match exactly: Shift+Space or Ctrl+Shift+Space gives None.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers == Qt::ControlModifier;
    switch (event.key()) {
    case Qt::Key_Space:
        return modifiers == Qt::NoModifier ? Request::Preview : control ? Request::Tick : Request::None;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return control ? Request::Reveal : Request::None;
    default:
        return Request::None;
    }
}

bool PreviewKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    // Taking the shortcut override too keeps a button's or a view's own binding of the key out.
    if (!press && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const Request request = requestOf(*keyEvent);
    if (request == Request::None)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The target of the event decides whether it is watched, while only the focus widget decides
    // whether the key is typed text.
    if (!widget || !watches(widget) || typesText(QApplication::focusWidget()))
        return false;
    // Accepting the override makes Qt deliver the key as a plain press, so no shortcut fires; the
    // press that follows is the one acted on.
    if (!press) {
        event->accept();
        return true;
    }
    // A held key is still swallowed but emits only once, on its first press.
    if (keyEvent->isAutoRepeat())
        return true;
    switch (request) {
    case Request::Preview:
        emit previewRequested();
        break;
    case Request::Tick:
        emit tickRequested();
        break;
    case Request::Reveal:
        emit revealRequested();
        break;
    case Request::None:
        break;
    }
    return true;
}

bool PreviewKeyFilter::watches(const QWidget *widget) const
{
    // A list that was deleted is null here and never equals a live widget.
    for (const QPointer<QAbstractItemView> &list : m_lists) {
        if (list == widget)
            return true;
    }
    // Windows are compared by their top-level widget, so any child of a watched window matches.
    const QWidget *window = widget->window();
    for (const QPointer<QWidget> &watched : m_windows) {
        if (watched && watched->window() == window)
            return true;
    }
    return false;
}

bool PreviewKeyFilter::typesText(const QWidget *focus)
{
    if (!focus)
        return false;
    // Line edits and spin boxes count even when read-only; text edits count only when they can be
    // edited.
    if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus))
        return true;
    if (const auto *text = qobject_cast<const QTextEdit *>(focus))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(focus))
        return !plain->isReadOnly();
    return false;
}
