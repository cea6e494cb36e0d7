/*
 * Drives the removal sheet through its states: the list of ticked files, an optional Photos step,
 * the removal with its progress, and then either a failures list or the end. Each state is entered
 * through setState, which picks the sheet's page, the touch bar view, whether the sheet may be
 * resized and the default button, and logs the screen once the sheet shows. A tick notification
 * observer keeps the Clean button and the summary in step with the ticks while the list shows. It
 * is dropped when Clean is pressed and added again on Back from the Photos step. The file remover
 * reports progress and its outcome through the delegate methods, and both the failures page and
 * the end are applied on a later turn of the event loop. An application-wide event filter swallows
 * the quit request for as long as the state is Removing.
 */
#include "windows/FinalizeWindowController.h"

#include "controls/AnimationUtilities.h"
#include "controls/KMTouchBarProgressIndicator.h"
#include "controls/ResultsNotifications.h"
#include "controls/WindowContentSize.h"
#include "foundation/ApplicationConstants.h"
#include "foundation/RQMemoryFormatter.h"
#include "photolibraries/RQPhotosLibrary.h"
#include "platform/ApplicationRegistry.h"
#include "removal/KMHSPhotosFileRemover.h"
#include "removal/RemovalList.h"
#include "platform/ScriptingApplication.h"
#include "platform/ScriptingBridge.h"
#include "platform/gui/AlertSheet.h"
#include "platform/gui/FileRevealer.h"
#include "platform/gui/PreviewKeyFilter.h"
#include "platform/gui/PreviewPanel.h"
#include "platform/gui/PreviewView.h"
#include "scanning/RQFile.h"
#include "windows/RQTouchBarController.h"
#include "windows/RemovalListModel.h"
#include "windows/RemovalRowDelegate.h"
#include "windows/SheetDialog.h"
#include "windows/WindowsLogging.h"

#include "ui_FinalizeWindowController.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Length of the fade used only when one page replaces another in setCurrentView.
constexpr int fadeMilliseconds = 200;

// A page's own size: its preferred width (at least the width it asks for), and the height its
// wrapped texts take at that width.
QSize pageSize(const QWidget &page)
{
    // Takes the largest of the three sizes in each dimension, so a page never gets less than it
    // asks for; e.g. a sizeHint of 300×120 with a minimumSize of 360×0 gives 360×120.
    QSize size = page.sizeHint().expandedTo(page.minimumSizeHint()).expandedTo(page.minimumSize());
    if (page.hasHeightForWidth())
        size.setHeight(std::max(page.heightForWidth(size.width()), page.minimumSizeHint().height()));
    return size;
}

} // namespace

// The constructor is private, so the factory builds the object with new instead of
// std::make_unique, which could not reach it.
std::unique_ptr<FinalizeWindowController> FinalizeWindowController::controllerWithSelectedFiles(
    const RemovalHandOff &handOff)
{
    return std::unique_ptr<FinalizeWindowController>(new FinalizeWindowController(handOff));
}

FinalizeWindowController::FinalizeWindowController(const RemovalHandOff &handOff)
    : m_handOff(handOff), m_openUrl(desktopUrlOpener())
{
    // The model is parented to the controller and starts from the hand-off's files.
    m_model = new RemovalListModel(handOff.files, this);
    m_fileRemover.setDelegate(this);
    // Ticks changed anywhere while the list shows refresh the Clean buttons and the summary
    // through this observer.
    addNotificationObservers();
    m_keyFilter = new PreviewKeyFilter(this);
    connect(m_keyFilter, &PreviewKeyFilter::previewRequested, this, &FinalizeWindowController::quickLook);
    connect(m_keyFilter, &PreviewKeyFilter::tickRequested, this, &FinalizeWindowController::tickCurrentRow);
    connect(m_keyFilter, &PreviewKeyFilter::revealRequested, this, &FinalizeWindowController::showInFinder);
    // The filter must be application-wide to see the Quit event; the destructor removes it.
    qApp->installEventFilter(this);
}

FinalizeWindowController::~FinalizeWindowController()
{
    qApp->removeEventFilter(this);
    removeNotificationObservers();
    // No message of the remover may reach a controller on its way out.
    m_fileRemover.setDelegate(nullptr);
    // Only a window that was loaded is deleted here.
    if (isWindowLoaded())
        delete window();
}

SheetDialog *FinalizeWindowController::sheet()
{
    // The cast holds because loadWindow builds the window as a SheetDialog.
    return static_cast<SheetDialog *>(window());
}

QWidget *FinalizeWindowController::loadWindow()
{
    return loadForm<SheetDialog>(m_ui);
}

void FinalizeWindowController::windowDidLoad()
{
    makeTouchBarViews();
    setUpList();
    // Esc and the close button go through escapePressed, which decides by state, instead of
    // closing the dialog directly.
    sheet()->setRejectHandler([this] { escapePressed(); });
    connect(m_ui->cleanButton, &QPushButton::clicked, this, &FinalizeWindowController::didClickFinishedButton);
    connect(m_ui->backButton, &QPushButton::clicked, this, &FinalizeWindowController::didClickCancelButton);
    // Both Back buttons share one handler, which checks the state: from the Photos step it returns
    // to the list, from the list it cancels.
    connect(m_ui->photosBackButton, &QPushButton::clicked, this, &FinalizeWindowController::didClickCancelButton);
    connect(m_ui->photosButton, &QPushButton::clicked, this, &FinalizeWindowController::actuallyRemoveFiles);
    connect(m_ui->openPhotosButton, &QPushButton::clicked, this, &FinalizeWindowController::openPhotos);
    connect(m_ui->supportButton, &QPushButton::clicked, this, &FinalizeWindowController::contactSupport);
    // The key filter turns keys on the list into preview, tick and reveal requests.
    m_keyFilter->addList(m_ui->tableView);
    // The list's texts first: the sheet takes the size they need.
    selectionDidChange();
    // On this first call the sheet is not yet visible, so the page is sized without a fade and
    // nothing is logged.
    setState(State::List, m_ui->tableContainerView, m_touchBarView.get());
}

void FinalizeWindowController::makeTouchBarViews()
{
    // The touch bar views belong to the controller through unique_ptr, and their buttons and
    // labels are parented to them, not to the sheet.
    m_touchBarView = std::make_unique<QWidget>();
    m_touchBarCleanButton = new QPushButton(u"Clean"_s, m_touchBarView.get());
    connect(m_touchBarCleanButton, &QPushButton::clicked, this, &FinalizeWindowController::didClickFinishedButton);
    m_touchBarPhotosView = std::make_unique<QWidget>();
    auto *continueButton = new QPushButton(u"Continue"_s, m_touchBarPhotosView.get());
    connect(continueButton, &QPushButton::clicked, this, &FinalizeWindowController::actuallyRemoveFiles);
    m_touchBarRemovingView = std::make_unique<QWidget>();
    auto *removing = new QHBoxLayout(m_touchBarRemovingView.get());
    m_touchBarProgressIndicator = new KMTouchBarProgressIndicator(m_touchBarRemovingView.get());
    m_touchBarRemovalLabel = new QLabel(m_touchBarRemovingView.get());
    removing->addWidget(m_touchBarProgressIndicator);
    removing->addWidget(m_touchBarRemovalLabel);
}

void FinalizeWindowController::setUpList()
{
    QListView *list = m_ui->tableView;
    list->setModel(m_model);
    list->setItemDelegate(new RemovalRowDelegate(list));
    connect(list, &QListView::doubleClicked, this, &FinalizeWindowController::showInFinder);
    connect(list, &QWidget::customContextMenuRequested, this, &FinalizeWindowController::showContextMenu);
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FinalizeWindowController::showCurrentPreview);
}

void FinalizeWindowController::beginSheet()
{
    m_keyFilter->install();
    // The key filter is installed as the sheet opens and removed when it ends, in finish or on
    // cancel.
    sheet()->beginSheetOnWindow(m_parentWindow);
    // Logged here because setState logs nothing while the sheet is hidden.
    logState();
}

void FinalizeWindowController::setState(State state, QWidget *page, QWidget *touchBarView)
{
    m_state = state;
    // Before the change of size, which a pinned sheet ends pinned to.
    if (state == State::PhotosStep || state == State::Removing)
        rq_removeResizing(*sheet());
    else if (state == State::Failures)
        rq_makeResizable(*sheet());
    // A null page keeps the current page; the Failures step passes none for the touch bar, which
    // keeps the removing view.
    if (page)
        setCurrentView(*page);
    if (touchBarView)
        RQTouchBarController::sharedController().pushTouchBarView(touchBarView);
    // photosButton is the default only in the Photos step; in every other state it is cleanButton,
    // which reads Close once failures show.
    QPushButton *defaultButton = state == State::PhotosStep ? m_ui->photosButton : m_ui->cleanButton;
    defaultButton->setDefault(true);
    if (sheet()->isVisible())
        logState();
}

// The sheet takes the page's size, around its centre, and the page fades in; the first page
// is shown as it is.
void FinalizeWindowController::setCurrentView(QWidget &page)
{
    // The same page again does nothing, so a repeated setState neither resizes nor fades.
    if (&page == m_currentView)
        return;
    const bool replacing = !m_currentView.isNull();
    if (replacing) {
        // A fade still running is stopped, and the outgoing page's graphics effect is removed
        // before the new page shows.
        if (m_pageFade)
            m_pageFade->stop();
        m_currentView->setGraphicsEffect(nullptr);
    }
    showOnlyPage(page);
    const QSize size = pageSize(page);
    // On a visible sheet the size change goes through rq_setContentSize, which is told whether a
    // page is being replaced.
    if (sheet()->isVisible())
        rq_setContentSize(*sheet(), size, replacing);
    else
        sheet()->resize(size); // the sheet is placed over its parent when it opens
    if (replacing)
        m_pageFade = rq_fadeIn(page, fadeMilliseconds);
    m_currentView = &page;
}

// The hidden pages count for nothing in the stack's sizes, so the sheet can be as small as the
// shown page.
void FinalizeWindowController::showOnlyPage(QWidget &page)
{
    QStackedWidget *stack = m_ui->stack;
    for (int index = 0; index < stack->count(); ++index) {
        // E.g. with three pages and the second shown, the first and third get Ignored in both
        // directions and only the second counts for the stack's size.
        const auto policy = stack->widget(index) == &page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        stack->widget(index)->setSizePolicy(policy, policy);
    }
    stack->setCurrentWidget(&page);
}

// The sheet's line in the windows log: its state and the rows it lists, each failed row with
// the message it shows.
void FinalizeWindowController::logState() const
{
    // Fields are built per state; the Photos step and Finished log nothing.
    ScreenFields fields;
    switch (m_state) {
    case State::List:
        fields = {{u"title"_s, m_ui->tableTitleLabel->text()},
                  {u"rows"_s, QString::number(m_model->rowCount())},
                  {u"clean"_s, m_ui->cleanButton->isEnabled() ? u"enabled"_s : u"disabled"_s},
                  {u"summary"_s, m_ui->removalSummaryLabel->text()}};
        // Paths are numbered from 1: path1, path2 and so on.
        for (int row = 0; row < m_model->rowCount(); ++row)
            fields.append({u"path%1"_s.arg(row + 1), RemovalListModel::displayPath(*m_model->fileAt(row))});
        logScreen(2, u"sheet", fields);
        break;
    case State::Removing:
        logScreen(2, u"sheet-removing");
        break;
    case State::Failures:
        fields = {{u"title"_s, m_ui->tableTitleLabel->text()},
                  {u"failed"_s, QString::number(m_model->rowCount())},
                  {u"button"_s, m_ui->cleanButton->text()}};
        // Each failed row is logged with its path and its message, numbered alike: path1 and
        // message1.
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const RQFile &file = *m_model->fileAt(row);
            fields.append({u"path%1"_s.arg(row + 1), RemovalListModel::displayPath(file)});
            fields.append({u"message%1"_s.arg(row + 1), m_model->messageForFile(file)});
        }
        logScreen(2, u"sheet-failures", fields);
        break;
    case State::PhotosStep:
    case State::Finished:
        break;
    }
}

// Esc and the title-bar close: the road a button would take, never a silent end.
void FinalizeWindowController::escapePressed()
{
    // In Failures Esc acts like Close; while removing or once finished it is ignored.
    switch (m_state) {
    case State::List:
    case State::PhotosStep:
        didClickCancelButton();
        break;
    case State::Failures:
        didClickFinishedButton();
        break;
    case State::Removing:
    case State::Finished:
        break;
    }
}

bool FinalizeWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Only the application's Quit event is eaten, and only while removing; every other event goes
    // to the base class.
    if (event->type() == QEvent::Quit && watched == qApp && isRemoving()) {
        refuseQuit();
        event->ignore();
        return true;
    }
    return RQWindowController::eventFilter(watched, event);
}

void FinalizeWindowController::refuseQuit()
{
    QApplication::beep();
    // The label's text is set again on each refused quit, so repeated attempts show one message.
    m_ui->quitRefusedLabel->setText(
        u"%1 cannot quit until the removal ends."_s.arg(QCoreApplication::applicationName()));
}

void FinalizeWindowController::addNotificationObservers()
{
    // The guard makes adding idempotent; Back from the Photos step calls this again.
    if (m_tickObserver)
        return;
    m_tickObserver = NotificationCenter::defaultCenter().addObserver(
        RQDidToggleSelectedNotification, nullptr, this, [this](const Notification &) { selectionDidChange(); });
}

void FinalizeWindowController::removeNotificationObservers()
{
    if (!m_tickObserver)
        return;
    // The token is reset so a later add registers a fresh observer.
    NotificationCenter::defaultCenter().removeObserver(*m_tickObserver);
    m_tickObserver.reset();
}

void FinalizeWindowController::selectionDidChange()
{
    // Notifications that arrive before the window has loaded find no interface and are ignored.
    if (!m_ui)
        return;
    // Clean, on the sheet and on the touch bar, is enabled only while at least one file is ticked.
    const bool enabled = m_model->hasSelectedFile();
    m_ui->cleanButton->setEnabled(enabled);
    m_touchBarCleanButton->setEnabled(enabled);
    updateRemovalSummary();
}

// Before Clean the sheet says how many items go, how much space they free and where they go; a
// deletion for good, which cannot be undone, in bold.
void FinalizeWindowController::updateRemovalSummary()
{
    // The count and the byte total both come from the RemovalList's items, not from the ticked
    // list itself.
    const RemovalList removal(m_model->selectedFiles());
    double bytes = 0;
    for (const auto &item : removal.items())
        bytes += item->fileSize();
    QLabel *summary = m_ui->removalSummaryLabel;
    summary->setText(removalSummaryText(qsizetype(removal.items().size()), bytes, m_handOff));
    QFont font = summary->font();
    // Bold only when the files are deleted rather than trashed.
    font.setBold(!m_handOff.useTrash);
    summary->setFont(font);
}

QString FinalizeWindowController::removalSummaryText(qsizetype count, double bytes, const RemovalHandOff &handOff)
{
    // E.g. one ticked item with trash on and links off reads "1 item (size) will be moved to the
    // Trash."; larger counts use the locale's digit grouping.
    if (count == 0)
        return u"Nothing is ticked."_s;
    const QString items = count == 1 ? u"1 item"_s : u"%1 items"_s.arg(QLocale().toString(count));
    const QString amount = u"%1 (%2)"_s.arg(items, RQMemoryFormatter().stringFromBytes(bytes));
    // The link phrase is empty unless the hand-off asks for hard links.
    const QString links = handOff.useHardLinks ? u", each replaced by a link to the copy that stays"_s : QString();
    if (handOff.useTrash)
        return u"%1 will be moved to the Trash%2."_s.arg(amount, links);
    return u"%1 will be deleted for good%2. This cannot be undone."_s.arg(amount, links);
}

void FinalizeWindowController::didClickFinishedButton()
{
    // After a removal has started, Clean (then labelled Close) only ends the sheet.
    if (m_didClean) {
        finish();
        return;
    }
    // Clean starts the removal only from the list, and stops tick notices so the buttons stay as
    // they are from here on.
    if (m_state != State::List)
        return;
    removeNotificationObservers();
    showPhotosInfoIfNeeded();
}

void FinalizeWindowController::didClickCancelButton()
{
    // Back from the Photos step watches ticks again and refreshes the buttons and summary.
    if (m_state == State::PhotosStep) {
        addNotificationObservers();
        setState(State::List, m_ui->tableContainerView, m_touchBarView.get());
        selectionDidChange();
        return;
    }
    if (m_state != State::List)
        return;
    // Finished is set before the dialog closes, so escapePressed and a pending finish do nothing
    // afterwards.
    m_state = State::Finished;
    m_keyFilter->remove();
    sheet()->done(QDialog::Rejected);
    if (m_didCancelBlock)
        m_didCancelBlock();
}

void FinalizeWindowController::showPhotosInfoIfNeeded()
{
    const auto &files = m_model->files();
    // Every listed file is checked, ticked or not.
    const bool hasPhotosItem
        = std::any_of(files.begin(), files.end(), [](const auto &file) { return file->inPhotosLibrary(); });
    // The Photos step shows only when a current library path is known and such an item is listed;
    // otherwise the removal starts at once.
    if (!RQPhotosLibrary::sharedInstance().currentLibraryPath().isEmpty() && hasPhotosItem) {
        setState(State::PhotosStep, m_ui->photosInfoView, m_touchBarPhotosView.get());
        return;
    }
    deleteSelectedFiles();
}

void FinalizeWindowController::actuallyRemoveFiles()
{
    // Continue, on the sheet or the touch bar, acts only in the Photos step.
    if (m_state != State::PhotosStep)
        return;
    const auto photos = ScriptingBridge::current().applicationWithBundleIdentifier(
        QString::fromLatin1(KMHSPhotosFileRemover::bundleIdentifier));
    // The removal goes ahead only while the Photos app runs; otherwise an alert offers to open it.
    if (photos && photos->isRunning()) {
        deleteSelectedFiles();
        return;
    }
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(),
                                  u"You must open the Photos app first and select 'All Photos' section from the sidebar."_s);
    rq_addButtonWithTitle(*alert, u"Open Photos"_s);
    rq_addButtonWithTitle(*alert, u"Cancel"_s);
    // The weak pointer makes an answer that arrives after the controller is gone do nothing; only
    // the first button, Open Photos, launches the app.
    rq_beginSheetModalForWindow(alert, sheet(), [self = QPointer(this)](qint64 returnCode) {
        if (self && returnCode == AlertFirstButtonReturn)
            self->launchPhotos();
    });
}

void FinalizeWindowController::deleteSelectedFiles()
{
    // The Removing state comes first, so a quit is refused and Esc ignored even while the empty
    // case is settled.
    setState(State::Removing, m_ui->deleteProgressView, m_touchBarRemovingView.get());
    m_touchBarProgressIndicator->startAnimation();
    const auto ticked = m_model->selectedFiles();
    // Set before the check: a removal of nothing must not hand back an earlier removal's answer.
    RQPhotosLibrary::sharedInstance().setHasPhotosFilesSelected(false);
    if (ticked.empty()) {
        // With nothing ticked the sheet ends through finish, reporting the stored totals, which
        // are still zero, without starting the remover.
        finish();
        return;
    }
    RQPhotosLibrary::sharedInstance().setHasPhotosFilesSelected(
        std::any_of(ticked.begin(), ticked.end(), [](const auto &file) { return file->inPhotosLibrary(); }));
    // From now on Clean or Close only ends the sheet.
    m_didClean = true;
    // The bar counts files; e.g. five ticked files start at "Files Removed: 0, Files Remaining:
    // 5".
    m_ui->progressIndicator->setMaximum(int(ticked.size()));
    m_ui->progressIndicator->setValue(0);
    setProgressText(u"Files Removed: 0, Files Remaining: %1"_s.arg(ticked.size()));
    m_fileRemover.setUseTrash(m_handOff.useTrash);
    m_fileRemover.setMakeAliases(m_handOff.useHardLinks);
    m_fileRemover.removeFiles(ticked);
}

void FinalizeWindowController::setProgressText(const QString &text)
{
    m_ui->progressStatusLabel->setText(text);
    m_touchBarRemovalLabel->setText(text);
}

void FinalizeWindowController::fileRemoverDidRemoveFileWithDetails(KMHSFileRemover *, KMHSDetails details)
{
    // Remaining is the total less those removed; e.g. 2 of 5 removed reads "Files Removed: 2,
    // Files Remaining: 3".
    setProgressText(u"Files Removed: %1, Files Remaining: %2"_s.arg(details.filesRemoved)
                        .arg(details.totalFiles - details.filesRemoved));
    m_ui->progressIndicator->setValue(int(details.filesRemoved));
}

void FinalizeWindowController::fileRemoverDidStartCreatingAliases(KMHSFileRemover *)
{
    // A maximum and value of 1 show a full bar for the alias phase, which has no count.
    m_ui->progressIndicator->setMaximum(1);
    m_ui->progressIndicator->setValue(1);
    setProgressText(u"Creating aliases..."_s);
}

void FinalizeWindowController::fileRemoverDidCompleteWithErrors(KMHSFileRemover *, const KMHSErrorDictionary &errors,
                                                                qint64 totalRemoved, quint64 spaceFreed)
{
    setProgressText(u"Finished!"_s);
    // The totals handed back come from the remover's report, not from the ticked list.
    m_totalFreed = double(spaceFreed);
    m_totalDuplicates = totalRemoved;
    // Without errors the sheet ends; with any, the failures page replaces the progress.
    if (errors.isEmpty())
        finish();
    else
        didFinishWithErrors(errors);
}

void FinalizeWindowController::didFinishWithErrors(const KMHSErrorDictionary &errors)
{
    m_model->showFailures(errors);
    // A failure's message is shown whole, and a long one makes its row taller.
    m_ui->tableView->setUniformItemSizes(false);
    // Deferred to a later turn of the event loop: Clean becomes Close, Back and the summary are
    // hidden, and the list page returns in the Failures state.
    QTimer::singleShot(0, this, [this] {
        m_ui->cleanButton->setText(u"Close"_s);
        m_ui->cleanButton->setAccessibleName(u"Close"_s);
        m_ui->cleanButton->setEnabled(true);
        m_ui->backButton->hide();
        m_ui->removalSummaryLabel->hide();
        m_ui->tableTitleLabel->setText(u"The following files could not be removed"_s);
        m_ui->tableSubtitleLabel->setText(u"Some files were unable to be removed because of permission issues or "
                                          u"other applications preventing deletion."_s);
        m_state = State::Failures;
        // No touch bar view is passed, so the removing view stays on the touch bar.
        setState(State::Failures, m_ui->tableContainerView, nullptr);
    });
}

void FinalizeWindowController::finish()
{
    // Deferred, and guarded by the Finished state, so a second call ends nothing twice; the dialog
    // closes before the completion block runs.
    QTimer::singleShot(0, this, [this] {
        if (m_state == State::Finished)
            return;
        m_state = State::Finished;
        m_keyFilter->remove();
        sheet()->done(QDialog::Accepted);
        if (m_didCompleteBlock)
            m_didCompleteBlock(m_totalFreed, m_totalDuplicates,
                               RQPhotosLibrary::sharedInstance().hasPhotosFilesSelected());
    });
}

void FinalizeWindowController::openPhotos()
{
    launchPhotos();
}

void FinalizeWindowController::launchPhotos()
{
    const QString library = RQPhotosLibrary::sharedInstance().currentLibraryPath();
    // Returns quietly when no library path is known or the Photos app is not registered; otherwise
    // the library opens through the URL opener.
    if (library.isEmpty()
        || !ApplicationRegistry::system().applicationWithBundleIdentifier(QString::fromLatin1(KMHSPhotosFileRemover::bundleIdentifier)))
        return;
    m_openUrl(QUrl::fromLocalFile(library));
}

void FinalizeWindowController::contactSupport()
{
    // The support address goes through the same opener, which tests may replace.
    m_openUrl(ApplicationConstants::supportAddress());
}

void FinalizeWindowController::showInFinder()
{
    const QModelIndex current = m_ui->tableView->currentIndex();
    // With no current row nothing is revealed.
    if (current.isValid())
        m_revealer.revealPaths({m_model->fileAt(current.row())->path()}, sheet());
}

QStringList FinalizeWindowController::rowsToActOn(const QModelIndex &clicked) const
{
    QItemSelectionModel *selection = m_ui->tableView->selectionModel();
    QModelIndexList rows = selection->selectedRows();
    // A right click on an unselected row acts on that row alone; on a selected row, or off any
    // row, it acts on the whole selection.
    if (clicked.isValid() && !selection->isSelected(clicked))
        rows = {clicked};
    QStringList paths;
    for (const QModelIndex &row : std::as_const(rows))
        paths.append(m_model->fileAt(row.row())->path());
    return paths;
}

// A popup rather than a nested event loop: the rows are taken now, as the user saw them.
void FinalizeWindowController::showContextMenu(const QPoint &position)
{
    const QStringList paths = rowsToActOn(m_ui->tableView->indexAt(position));
    auto *menu = new QMenu(m_ui->tableView);
    // The menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *reveal = menu->addAction(u"Show in File Manager"_s);
    // With no row to act on, the menu still opens but its action is disabled.
    reveal->setEnabled(!paths.isEmpty());
    // The paths are captured by value, as they were when the menu opened.
    connect(reveal, &QAction::triggered, this, [this, paths] { m_revealer.revealPaths(paths, sheet()); });
    menu->popup(m_ui->tableView->viewport()->mapToGlobal(position));
}

void FinalizeWindowController::tickCurrentRow()
{
    // Only the list takes ticks: once Clean is pressed the files belong to the removal.
    if (m_state != State::List)
        return;
    const QModelIndex current = m_ui->tableView->currentIndex();
    // The tick flips through setData with the check-state role, the same path a click on the box
    // takes.
    if (current.isValid())
        m_model->setData(current, m_model->fileAt(current.row())->isSelected() ? Qt::Unchecked : Qt::Checked,
                         Qt::CheckStateRole);
}

void FinalizeWindowController::quickLook()
{
    // A second request hides a panel that is already visible.
    if (PreviewPanel *panel = PreviewPanel::existingPanel(); panel && panel->isVisible()) {
        panel->toggle();
        return;
    }
    PreviewPanel *panel = PreviewPanel::sharedPreviewPanel(sheet());
    // The panel navigates the list, and its preview is filled before it is shown.
    panel->setNavigationView(m_ui->tableView);
    showCurrentPreview();
    panel->toggle();
    m_ui->tableView->setFocus();
}

void FinalizeWindowController::showCurrentPreview()
{
    PreviewPanel *panel = PreviewPanel::existingPanel();
    // Without an existing panel, changes of the current row do nothing.
    if (!panel)
        return;
    const QModelIndex current = m_ui->tableView->currentIndex();
    if (!current.isValid()) {
        // With no current row the preview is cleared.
        panel->previewView()->clear();
        return;
    }
    const auto file = m_model->fileAt(current.row());
    panel->previewView()->setPreviewItem(file->path(), file->fileName(), file->fileSize());
}
