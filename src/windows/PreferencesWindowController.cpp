/*
 * Builds and runs the preferences window, with a General pane and an About pane switched by two
 * actions in an exclusive group. windowDidLoad attaches the ignored-folders table to its model,
 * fills every control from Preferences through updateUI, then connects the controls so that each
 * edit writes straight back to Preferences. Every pane change goes through setCurrentView, which
 * swaps the widget in the content layout, sizes the window to the pane plus the toolbar, and fades
 * the new pane in. Ignored folders arrive from the folder chooser or from drops on the table, and
 * leave through the remove button or the Delete key; each change updates both Preferences and the
 * model so the two lists stay alike.
 */
#include "windows/PreferencesWindowController.h"

#include "ui_PreferencesWindowController.h"

#include "controls/AnimationUtilities.h"
#include "controls/WindowContentSize.h"
#include "foundation/RQMemoryFormatter.h"
#include "photolibraries/RQiPhotoLibrary.h"
#include "platform/DirectoryWalker.h"
#include "platform/LeadingNumber.h"
#include "platform/gui/FolderChooser.h"
#include "platform/gui/LineEditClearButton.h"
#include "services/Preferences.h"
#include "windows/IgnoredFoldersModel.h"
#include "windows/RQAboutViewController.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QMainWindow>
#include <QShortcut>

#include <algorithm>

namespace {

// Length of the fade that shows a pane after a pane switch; the first pane shown is not faded.
constexpr int fadeMilliseconds = 100;

// A number as a person writes it: no exponent and no trailing zeros ("20", not "20.0").
QString numberText(double value)
{
    // Six decimals, then trimmed: 20.5 gives "20.500000" and then "20.5"; 20 gives "20.000000",
    // then "20.", then "20". The dot stops the zero trimming, so 100 stays "100", and a value
    // below 0.0000005 shows as "0".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The extensions field holds comma-separated tokens, kept as typed less the blanks around
// them; empty tokens are dropped.
QStringList tokens(const QString &text)
{
    QStringList list;
    // " mp3, ,jpg " gives ["mp3", "jpg"]; an empty field gives one empty token, which is dropped,
    // so the list is empty.
    for (const QString &token : text.split(u',')) {
        if (const QString trimmed = token.trimmed(); !trimmed.isEmpty())
            list.append(trimmed);
    }
    return list;
}

// Rows that are wholly selected, in the order the selection model reports them.
QList<int> selectedRows(const QAbstractItemView &view)
{
    QList<int> rows;
    for (const QModelIndex &index : view.selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

} // namespace

// Only a reference is kept, so the Preferences object must outlive this controller.
PreferencesWindowController::PreferencesWindowController(Preferences &preferences, QObject *parent)
    : RQWindowController(parent)
    , m_preferences(preferences)
{
}

PreferencesWindowController::~PreferencesWindowController() = default;

QWidget *PreferencesWindowController::loadWindow()
{
    return loadForm<QMainWindow>(m_ui);
}

void PreferencesWindowController::windowDidLoad()
{
    // The group is parented to the window, so it is deleted with the window; an exclusive group
    // unchecks one pane's action when the other is checked.
    auto *panes = new QActionGroup(window());
    panes->addAction(m_ui->generalAction);
    panes->addAction(m_ui->aboutAction);
    m_ui->generalAction->setChecked(true);

    m_ignoredFolders = new IgnoredFoldersModel(this);
    // Every path dropped on the table must pass shouldAcceptFileWithURL before the model accepts
    // it.
    m_ignoredFolders->setDropRule([this](const QString &path) { return shouldAcceptFileWithURL(path); });
    m_ui->ignoredTableView->setModel(m_ignoredFolders);
    m_ui->ignoredTableView->setDeleteDelegate(this);

    // The controls are filled before they are connected, and the signals used (clicked, activated,
    // textEdited) fire only on user action, so filling them writes nothing back.
    updateUI();
    connectControls();
    rq_nameClearButton(*m_ui->ignoredExtensionsField);
    // Esc closes the window, on either pane, as it closes a dialog; an open list takes it first.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window());
    connect(escape, &QShortcut::activated, window(), &QWidget::close);
    // The window keeps the size of the pane it shows; only a pane change resizes it.
    rq_removeResizing(*window());
    // No pane is current yet, so setCurrentView neither animates the resize nor fades the pane in.
    setCurrentView(m_ui->generalView, false);
}

void PreferencesWindowController::connectControls()
{
    const Ui::PreferencesWindowController &ui = *m_ui;
    connect(ui.generalAction, &QAction::triggered, this, &PreferencesWindowController::openGeneral);
    connect(ui.aboutAction, &QAction::triggered, this, &PreferencesWindowController::openAbout);
    connect(ui.useTrashCheckbox, &QCheckBox::clicked, this,
            [this](bool checked) { m_preferences.setUseTrash(checked); });
    connect(ui.useHardLinksCheckbox, &QCheckBox::clicked, this,
            [this](bool checked) { m_preferences.setUseHardLinks(checked); });
    // The combo index is stored as the rule itself, while updateUI maps every stored rule other
    // than 0 to index 1.
    connect(ui.autoSelectButton, &QComboBox::activated, this,
            [this](int index) { m_preferences.setAutoSelectType(index); });
    connect(ui.fileSizeDropdown, &QComboBox::activated, this,
            &PreferencesWindowController::didChangeMemoryType);
    // Each keystroke parses the field again and stores the new minimum size.
    connect(ui.fileSizeTextField, &QLineEdit::textEdited, this,
            &PreferencesWindowController::updateFileSizeValue);
    // Return leaves the field, and no control keeps the keyboard.
    connect(ui.fileSizeTextField, &QLineEdit::editingFinished, ui.fileSizeTextField,
            [field = ui.fileSizeTextField] { field->clearFocus(); });
    // Each keystroke stores the whole token list again.
    connect(ui.ignoredExtensionsField, &QLineEdit::textEdited, this,
            &PreferencesWindowController::didChangeIgnoredExtensions);
    connect(ui.addFolderButton, &QToolButton::clicked, this, &PreferencesWindowController::addFolder);
    connect(ui.removeFolderButton, &QToolButton::clicked, this,
            &PreferencesWindowController::removeFolder);
    // Dropped paths take the same route as chosen ones, so paths already listed are skipped there
    // too.
    connect(m_ignoredFolders, &IgnoredFoldersModel::pathsDropped, this,
            &PreferencesWindowController::addFilePaths);
}

void PreferencesWindowController::showWindow()
{
    QWidget *shown = window();
    shown->show();
    // Raising and activating bring an already open window to the front instead of leaving it
    // behind others.
    shown->raise();
    shown->activateWindow();
}

void PreferencesWindowController::updateUI()
{
    const Ui::PreferencesWindowController &ui = *m_ui;
    ui.useTrashCheckbox->setChecked(m_preferences.useTrash());
    ui.useHardLinksCheckbox->setChecked(m_preferences.useHardLinks());
    // The stored minimum is in bytes; it is shown converted to the unit whose index the dropdown
    // holds.
    const qint64 unit = m_preferences.minFileSizeType();
    ui.fileSizeTextField->setText(
        numberText(RQMemoryFormatter::convertBytes(m_preferences.minFileSize(), unit)));
    ui.fileSizeDropdown->setCurrentIndex(int(unit));
    ui.ignoredExtensionsField->setText(m_preferences.ignoreList().join(QStringLiteral(", ")));
    // A long list shows from its start.
    ui.ignoredExtensionsField->setCursorPosition(0);
    // Any selection rule other than 0 keeps the newest file.
    ui.autoSelectButton->setCurrentIndex(m_preferences.autoSelectType() == 0 ? 0 : 1);
    m_ignoredFolders->setPaths(m_preferences.ignoredPaths());
}

// The typed number stays as it is and is read in the new unit, so "20" becomes 20 of the new unit
// and the stored byte count changes.
void PreferencesWindowController::didChangeMemoryType(int unit)
{
    m_preferences.setMinFileSizeType(unit);
    updateFileSizeValue();
}

void PreferencesWindowController::updateFileSizeValue()
{
    // Read as a single-precision number, as the field's value always was.
    const float typed = float(leadingNumber(m_ui->fileSizeTextField->text()));
    // Converted from the dropdown's unit to unit 0, the byte unit that updateUI reads the stored
    // value in.
    m_preferences.setMinFileSize(
        RQMemoryFormatter::convertValue(typed, m_ui->fileSizeDropdown->currentIndex(), 0));
}

void PreferencesWindowController::didChangeIgnoredExtensions(const QString &text)
{
    m_preferences.setIgnoreList(tokens(text));
}

void PreferencesWindowController::openGeneral()
{
    setCurrentView(m_ui->generalView, true);
}

void PreferencesWindowController::openAbout()
{
    // Calling window() builds the window and m_ui if they do not exist yet.
    window(); // the menu may ask for About before the window was ever built
    // A toolbar click has checked the item already; anything else selects it here.
    const bool fromToolbar = m_ui->aboutAction->isChecked();
    m_ui->aboutAction->setChecked(true);
    // The About controller is made once, on first use, and is parented to this controller.
    if (!m_aboutViewController)
        m_aboutViewController = new RQAboutViewController(this);
    setCurrentView(m_aboutViewController->view(), fromToolbar);
}

void PreferencesWindowController::setCurrentView(QWidget *view, bool animated)
{
    // A null view or the pane already shown does nothing, so clicking the current pane again
    // neither resizes nor fades.
    if (!view || view == m_currentView)
        return;
    // m_currentView is a guarded pointer, so a view that has been deleted also counts as none.
    const bool replacing = !m_currentView.isNull();
    if (replacing) {
        m_ui->contentLayout->removeWidget(m_currentView);
        m_currentView->hide();
    }
    // The window is resized before the view is added; the resize animates only when one pane
    // replaces another.
    rq_setContentSize(*window(), windowSizeFor(*view), animated && replacing);
    m_ui->contentLayout->addWidget(view);
    view->show();
    if (replacing)
        fadeIn(*view);
    m_currentView = view;
}

void PreferencesWindowController::fadeIn(QWidget &view)
{
    rq_fadeIn(view, fadeMilliseconds);
}

QSize PreferencesWindowController::windowSizeFor(const QWidget &view) const
{
    // The pane's size hint, grown to at least its minimum size, with the toolbar's height added;
    // the toolbar does not affect the width.
    const QSize pane = view.sizeHint().expandedTo(view.minimumSize());
    return {pane.width(), pane.height() + m_ui->toolbar->sizeHint().height()};
}

void PreferencesWindowController::addFilePaths(const QStringList &paths)
{
    const QStringList listed = m_preferences.ignoredPaths();
    QStringList added;
    // Only paths already listed are filtered out: with [/a] listed, [/a, /b] adds only /b, but a
    // path given twice in one call is added twice.
    std::copy_if(paths.cbegin(), paths.cend(), std::back_inserter(added),
                 [&listed](const QString &path) { return !listed.contains(path); });
    m_preferences.setIgnoredPaths(listed + added);
    m_ignoredFolders->appendPaths(added);
}

bool PreferencesWindowController::shouldAcceptFileWithURL(const QString &path) const
{
    const QFileInfo item(path);
    // What cannot be read counts as neither folder nor package.
    if (!item.isDir())
        return false;
    // A folder whose name marks it as a package is refused unless it is a photo library.
    if (DirectoryWalker::isPackageName(item.fileName()) && !iPhotoLibrary().pathIsPhotoLibrary(path))
        return false;
    // A folder already listed is refused, so a drop never duplicates an entry.
    return !m_preferences.ignoredPaths().contains(path);
}

void PreferencesWindowController::removeFolder()
{
    const QList<int> rows = selectedRows(*m_ui->ignoredTableView);
    if (rows.isEmpty())
        return;
    // Row by row, so a folder listed twice loses only the row chosen and the table and the
    // settings stay alike.
    m_ignoredFolders->removePathsAt(rows);
    // Preferences are rewritten from the model's list after the removal, so both hold the same
    // paths in the same order.
    m_preferences.setIgnoredPaths(m_ignoredFolders->paths());
}

void PreferencesWindowController::tableViewDeleteFromKeyboard(RQDeleteTableView &)
{
    // The Delete key removes folders the same way the remove button does.
    removeFolder();
}

void PreferencesWindowController::addFolder()
{
    // The chooser answers later, so the callback checks this guarded pointer before touching a
    // controller that may have been deleted.
    const QPointer<PreferencesWindowController> self(this);
    FolderChooser::open(
        window(), [](const QString &path) { return QFileInfo(path).isDir(); },
        [self](const QStringList &chosen) {
            if (self && !chosen.isEmpty())
                self->addFilePaths(chosen);
        });
}

const RQiPhotoLibrary &PreferencesWindowController::iPhotoLibrary() const
{
    // An injected library wins; otherwise one function-local static, made on first use, is shared
    // by every controller.
    if (m_iPhotoLibrary)
        return *m_iPhotoLibrary;
    static const RQiPhotoLibrary shared;
    return shared;
}
