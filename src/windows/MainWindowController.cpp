/*
 * Drives the main window through its steps: choosing folders (0), the scan and its statistics (1),
 * the duplicate browser (2) and the finished screen (4), with the removal sheet opened from step
 * 2. goNext and goBack move between steps. Each show method sets m_currentStep, swaps the screen
 * in the background layout through setCurrentView or setCurrentViewController, and updates
 * buttons, the status panel and the touch bar. A scan runs in an RQDuplicateFinder whose callbacks
 * are bound to a ScanSession, so only the current scan reaches the window. eventFilter routes
 * Return to the default buttons and turns window closes into closeRequested; shared services come
 * from optional injected pointers.
 */
#include "windows/MainWindowController.h"

#include "controls/AnimationUtilities.h"
#include "controls/AppColors.h"
#include "controls/KMTouchBarProgressIndicator.h"
#include "controls/MWSpaceLabel.h"
#include "controls/WindowContentSize.h"
#include "foundation/RQDispatch.h"
#include "foundation/RQTimer.h"
#include "photolibraries/RQPhotosLibrary.h"
#include "photolibraries/RQiPhotoLibrary.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/gui/AlertSheet.h"
#include "platform/gui/DecorativePictureAccessible.h"
#include "platform/gui/FileIconProvider.h"
#include "platform/gui/PlainText.h"
#include "platform/gui/ImageLoader.h"
#include "platform/gui/RunningApplications.h"
#include "platform/gui/UserNotifications.h"
#include "scanning/RQIgnoreList.h"
#include "services/Preferences.h"
#include "services/RNSInsomniacHelper.h"
#include "windows/DuplicatesViewController.h"
#include "windows/FinalizeWindowController.h"
#include "windows/FinishedViewController.h"
#include "windows/LCDStatusViewController.h"
#include "windows/RQQuitAppsWindowController.h"
#include "windows/RQTouchBarController.h"
#include "windows/StatsViewController.h"
#include "windows/WindowsLogging.h"

#include "ui_MainWindowController.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Key set in the user defaults by the quit alert's "Do not ask again" box; once it is true,
// closeRequested quits at any step without asking.
const QString MainWindowController::suppressQuitAlertKey = u"SuppressQuitAlert"_s;
// Titles rotated during the processing stage. randomScanningMessage never repeats the title on
// screen, so the list must hold at least two different entries.
const QStringList MainWindowController::scanningMessages = {
    u"Generating file hashes"_s, u"This could take a while"_s, u"Still going..."_s,
    u"Don't worry, we haven't frozen!"_s, u"So, how's your day so far?"_s,
};

namespace {

// The only application identifier the quit-apps sheet is asked about before each scan.
const QString photosBundleIdentifier = u"com.apple.Photos"_s;
// Must match the name FinishedViewController::scanAgain posts.
const QString scanAgainNotification = u"ScanAgain"_s;
// The platform's default duration of a view's fade.
constexpr int fadeMilliseconds = 250;
// Pixel ratio for every drawn image: each pixmap is rendered at twice its logical size.
constexpr qreal imageRatio = 2.0;
// The panel sits between two expanding spacers in the toolbar, so it stays centred at this fixed
// width.
constexpr int statusPanelWidth = 380;

// Used only for log fields, where a button's state is written as a word.
QString enabledText(const QWidget *widget)
{
    return widget->isEnabled() ? u"enabled"_s : u"disabled"_s;
}

QPixmap namedPixmap(const QString &name, const QSize &size)
{
    return ImageLoader::imageNamed(name).pixmap(size, imageRatio);
}

// The shared layers, reached only when nothing was set in their place.
template <typename Layer>
Layer &orShared(Layer *given, Layer &(*shared)())
{
    // The choice is made on every call, so an injected pointer set later takes effect at once.
    return given ? *given : shared();
}

} // namespace

// Application activity and termination go through stored functions, which notifyScanCompleted and
// the closing path call.
MainWindowController::MainWindowController(QObject *parent)
    : RQWindowController(parent),
      m_isActive([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }),
      m_terminate([] { QCoreApplication::quit(); })
{
    // With this object as the observer, any ScanAgain post, such as the finished screen's button,
    // runs startAgain.
    NotificationCenter::defaultCenter().addObserver(scanAgainNotification, nullptr, this,
                                                    [this](const Notification &) { startAgain(); });
}

MainWindowController::~MainWindowController()
{
    // Stops the scan and blocks until the finder has finished, before the members its callbacks
    // report to are destroyed.
    cancelScanAndWait();
    // The window goes first, with the screens placed in it, while their controllers still live.
    if (isWindowLoaded())
        delete window();
}

QMainWindow *MainWindowController::mainWindow()
{
    // The form is loaded as a QMainWindow, so once the window exists the cast succeeds; callers
    // dereference the result directly.
    return qobject_cast<QMainWindow *>(window());
}

void MainWindowController::showWindow()
{
    QMainWindow *shown = mainWindow();
    // A menu bar given after the window was built takes its height from the screen otherwise.
    if (!shown->isVisible())
        rq_setContentSize(*shown, windowSizeForScreen(m_currentScreenSize), false);
    shown->show();
    shown->raise();
    shown->activateWindow();
    // The step-0 screen is logged only on the first show, not each time the window comes back.
    if (!m_shownBefore)
        logStep0();
    m_shownBefore = true;
}

void MainWindowController::orderOut()
{
    mainWindow()->hide();
}

bool MainWindowController::isRemoving() const
{
    // False when no removal sheet controller exists, which is the case outside step 2's sheet and
    // after showFinishedView releases it.
    return m_finalizeWindowController && m_finalizeWindowController->isRemoving();
}

QWidget *MainWindowController::loadWindow()
{
    return loadForm<QMainWindow>(m_form);
}

void MainWindowController::windowDidLoad()
{
    // Order matters: the layout must exist before setCurrentView adds the drop view to it, and the
    // touch bar views and status panel must exist before reset, which disables their buttons and
    // switches the panel.
    Ui::MainWindowController &outlets = *m_form;
    outlets.backgroundView->setBackgroundColor(vx_linedBackgroundColor());
    auto *screenLayout = new QVBoxLayout(outlets.backgroundView);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    // Hidden until setCurrentView puts it in the layout and shows it.
    outlets.dropView->hide();
    outlets.finishedToolbar->hide();
    outlets.contentView->setDelegate(this);
    outlets.contentView->setFocusPolicy(Qt::StrongFocus);
    // The small plus beside the chosen folders' name only repeats what the big picture says.
    DecorativePictureAccessible::markDecorative(*outlets.addImageView);
    makeTouchBarViews();
    placeStatusPanel();
    connectActions();
    // Both the window and the drop area feed their key, close and click events to eventFilter.
    window()->installEventFilter(this);
    outlets.contentView->installEventFilter(this);
    // The window takes the size of each screen; only the results let the user resize it.
    rq_removeResizing(*mainWindow());
    // m_currentView is still null here, so this first screen appears without a fade.
    setCurrentView(outlets.dropView);
    reset();
    RQTouchBarController::sharedController().pushTouchBarView(m_touchBarView.get());
}

void MainWindowController::placeStatusPanel()
{
    // Held by a shared pointer; the duplicate browser is given only a raw pointer to it in
    // showDuplicatesView.
    m_lcdStatusViewController = std::make_shared<LCDStatusViewController>();
    QToolBar *toolbar = m_form->toolbar;
    auto *leading = new QWidget(toolbar);
    leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *trailing = new QWidget(toolbar);
    trailing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(leading);
    // Wide enough for the longest title, "Done! Click next to see the results.".
    QWidget *panel = m_lcdStatusViewController->view();
    panel->setFixedWidth(statusPanelWidth);
    toolbar->addWidget(panel);
    toolbar->addWidget(trailing);
}

void MainWindowController::makeTouchBarViews()
{
    // Each touch bar view is owned by its unique pointer, with the buttons and labels as its
    // children. The two buttons are kept so that reset and the scan can enable them.
    auto makeView = [] { return std::make_unique<QWidget>(); };
    m_touchBarView = makeView();
    auto *start = new QPushButton(u"Start Scan"_s, m_touchBarView.get());
    // Start and Next both call goNext, which decides by the current step what to do.
    connect(start, &QPushButton::clicked, this, &MainWindowController::goNext);
    m_touchBarStartScanButton = start;
    m_touchBarScanningView = makeView();
    auto *scanning = new QHBoxLayout(m_touchBarScanningView.get());
    m_touchBarProgressIndicator = new KMTouchBarProgressIndicator(m_touchBarScanningView.get());
    scanning->addWidget(m_touchBarProgressIndicator);
    scanning->addWidget(new QLabel(u"Scanning"_s, m_touchBarScanningView.get()));
    m_touchBarFinishedScanningView = makeView();
    new QLabel(u"Scan complete"_s, m_touchBarFinishedScanningView.get());
    m_touchBarResultsView = makeView();
    auto *next = new QPushButton(u"Next"_s, m_touchBarResultsView.get());
    connect(next, &QPushButton::clicked, this, &MainWindowController::goNext);
    m_touchBarResultsNextButton = next;
    m_touchBarNoResultsView = makeView();
    new QLabel(u"No duplicates found"_s, m_touchBarNoResultsView.get());
}

void MainWindowController::connectActions()
{
    Ui::MainWindowController &outlets = *m_form;
    connect(outlets.startButton, &QAbstractButton::clicked, this, &MainWindowController::goNext);
    connect(outlets.nextButton, &QAbstractButton::clicked, this, &MainWindowController::goNext);
    connect(outlets.backButton, &QAbstractButton::clicked, this, &MainWindowController::goBack);
    connect(outlets.clearButton, &QAbstractButton::clicked, this, &MainWindowController::clear);
}

namespace {

bool isReturnKey(const QKeyEvent &key)
{
    // The keypad flag is dropped so the keypad's Enter counts as Return; any other modifier, such
    // as Shift, makes the key not count.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// Fields and the like act on Return themselves; it is theirs even when they let it pass. A list
// takes it only to edit its current item: from a list that edits nothing Return goes on to Next.
bool usesReturnKey(const QWidget *widget)
{
    // Example: a list whose current item is editable keeps Return; a list of read-only items, or
    // one with no current index, has no editable flag and lets the key go on.
    if (const auto *list = qobject_cast<const QAbstractItemView *>(widget))
        return list->currentIndex().flags().testFlag(Qt::ItemIsEditable);
    // With no focus widget, every cast yields null, so the key is not claimed.
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

} // namespace

void MainWindowController::pressFocusedButton(QAbstractButton &button)
{
    // A disabled focused button does nothing, but pressDefaultButton still reports the key as
    // handled.
    if (!button.isEnabled())
        return;
    auto *withMenu = qobject_cast<QToolButton *>(&button);
    // A tool button with a menu opens the menu rather than clicking.
    if (withMenu && withMenu->menu())
        withMenu->showMenu();
    else
        button.click();
}

void MainWindowController::setCurrentStep(qint64 step)
{
    m_currentStep = step;
    // The window's content is what a screen reader names first: it says which step shows.
    struct Name
    {
        const char *name;
        const char *description;
    };
    // Indexed by step number: step 3 has empty texts, and the strings are only marked here and
    // translated by tr when used.
    static constexpr Name names[] = {
        {QT_TR_NOOP("Folders to scan"), QT_TR_NOOP("Drop folders here, or press Space to choose them")},
        {QT_TR_NOOP("Scan"), ""},
        {QT_TR_NOOP("Duplicates found"), ""},
        {"", ""},
        {QT_TR_NOOP("Duplicates removed"), ""},
    };
    const Name &name = names[step];
    m_form->contentView->setAccessibleName(tr(name.name));
    m_form->contentView->setAccessibleDescription(tr(name.description));
}

bool MainWindowController::pressDefaultButton(const QKeyEvent &key)
{
    // Return inside a text field, spin box, combo box or editable list stays there.
    if (!isReturnKey(key) || usesReturnKey(QApplication::focusWidget()))
        return false;
    // A focused button takes Return as it takes Space.
    if (auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget())) {
        pressFocusedButton(*focused);
        return true;
    }
    // Start is tried before Next. reset shows Start and hides Next, and starting a scan swaps
    // them, so in those states one of the two answers.
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(m_form->startButton),
                                    static_cast<QAbstractButton *>(m_form->nextButton)}) {
        if (button->isVisibleTo(window()) && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    // Returning false lets the event continue to its normal receiver.
    return false;
}

// MARK: Screens

void MainWindowController::setCurrentView(QWidget *view)
{
    // Setting the screen already shown does nothing, not even a resize.
    if (view == m_currentView)
        return;
    if (!view) {
        Q_ASSERT_X(false, "MainWindowController::setCurrentView", "This must be a non-nil argument");
        qCWarning(windowsLog) << "This must be a non-nil argument";
        return;
    }
    // Only a swap between two screens fades; the first screen appears at once.
    const bool animate = m_currentView != nullptr;
    detachCurrentView();
    QMainWindow &shown = *mainWindow();
    // The view's current size is taken as the screen size, so each screen must already have its
    // size before it is shown.
    m_currentScreenSize = view->size();
    // The resize is animated only for a swap in a visible window. Example: a 600-pixel-high screen
    // in a window with 90 pixels of bars asks for 690.
    rq_setContentSize(shown, windowSizeForScreen(m_currentScreenSize), animate && shown.isVisible());
    m_form->backgroundView->layout()->addWidget(view);
    view->show();
    if (animate)
        fadeIn(view);
    m_currentView = view;
}

void MainWindowController::detachCurrentView()
{
    QWidget *old = m_currentView;
    if (!old)
        return;
    // A fade still running is stopped and its effect removed, so the old screen never leaves half
    // transparent.
    if (m_screenTransition)
        m_screenTransition->stop();
    old->setGraphicsEffect(nullptr);
    old->hide();
    m_form->backgroundView->layout()->removeWidget(old);
    // A screen of a controller goes back to it; the window keeps its own screen.
    if (old != m_form->dropView)
        old->setParent(nullptr);
    m_currentView = nullptr;
    // Releasing the owner comes last, after the old screen has left the layout, so the controller
    // that held the screen can go with it.
    m_currentViewOwner.reset();
}

QSize MainWindowController::windowSizeForScreen(const QSize &screenSize)
{
    // The window is the screen plus what surrounds it: menu bar, toolbar and bottom bar.
    int chrome = m_form->bottomBar->maximumHeight();
    if (!m_form->toolbar->isHidden())
        chrome += m_form->toolbar->sizeHint().height();
    if (const QWidget *menu = mainWindow()->menuWidget(); menu && !menu->isHidden())
        chrome += menu->sizeHint().height();
    return screenSize + QSize(0, chrome);
}

void MainWindowController::fadeIn(QWidget *view)
{
    // The animation is kept so that detachCurrentView can stop it.
    m_screenTransition = rq_fadeIn(*view, fadeMilliseconds);
}

void MainWindowController::setCurrentViewController(const std::shared_ptr<RQViewController> &controller)
{
    // Setting the same controller again changes nothing and sends no appear or disappear calls.
    if (controller == m_currentViewController)
        return;
    const std::shared_ptr<RQViewController> old = m_currentViewController;
    // The order is old will-disappear, new will-appear, the swap, new did-appear, then old
    // did-disappear.
    if (old)
        old->rq_viewWillDisappear();
    if (controller) {
        controller->rq_viewWillAppear();
        setCurrentView(controller->view());
        // Must come after setCurrentView, whose detachCurrentView clears m_currentViewOwner.
        m_currentViewOwner = controller;
        controller->rq_viewDidAppear();
    }
    // With a null controller the screen is left as it is; startAgain puts the drop view in place
    // before passing null.
    if (old)
        old->rq_viewDidDisappear();
    m_currentViewController = controller;
}

void MainWindowController::reset()
{
    Ui::MainWindowController &outlets = *m_form;
    // Returns every control to the state of step 0, with no folders chosen.
    RQTouchBarController::sharedController().setTouchBarViews({m_touchBarView.get()});
    setCurrentStep(0);
    outlets.contentView->setAcceptingDrops(true);
    outlets.contentView->setFocusPolicy(Qt::StrongFocus);
    m_lcdStatusViewController->showAvailableSpaceView();
    outlets.finishedToolbar->hide();
    outlets.backButton->hide();
    outlets.startButton->show();
    // Start stays disabled until enableNextButtonIfNeeded sees chosen folders.
    outlets.startButton->setEnabled(false);
    m_touchBarStartScanButton->setEnabled(false);
    outlets.nextButton->hide();
    outlets.nextButton->setEnabled(false);
    m_touchBarResultsNextButton->setEnabled(false);
    outlets.clearButton->setEnabled(false);
    outlets.clearButton->hide();
    outlets.statusLabel->hide();
    outlets.unreadableLabel->hide();
    resetOpenButton();
    // Drops the finder and the chosen paths but not m_lastScanPaths, which rescan still needs.
    m_duplicateFinder.reset();
    m_scanPaths.reset();
    outlets.contentView->clear();
}

void MainWindowController::resetPostTransition(bool keepStatistics)
{
    // Releases the controllers of steps 2 to 4.
    m_duplicateFinder.reset();
    m_duplicatesViewController.reset();
    m_finalizeWindowController.reset();
    m_finishedViewController.reset();
    // rescan passes true, so the same statistics panel comes back for the new scan.
    if (!keepStatistics)
        m_statsViewController.reset();
}

QStringList MainWindowController::chosenPaths() const
{
    // The dropped and the added paths are merged without duplicates. Example: dropped A and B plus
    // added B and C gives three paths, in the set's order rather than the order chosen.
    QSet<QString> paths = m_form->contentView->filePaths().value_or(QSet<QString>());
    if (m_scanPaths)
        paths.unite(*m_scanPaths);
    return QStringList(paths.cbegin(), paths.cend());
}

void MainWindowController::enableNextButtonIfNeeded()
{
    Ui::MainWindowController &outlets = *m_form;
    const QStringList paths = chosenPaths();
    const bool any = !paths.isEmpty();
    // Folders dropped at another step wait for step 0, whose buttons they light up.
    if (m_currentStep == 0) {
        outlets.clearButton->setEnabled(any);
        outlets.clearButton->setVisible(any);
        outlets.startButton->setEnabled(any);
        m_touchBarStartScanButton->setEnabled(any);
    }
    if (any)
        showChosenFolders(paths);
    else
        resetOpenButton();
    // Only step 0 logs the change, since only its screen shows the chosen folders.
    if (m_currentStep == 0)
        logStep0();
}

void MainWindowController::showChosenFolders(const QStringList &paths)
{
    Ui::MainWindowController &outlets = *m_form;
    outlets.addImageView->show();
    const QSize imageSize = outlets.dropImageView->maximumSize();
    if (paths.size() == 1) {
        const QString &path = paths.constFirst();
        // Example: "/home/u/Pictures" shows "Pictures"; "/" has an empty file name, so the whole
        // path is shown.
        outlets.selectLabel->setText(QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName());
        const QIcon icon = FileIconProvider::iconForFile(path);
        // When the platform has no icon for the path, the bundled generic folder image is used.
        outlets.dropImageView->setPixmap(icon.isNull() ? namedPixmap(u"icon-generic-folder"_s, imageSize)
                                                       : icon.pixmap(imageSize, imageRatio));
        outlets.dropImageView->setAccessibleName(u"Chosen folder"_s);
    } else {
        outlets.selectLabel->setText(u"%1 folders selected"_s.arg(paths.size()));
        // The selected variant: here every system answers as a current one does.
        outlets.dropImageView->setPixmap(namedPixmap(u"icon-generic-folder-multiple-tamsel"_s, imageSize));
        outlets.dropImageView->setAccessibleName(u"Chosen folders"_s);
    }
}

void MainWindowController::resetOpenButton()
{
    Ui::MainWindowController &outlets = *m_form;
    // The same add image is drawn at the sizes of both views, and the small one is hidden until
    // folders are chosen.
    outlets.dropImageView->setPixmap(namedPixmap(u"icon-add"_s, outlets.dropImageView->maximumSize()));
    outlets.dropImageView->setAccessibleName(u"Add a folder"_s);
    outlets.selectLabel->setText(u"Select a folder"_s);
    outlets.addImageView->hide();
    outlets.addImageView->setPixmap(namedPixmap(u"icon-add"_s, outlets.addImageView->maximumSize()));
}

void MainWindowController::clear()
{
    // Clearing both sources and then recomputing disables Start and Clear and restores the open
    // button.
    m_scanPaths.reset();
    m_form->contentView->clear();
    enableNextButtonIfNeeded();
}

void MainWindowController::addScanPaths(const QStringList &paths)
{
    // The set is created on the first add, so an empty set and no set are not the same state.
    if (!m_scanPaths)
        m_scanPaths.emplace();
    for (const QString &path : paths)
        m_scanPaths->insert(path);
    enableNextButtonIfNeeded();
}

void MainWindowController::goNext()
{
    // At step 4 and any other step, Next does nothing.
    switch (m_currentStep) {
    case 0:
        // startScanning returns on its own while a scan runs.
        startScanning();
        break;
    case 1:
        // Only the results lead on; the button is disabled otherwise, Return and the touch bar
        // must not get round that.
        if (m_duplicatesViewController && !isScanning())
            showDuplicatesView();
        break;
    case 2:
        // showFinalizeView returns if the sheet is already open or there are no results.
        showFinalizeView();
        break;
    default:
        break;
    }
}

void MainWindowController::goBack()
{
    // From the browser, Back returns to the statistics screen without rescanning; the scan is
    // over, so it shows the finished state with Next enabled.
    if (m_currentStep == 2) {
        showScanningView();
    } else if (m_currentStep == 1 && !m_hasResults) {
        if (isScanning())
            QApplication::beep();
        else
            startAgainKeepingDrops();
    } else if (m_currentStep == 1) {
        // With results, going back would lose them, so the user is asked first.
        askBeforeGoingBack();
    }
}

void MainWindowController::askBeforeGoingBack()
{
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), u"Are you sure you want to go back?"_s,
                                  QMessageBox::NoButton, window());
    alert->setInformativeText(u"All progress will be lost and you will need to rescan."_s);
    rq_addButtonWithTitle(*alert, u"Go Back"_s);
    alert->setEscapeButton(rq_addButtonWithTitle(*alert, u"Cancel"_s));
    // The QPointer lets the callback do nothing if this controller is gone when the alert ends.
    rq_beginSheetModalForWindow(alert, window(), [controller = QPointer(this)](qint64 returnCode) {
        // Only "Go Back" leaves; Cancel, Esc and an alert closed without a button stay.
        if (MainWindowController *self = controller.data(); self && returnCode == AlertFirstButtonReturn)
            self->startAgain();
    });
    logScreen(int(m_currentStep), u"alert", {{u"message"_s, alert->text()}});
}

void MainWindowController::startAgainKeepingDrops()
{
    // Folders dropped on the no-results screen are kept for the next scan, and so are the
    // folders just scanned, unlike a start over that forgets every folder: what found no copy
    // within itself may hold copies of what the user drops next, and the next scan compares them
    // only while both are chosen. Clear forgets them in one press.
    const std::optional<QSet<QString>> dropped = m_form->contentView->filePaths();
    startAgain();
    if (dropped && !dropped->isEmpty()) {
        m_form->contentView->setFilePaths(dropped);
        enableNextButtonIfNeeded();
    }
}

// Refused with a beep while the removal sheet is open or a scan runs, since either would be cut
// short.
void MainWindowController::startAgain()
{
    if (m_showingFinalizeWindow || isScanning()) {
        QApplication::beep();
        return;
    }
    reset();
    setCurrentView(m_form->dropView);
    // Only the old controller's disappear calls run here; the drop view was already put in place
    // by the line before.
    setCurrentViewController(nullptr);
    // Called with no argument, unlike rescan, which passes true to keep the statistics.
    resetPostTransition();
    logStep0();
}

void MainWindowController::rescan()
{
    // Needs an earlier scan to repeat; otherwise it beeps and changes nothing.
    if (m_showingFinalizeWindow || isScanning() || m_lastScanPaths.isEmpty()) {
        QApplication::beep();
        return;
    }
    reset();
    resetPostTransition(true);
    // reset emptied the drops, so the new scan covers exactly the last scan's paths.
    startScanningWithPaths(m_lastScanPaths);
}

void MainWindowController::showScanningView()
{
    Ui::MainWindowController &outlets = *m_form;
    QMainWindow &shown = *mainWindow();
    setCurrentStep(1);
    outlets.contentView->setFocusPolicy(Qt::NoFocus);
    rq_removeResizing(shown);
    rq_disableFullScreen(shown);
    // Coming back from the browser after a finished scan shows the finished panel with Next
    // enabled. A first scan, or one still running, gets the scanning panel with Next disabled.
    if (m_statsViewController && !m_isScanning) {
        m_lcdStatusViewController->showFinishedView();
        RQTouchBarController::sharedController().pushTouchBarView(m_touchBarFinishedScanningView.get());
        outlets.nextButton->setEnabled(true);
    } else {
        if (!m_statsViewController)
            m_statsViewController = std::make_shared<StatsViewController>();
        m_lcdStatusViewController->showScanningView();
        RQTouchBarController::sharedController().pushTouchBarView(m_touchBarScanningView.get());
        outlets.nextButton->setEnabled(false);
    }
    outlets.statusLabel->setText(QString());
    setCurrentViewController(m_statsViewController);
    logStep1(m_isScanning ? u"scanning" : u"results");
}

void MainWindowController::showDuplicatesView()
{
    Ui::MainWindowController &outlets = *m_form;
    // The results touch bar view goes up before the browser's screen appears.
    RQTouchBarController::sharedController().pushTouchBarView(m_touchBarResultsView.get());
    setCurrentStep(2);
    DuplicatesViewController &browser = *m_duplicatesViewController;
    browser.setLcdStatusViewController(m_lcdStatusViewController.get());
    browser.setStatusLabel(outlets.statusLabel);
    browser.setNextButton(outlets.nextButton);
    browser.setTouchBarNextButton(m_touchBarResultsNextButton);
    outlets.statusLabel->show();
    // The panel still holds the title of an earlier pass through this step; the browser writes
    // its own title and Next buttons at once (and logs them) rather than after its delay.
    browser.actuallyUpdateBottomToolbar();
    m_lcdStatusViewController->showSelectView();
    // A size change still under way would pin the window again when it ends.
    rq_setContentSize(*mainWindow(), rq_contentSize(*mainWindow()), false);
    rq_makeResizable(*mainWindow());
    rq_enableFullScreen(*mainWindow());
    // The browser's controller becomes the owner of the screen, so it lives as long as the screen
    // shows.
    setCurrentViewController(m_duplicatesViewController);
}

void MainWindowController::showFinalizeView()
{
    // Refuses a second sheet, and a press with no results.
    if (m_showingFinalizeWindow || !m_duplicatesViewController)
        return;
    // The browser may ask about groups whose copies are all selected; only a positive answer opens
    // the sheet.
    m_duplicatesViewController->confirmWhollySelectedGroups([controller = QPointer(this)](bool proceed) {
        if (MainWindowController *self = controller.data(); self && proceed)
            self->openRemovalSheet();
    });
}

void MainWindowController::openRemovalSheet()
{
    // Checked again because the answer may arrive after the state has changed.
    if (m_showingFinalizeWindow || !m_duplicatesViewController)
        return;
    DuplicatesViewController &browser = *m_duplicatesViewController;
    browser.didOpenFinalizeView();
    // Set before the sheet opens, so closing the window and starting over are refused until it
    // ends.
    m_showingFinalizeWindow = true;
    const RemovalHandOff handOff = browser.removalHandOff();
    m_finalizeWindowController = FinalizeWindowController::controllerWithSelectedFiles(handOff);
    FinalizeWindowController &sheet = *m_finalizeWindowController;
    const QPointer<MainWindowController> controller(this);
    // Completion clears the flag before the finished screen replaces the browser.
    sheet.setDidCompleteBlock([controller](double totalFreed, qint64 totalDuplicates, bool hasPhotosDupes) {
        if (MainWindowController *self = controller.data()) {
            self->m_showingFinalizeWindow = false;
            self->showFinishedView(totalFreed, totalDuplicates, hasPhotosDupes);
        }
    });
    sheet.setDidCancelBlock([controller] {
        if (MainWindowController *self = controller.data())
            self->removalSheetWasCancelled();
    });
    sheet.setParentWindow(window());
    sheet.beginSheet();
    // The sheet is modal, which keeps the menu's keys from the main window: Quit's key is given
    // to the sheet as well, so that it is answered while the sheet is up.
    if (auto *quit = window()->findChild<QAction *>(u"quit"_s))
        sheet.window()->addAction(quit);
    // The row count is taken from the files handed to the sheet.
    logScreen(2, u"sheet", {{u"rows"_s, QString::number(handOff.files.size())}});
}

void MainWindowController::removalSheetWasCancelled()
{
    // Puts the results touch bar view back as the only one, replacing the sheet's.
    RQTouchBarController::sharedController().setTouchBarViews({m_touchBarResultsView.get()});
    m_showingFinalizeWindow = false;
    if (m_duplicatesViewController)
        m_duplicatesViewController->didCloseFinalizeView();
    logStep2();
}

void MainWindowController::showFinishedView(double totalFreed, qint64 totalDuplicates, bool hasPhotosDupes)
{
    Ui::MainWindowController &outlets = *m_form;
    QMainWindow &shown = *mainWindow();
    setCurrentStep(4);
    outlets.statusLabel->hide();
    outlets.unreadableLabel->hide();
    outlets.backButton->hide();
    outlets.nextButton->hide();
    rq_removeResizing(shown);
    rq_disableFullScreen(shown);
    m_lcdStatusViewController->showCongratsView();
    // The removal results go straight into the finished screen, which reads them when its view
    // loads on the next line.
    m_finishedViewController = FinishedViewController::controllerWithTotalFreed(totalFreed, totalDuplicates, hasPhotosDupes);
    m_finishedViewController->setParentWindow(&shown);
    setCurrentView(m_finishedViewController->view());
    // Set after setCurrentView, whose detach step clears the owner.
    m_currentViewOwner = m_finishedViewController;
    outlets.finishedToolbar->show();
    // The browser's screen has already left the window, so its controller can be released here.
    m_duplicatesViewController.reset();
    // The sheet is still on its way out of the callback that led here.
    RQDispatchAsyncMain([finished = std::move(m_finalizeWindowController)] {});
    // Both labels exist only because view() has already loaded the finished screen above; the size
    // is the first MWSpaceLabel found under it.
    logScreen(4, u"finished", {{u"title"_s, m_finishedViewController->titleLabel()->text()},
                               {u"size"_s, m_finishedViewController->view()->findChild<MWSpaceLabel *>()->text()}});
}

// MARK: Scan

void MainWindowController::startScanningWithPaths(const QStringList &paths)
{
    // Replaces the added paths; startScanning still merges any dropped ones.
    m_scanPaths = QSet<QString>(paths.cbegin(), paths.cend());
    startScanning();
}

void MainWindowController::startScanning()
{
    if (isScanning())
        return;
    // Cleared before each scan; FinishedViewController reads this path to decide whether to offer
    // its photo help.
    RQPhotosLibrary::sharedInstance().setCurrentLibraryPath(QString());
    const QStringList paths = chosenPaths();
    // An injected list of running applications takes the place of the system's when one is set.
    m_quitAppsWindowController = std::make_shared<RQQuitAppsWindowController>(
        m_runningApplications ? *m_runningApplications : RunningApplications::system());
    m_quitAppsWindowController->setApplications({photosBundleIdentifier});
    // With nothing to close, the scan starts at once and the sheet's controller is released.
    if (!m_quitAppsWindowController->shouldDisplay()) {
        actuallyStartScanningWithPaths(paths);
        m_quitAppsWindowController.reset();
        return;
    }
    beginScanAfterQuittingApplications(paths);
}

void MainWindowController::beginScanAfterQuittingApplications(const QStringList &paths)
{
    // Until the sheet has reported and the delayed start has run, a start is under way.
    m_startPending = true;
    RQQuitAppsWindowController &sheet = *m_quitAppsWindowController;
    sheet.beginSheetForWindow(window());
    logScreen(int(m_currentStep), u"quit-apps", {{u"rows"_s, QString::number(sheet.appsToClose().size())}});
    // The sheet is captured by QPointer, so quitApplicationsSheetDidEnd can tell this sheet from
    // one made by a later start.
    sheet.setCompletionBlock([controller = QPointer(this), own = QPointer(&sheet), paths](bool cancelled) {
        if (MainWindowController *self = controller.data())
            self->quitApplicationsSheetDidEnd(own, paths, cancelled);
    });
}

void MainWindowController::quitApplicationsSheetDidEnd(const QPointer<RQQuitAppsWindowController> &sheet,
                                                       const QStringList &paths, bool cancelled)
{
    const QPointer<MainWindowController> controller(this);
    // A cancelled sheet ends the pending start and no scan begins.
    if (cancelled) {
        m_startPending = false;
    } else {
        // Otherwise the scan starts after startDelay on the main thread, with the pending flag
        // cleared first.
        RQDispatchAfterMain([controller, paths] {
            if (MainWindowController *self = controller.data()) {
                self->m_startPending = false;
                self->actuallyStartScanningWithPaths(paths);
            }
        }, startDelay);
    }
    // Only this sheet's controller goes; a later start may have made its own meanwhile.
    RQDispatchAfterMain([controller, sheet] {
        MainWindowController *self = controller.data();
        if (self && sheet && self->m_quitAppsWindowController.get() == sheet.data())
            self->m_quitAppsWindowController.reset();
    }, quitAppsReleaseDelay);
}

void MainWindowController::actuallyStartScanningWithPaths(const QStringList &paths)
{
    // With no paths or a scan already running, nothing changes at all.
    if (paths.isEmpty() || isScanning())
        return;
    Ui::MainWindowController &outlets = *m_form;
    RQTouchBarController::sharedController().pushTouchBarView(m_touchBarScanningView.get());
    m_touchBarProgressIndicator->startAnimation();
    window()->activateWindow();
    // Set before showScanningView, which reads it to pick the scanning panel over the finished
    // one.
    m_isScanning = true;
    showScanningView();
    // Remembered for rescan, before system folders are removed.
    m_lastScanPaths = paths;
    outlets.clearButton->hide();
    outlets.startButton->hide();
    outlets.nextButton->show();
    outlets.nextButton->setEnabled(false);
    StatsViewController &statistics = *m_statsViewController;
    statistics.setTotalDuplicatesFound(0);
    statistics.setTotalFilesScanned(0);
    statistics.totalSpaceLabel()->setIntegerValue(0);
    const Preferences &settings = preferences();
    // Kept on until scanCompletionHandler or cancelScanAndWait disables it.
    insomniacHelper().enableForDuration(-1);
    // A system folder among the roots would end the whole scan; the others are scanned without
    // it. When all are system folders the finder refuses them itself.
    const QStringList refused = systemFoldersAmong(paths);
    QStringList scanned = paths;
    // Example: with A, a system folder and B, the finder gets A and B. If every path is refused,
    // the full list goes to the finder unchanged.
    if (refused.size() < paths.size())
        scanned.removeIf([&refused](const QString &path) { return refused.contains(path); });
    m_duplicateFinder = RQDuplicateFinder::duplicateFinderWithPaths(scanned, settings.minFileSize());
    m_duplicateFinder->setIgnoredExtensions(settings.ignoreList());
    m_duplicateFinder->setIgnoredPaths(settings.ignoredPaths());
    outlets.contentView->setAcceptingDrops(false);
    outlets.unreadableLabel->hide();
    // Every scan gets a new session; callbacks from a replaced session find it is no longer m_scan
    // and do nothing.
    m_scan = std::make_shared<ScanSession>();
    m_scan->statsPanel = m_statsViewController.get();
    m_scan->paths = scanned;
    m_scan->refusedPaths = refused;
    m_hasResults = false;
    installScanCallbacks(*m_duplicateFinder);
    // The callbacks are installed before the start, so no early report is lost.
    m_duplicateFinder->start();
}

void MainWindowController::installScanCallbacks(RQDuplicateFinder &finder)
{
    // Each callback reaches the window only while its own scan is the current one.
    const QPointer<MainWindowController> controller(this);
    const std::shared_ptr<ScanSession> scan = m_scan;
    // Yields the window only while it is alive and its current session is still the one this scan
    // captured.
    auto current = [controller, scan]() -> MainWindowController * {
        MainWindowController *self = controller.data();
        return self && self->m_scan == scan ? self : nullptr;
    };
    // Each callback holds the session's shared pointer, so the session outlives the window's
    // switch to a newer one.
    finder.setCompletionBlock([scan, current](const std::shared_ptr<RQDuplicateFinder> &engine,
                                              const std::optional<Groups> &groups) {
        if (MainWindowController *self = current())
            self->scanCompletionHandler(*scan, engine, groups);
    });
    finder.setProgressBlock([scan, current](qint64 stage, double fraction) {
        if (MainWindowController *self = current())
            self->scanProgressHandler(*scan, stage, fraction);
    });
    finder.setDidScanFileBlock([scan, current](qint64 count) {
        if (MainWindowController *self = current())
            self->scanDidScanFileHandler(*scan, count);
    });
    finder.setDidFindDuplicateBlock([scan, current](qint64 count, double bytes) {
        if (MainWindowController *self = current())
            self->scanDidFindDuplicateHandler(*scan, count, bytes);
    });
    finder.setFailureBlock([scan, current](const std::optional<RQError> &) {
        if (MainWindowController *self = current())
            self->scanFailureHandler(*scan);
    });
}

void MainWindowController::scanProgressHandler(ScanSession &scan, qint64 stage, double fraction)
{
    LCDStatusViewController &status = *m_lcdStatusViewController;
    // The progress bar moves on every report; titles change only when the stage changes.
    status.setProgress(fraction);
    if (stage == scan.stage)
        return;
    // Stage 2 only retitles. Stage 1 stops the scanning timer, retitles, restarts the message
    // rotation and makes the duplicate count flash until the first duplicate arrives.
    if (stage == 2) {
        status.scanningTitleLabel()->setText(u"Looking for duplicates"_s);
    } else if (stage == 1) {
        status.stopScanningTimer();
        status.scanningTitleLabel()->setText(u"Processing scanned files"_s);
        stopMessageTimer(scan);
        // Each tick reaches the window through a QPointer and shows a new title; stopMessageTimer
        // ends it on completion.
        scan.messageTimer = RQTimer::timerWithInterval(messageInterval, true, QVariant(),
                                                       [controller = QPointer(this)](RQTimer &) {
                                                           if (MainWindowController *self = controller.data())
                                                               self->rotateScanningMessage();
                                                       });
        if (scan.statsPanel)
            scan.statsPanel->startFlashingTotalDuplicates();
    }
    // Stored so that repeated reports of the same stage only move the progress bar.
    scan.stage = stage;
    if (stage == 1 || stage == 2)
        logStep1(u"scanning");
}

void MainWindowController::rotateScanningMessage()
{
    m_lcdStatusViewController->scanningTitleLabel()->setText(randomScanningMessage());
}

QString MainWindowController::randomScanningMessage() const
{
    const QString shown = m_lcdStatusViewController->scanningTitleLabel()->text();
    QString message;
    do {
        // The pick repeats until it differs from the title on screen. Example: with five messages,
        // drawing the one shown is rejected and another draw follows.
        message = scanningMessages.at(qsizetype(QRandomGenerator::global()->generate() % scanningMessages.size()));
    } while (message == shown);
    return message;
}

void MainWindowController::scanDidScanFileHandler(ScanSession &scan, qint64 totalFilesScanned)
{
    if (scan.statsPanel)
        scan.statsPanel->setTotalFilesScanned(totalFilesScanned);
}

void MainWindowController::scanDidFindDuplicateHandler(ScanSession &scan, qint64 totalDuplicates, double totalBytes)
{
    if (!scan.statsPanel)
        return;
    // The first duplicate ends the flashing that stage 1 started.
    scan.statsPanel->stopFlashingTotalDuplicates();
    scan.statsPanel->setTotalDuplicatesFound(totalDuplicates);
    scan.statsPanel->setTotalSpaceBytes(totalBytes);
}

void MainWindowController::stopMessageTimer(ScanSession &scan)
{
    // The timer is invalidated before the pointer is dropped, so it stops firing even if it is
    // held elsewhere.
    if (scan.messageTimer)
        scan.messageTimer->invalidate();
    scan.messageTimer.reset();
}

void MainWindowController::scanCompletionHandler(ScanSession &scan, const std::shared_ptr<RQDuplicateFinder> &finder,
                                                 const std::optional<Groups> &groups)
{
    Ui::MainWindowController &outlets = *m_form;
    // A missing result and an empty one both count as no groups.
    const bool foundGroups = groups && !groups->empty();
    if (foundGroups)
        m_hasResults = true;
    insomniacHelper().disable();
    m_isScanning = false;
    m_touchBarProgressIndicator->stopAnimation();
    RQTouchBarController::sharedController().pushTouchBarView(m_touchBarFinishedScanningView.get());
    m_lcdStatusViewController->showFinishedView();
    // Asks the platform to draw attention to the window when the scan ends.
    QApplication::alert(window());
    stopMessageTimer(scan);
    if (scan.statsPanel)
        scan.statsPanel->stopFlashingTotalDuplicates();
    if (finder && finder->skippedIphoto())
        showUnsupportediPhotoAlert();
    notifyScanCompleted(foundGroups);
    showRefusedFolders(scan);
    // Without a finder an empty summary is used, which hides the label.
    showUnreadableItems(finder ? finder->unreadableItems() : RQUnreadableItems::Summary());
    // With no groups, Next stays disabled and only Back is offered.
    if (!foundGroups) {
        showNoResultsState();
        return;
    }
    m_lcdStatusViewController->finishedTitleLabel()->setText(u"Done! Click next to see the results."_s);
    outlets.backButton->show();
    outlets.nextButton->show();
    outlets.nextButton->setEnabled(true);
    m_touchBarResultsNextButton->setEnabled(true);
    // The browser is built now, from the groups and the paths actually scanned, but shown only
    // when Next is pressed.
    m_duplicatesViewController = std::make_shared<DuplicatesViewController>(*groups, scan.paths, preferences());
    logStep1(u"results");
}

QStringList MainWindowController::systemFoldersAmong(const QStringList &paths)
{
    const std::unique_ptr<RQIgnoreList> rules = RQIgnoreList::ignoreList();
    QStringList systemFolders;
    for (const QString &path : paths) {
        // Each path is checked in resolved form, but the path as given is what gets reported.
        if (rules->pathIsChildOfSystemPath(RQDuplicateFinder::resolvedPath(path)))
            systemFolders.append(path);
    }
    return systemFolders;
}

QString MainWindowController::refusedFoldersText(const QStringList &refused, bool noneScanned)
{
    if (refused.isEmpty())
        return QString();
    // noneScanned picks the wording for a scan of nothing but system folders.
    const QString format = noneScanned ? u"These folders were not scanned because they are system folders: %1"_s
                                       : u"These folders were left out because they are system folders: %1"_s;
    return format.arg(refused.join(u", "_s));
}

QString MainWindowController::unreadableItemsText(qint64 count)
{
    // Example: 1 gives the singular text; 1234 with an English locale gives "1,234 folders or
    // files could not be read".
    return count == 1 ? u"1 folder or file could not be read"_s
                      : u"%1 folders or files could not be read"_s.arg(QLocale().toString(count));
}

QString MainWindowController::unreadableItemsTip(const RQUnreadableItems::Summary &unreadable)
{
    QString tip = u"Left out of the comparison:\n"_s + unreadable.firstPaths.join(u'\n');
    // Example: a count of 12 with 5 paths listed adds "and 7 more".
    const qint64 more = unreadable.count - unreadable.firstPaths.size();
    if (more > 0)
        tip += u"\nand %1 more; the system log names each."_s.arg(QLocale().toString(more));
    return tip;
}

void MainWindowController::showUnreadableItems(const RQUnreadableItems::Summary &unreadable)
{
    QLabel *label = m_form->unreadableLabel;
    label->setText(unreadableItemsText(unreadable.count));
    label->setToolTip(rq_plainToolTip(unreadableItemsTip(unreadable)));
    label->setAccessibleDescription(unreadableItemsTip(unreadable));
    // The text is written even at zero, but the label shows only when something could not be read.
    label->setVisible(unreadable.count > 0);
}

void MainWindowController::showRefusedFolders(const ScanSession &scan)
{
    QLabel *label = m_form->statusLabel;
    // The lists keep the same order, so equality means every chosen folder was refused.
    label->setText(refusedFoldersText(scan.refusedPaths, scan.paths == scan.refusedPaths));
    label->setToolTip(rq_plainToolTip(label->text()));
    label->setVisible(!scan.refusedPaths.isEmpty());
}

void MainWindowController::notifyScanCompleted(bool foundGroups)
{
    // No notification while the application is active; the window itself shows the result.
    if (m_isActive())
        return;
    UserNotifications &notifications = userNotifications();
    if (!notifications.isAvailable())
        return;
    // The subtitle reuses the text of the statistics panel's total size label.
    const QString subtitle = foundGroups && m_statsViewController
                                 ? u"Found %1 of duplicates"_s.arg(m_statsViewController->totalSpaceLabel()->text())
                                 : u"No Duplicates Found"_s;
    notifications.deliver(u"Scan Completed"_s, subtitle);
}

void MainWindowController::showUnsupportediPhotoAlert()
{
    const RQiPhotoLibrary &iPhoto = RQiPhotoLibrary::sharedInstance();
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), u"Could not scan iPhoto library"_s,
                                  QMessageBox::NoButton, window());
    alert->setInformativeText(unsupportediPhotoText(iPhoto.iPhotoVersion(), iPhoto.iPhotoSupportedVersion()));
    alert->setEscapeButton(rq_addButtonWithTitle(*alert, u"Okay"_s));
    // The alert has only an Okay button, so no completion work is needed.
    rq_beginSheetModalForWindow(alert, window(), AlertCompletionHandler());
    logScreen(int(m_currentStep), u"alert", {{u"message"_s, alert->text()}});
}

QString MainWindowController::unsupportediPhotoText(const QString &installedVersion, const QString &supportedVersion)
{
    // One substitution for both, so a version that holds "%1" stays as it is.
    return u"The version of iPhoto you're running (%1) is not supported by Marrowick.\n\nMarrowick currently supports iPhoto version %2+"_s
        .arg(installedVersion, supportedVersion);
}

void MainWindowController::scanFailureHandler(ScanSession &)
{
    // A failure ends the scan and shows the no-results state.
    m_isScanning = false;
    showNoResultsState();
}

void MainWindowController::showNoResultsState()
{
    RQTouchBarController::sharedController().pushTouchBarView(m_touchBarNoResultsView.get());
    m_form->contentView->setAcceptingDrops(true);
    m_lcdStatusViewController->showNoDuplicatesView();
    m_form->backButton->show();
    logStep1(u"no-results");
}

void MainWindowController::cancelScanAndWait()
{
    m_startPending = false;
    if (m_scan)
        stopMessageTimer(*m_scan);
    if (m_duplicateFinder) {
        // Cancel only asks the finder to stop; the wait blocks the caller until it has.
        m_duplicateFinder->cancel();
        m_duplicateFinder->waitUntilFinished();
    }
    if (m_isScanning) {
        m_isScanning = false;
        insomniacHelper().disable();
    }
}

// MARK: Drops

void MainWindowController::dropViewFileWasDropped(RQDropView &)
{
    // A drop ends the highlight and recomputes the buttons and the chosen-folder display.
    m_form->dropZoneView->stopAnimation();
    enableNextButtonIfNeeded();
}

void MainWindowController::dropViewDidEnter(RQDropView &)
{
    m_form->dropZoneView->startAnimation();
}

void MainWindowController::dropViewDidExit(RQDropView &)
{
    m_form->dropZoneView->stopAnimation();
}

// MARK: Closing

bool MainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Start and Next are the window's default buttons: the key reaches them on its way up from
    // the focus widget, or before the drop area, which opens the chooser on Return otherwise.
    if ((watched == window() || watched == m_form->contentView) && event->type() == QEvent::KeyPress
        && pressDefaultButton(static_cast<const QKeyEvent &>(*event)))
        return true;
    // While m_terminating is set, closes pass straight through, so quitting is not asked about
    // twice.
    if (watched == window() && event->type() == QEvent::Close && !m_terminating) {
        // When closing is allowed the base filter sees the event; otherwise it is ignored and
        // consumed, and the window stays open.
        if (closeRequested())
            return RQWindowController::eventFilter(watched, event);
        event->ignore();
        return true;
    }
    // The drop area opens the folder chooser only where folders are chosen.
    if (watched == m_form->contentView && m_currentStep != 0
        && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress))
        return true;
    return RQWindowController::eventFilter(watched, event);
}

bool MainWindowController::closeRequested()
{
    // The removal sheet ends by its own buttons; while it is open closing does nothing.
    if (m_showingFinalizeWindow)
        return false;
    // Steps 0 and 4 quit without asking, and so does any step once the alert has been suppressed.
    if (m_currentStep == 0 || m_currentStep == 4 || userDefaults().boolForKey(suppressQuitAlertKey)) {
        m_terminating = true;
        // Quitting closes every window, this one too, which it cannot do while this close
        // is still being handled.
        RQDispatchAsyncMain([controller = QPointer(this)] {
            if (MainWindowController *self = controller.data())
                self->m_terminate();
        });
        return true;
    }
    askBeforeQuitting();
    return false;
}

void MainWindowController::askBeforeQuitting()
{
    // A second close while the alert is up only brings it forward.
    if (m_quitAlert) {
        m_quitAlert->raise();
        return;
    }
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(),
                                  u"Are you sure you want to quit %1?"_s.arg(QCoreApplication::applicationName()),
                                  QMessageBox::NoButton, window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    QPushButton *quitButton = alert->addButton(u"Quit"_s, QMessageBox::AcceptRole);
    alert->setDefaultButton(quitButton);
    alert->setEscapeButton(alert->addButton(u"Cancel"_s, QMessageBox::RejectRole));
    alert->setCheckBox(new QCheckBox(u"Do not ask again"_s, alert));
    connect(alert, &QMessageBox::finished, this, [this, alert, quitButton] {
        // Cancel, Esc or closing the alert leaves the application running.
        if (alert->clickedButton() != quitButton)
            return;
        // The suppression is saved only when the user actually quits.
        if (alert->checkBox()->isChecked()) {
            userDefaults().setObject(true, suppressQuitAlertKey);
            userDefaults().synchronize();
        }
        quit();
    });
    m_quitAlert = alert;
    alert->show();
    logScreen(int(m_currentStep), u"alert", {{u"message"_s, alert->text()}});
}

void MainWindowController::quit()
{
    // Set first, so the close event below passes the filter without asking again.
    m_terminating = true;
    window()->close();
    m_terminate();
}

// MARK: Logging

void MainWindowController::logStep0()
{
    logScreen(0, u"start", {{u"label"_s, m_form->selectLabel->text()}, {u"start"_s, enabledText(m_form->startButton)}});
}

void MainWindowController::logStep2()
{
    logScreen(2, u"select", {{u"status"_s, statusTitle()}, {u"next"_s, enabledText(m_form->nextButton)}});
}

void MainWindowController::logStep1(QStringView state)
{
    ScreenFields fields = {{u"status"_s, statusTitle()}};
    if (m_statsViewController) {
        fields += {{u"scanned"_s, m_statsViewController->freeSpaceLabel()->text()},
                   {u"duplicates"_s, m_statsViewController->usedSpaceLabel()->text()},
                   {u"size"_s, m_statsViewController->totalSpaceLabel()->text()}};
    }
    fields += {{u"back"_s, m_form->backButton->isVisibleTo(window()) ? u"shown"_s : u"hidden"_s},
               {u"next"_s, enabledText(m_form->nextButton)}};
    logScreen(1, state, fields);
}

QString MainWindowController::statusTitle() const
{
    // Reads the status panel's accessible name, or an empty string when it has none.
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(m_lcdStatusViewController->view());
    return panel ? panel->text(QAccessible::Name) : QString();
}

// MARK: Layers

Preferences &MainWindowController::preferences() const
{
    // Uses the injected preferences when set, otherwise the shared ones.
    return orShared(m_preferences, &Preferences::sharedPreferences);
}

UserDefaults &MainWindowController::userDefaults() const
{
    return orShared(m_userDefaults, &UserDefaults::standardUserDefaults);
}

RNSInsomniacHelper &MainWindowController::insomniacHelper() const
{
    return orShared(m_insomniacHelper, &RNSInsomniacHelper::sharedHelper);
}

UserNotifications &MainWindowController::userNotifications() const
{
    return orShared(m_userNotifications, &UserNotifications::shared);
}
