#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QKeyEvent;

// Takes the keys of a file list before the list sees them (an item view would tick its current
// row on Space): plain Space asks for the preview, Ctrl+Space for a tick of the current row,
// Ctrl+Return for showing it in the file manager. The keys are taken only while a watched list
// has the focus, or anywhere in a watched window (the preview panel): elsewhere a focused button
// takes Space as a press, and a text field or spin box a typed space. Installed on the
// application while the results are shown, removed while the removal sheet is open.
class PreviewKeyFilter final : public QObject
{
    Q_OBJECT

public:
    explicit PreviewKeyFilter(QObject *parent = nullptr);
    ~PreviewKeyFilter() override;
    Q_DISABLE_COPY_MOVE(PreviewKeyFilter)

    // Key presses are taken only in these lists and anywhere in these windows.
    void addList(QAbstractItemView *list);
    void addWindow(QWidget *window);

    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

    // What the tick and reveal keys do, as a row's tip and its description for assistive
    // technologies tell it.
    static QString tickKeyHint();
    static QString revealKeyHint();

signals:
    void previewRequested();
    void tickRequested();
    void revealRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Request { None, Preview, Tick, Reveal };

    static Request requestOf(const QKeyEvent &event);
    bool watches(const QWidget *widget) const;
    static bool typesText(const QWidget *focus);

    QList<QPointer<QAbstractItemView>> m_lists;
    QList<QPointer<QWidget>> m_windows;
    bool m_installed = false;
};
