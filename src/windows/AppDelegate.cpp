/*
 * Runs the launch sequence and answers the menu's commands. Launch is queued to the first turn of
 * the event loop. It registers the welcome-window observers before handing the configuration to
 * RQCore, so a welcome window opened at that point hides a main window made on demand. The main
 * and preferences window controllers are each made once, when first needed, and owned here.
 * Left-over recovery runs on its own serial queue and reports back on the main thread only while
 * this object lives.
 */
#include "windows/AppDelegate.h"

#include "foundation/ApplicationConstants.h"
#include "korrim/RQCConfig.h"
#include "korrim/RQCWelcomeNotifications.h"
#include "korrim/RQCore.h"
#include "foundation/RQDispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/SerialQueue.h"
#include "platform/gui/AlertSheet.h"
#include "removal/LeftOverRecovery.h"
#include "platform/gui/TouchBar.h"
#include "services/Preferences.h"
#include "windows/FinalizeWindowController.h"
#include "windows/MainMenu.h"
#include "windows/MainWindowController.h"
#include "windows/PreferencesWindowController.h"
#include "windows/RQTouchBarController.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

AppDelegate::AppDelegate(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_openUrl(desktopUrlOpener())
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::finishLaunchingOnFirstTurn()
{
    // Queued, so the launch work runs only once the event loop is running.
    QMetaObject::invokeMethod(this, &AppDelegate::applicationDidFinishLaunching,
                              Qt::QueuedConnection);
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (TouchBar *bar = touchBar())
        RQTouchBarController::sharedController().setTouchBar(bar);
    // Registered first, so that a welcome window opened by the next step is heard.
    addRQCNotificationObservers();
    configureMakersFramework();
    MainWindowController &mainWindow = madeMainWindowController();
    // The window may already exist, hidden, from a welcome notification; it is shown only when
    // RQCore allows it.
    if (RQCore::sharedInstance().canShowMainWindow())
        mainWindow.showWindow();
    recoverLeftOversOffTheMainThread();
}

void AppDelegate::recoverLeftOversOffTheMainThread()
{
    m_recoveryQueue = std::make_unique<SerialQueue>(QStringLiteral("com.rovaquin.duplicatefinder.recovery"));
    // The QPointer turns null if this object is destroyed first, so the main-thread callback then
    // does nothing.
    const QPointer<AppDelegate> self(this);
    m_recoveryQueue->async([self] {
        const LeftOverRecovery::Outcome outcome = LeftOverRecovery::recoverLeftOvers();
        // When nothing was recovered, no alert is shown.
        if (outcome.isEmpty())
            return;
        RQDispatchAsyncMain([self, message = outcome.message()] {
            if (self)
                self->tellOfRecoveredLeftOvers(message);
        });
    });
}

void AppDelegate::tellOfRecoveredLeftOvers(const QString &message)
{
    auto *alert = new QMessageBox();
    alert->setText(message);
    rq_addButtonWithTitle(*alert, tr("OK"));
    // The sheet is shown on the main window, which is made here if it does not exist yet.
    rq_beginSheetModalForWindow(alert, madeMainWindowController().mainWindow(), {});
}

TouchBar *AppDelegate::touchBar()
{
    // Null where no touch bar exists; otherwise one bar is made on the first call and kept for the
    // life of this object.
    if (!TouchBar::isAvailable())
        return nullptr;
    if (!m_touchBar)
        m_touchBar = std::make_unique<TouchBar>();
    return m_touchBar.get();
}

void AppDelegate::addRQCNotificationObservers()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(RQCWelcomeNotifications::windowDidOpen(), nullptr, this,
                       [this](const Notification &) { welcomeWindowDidOpen(); });
    center.addObserver(RQCWelcomeNotifications::windowDidClose(), nullptr, this,
                       [this](const Notification &) { welcomeWindowDidClose(); });
}

void AppDelegate::configureMakersFramework()
{
    RQCConfig config;
    config.setAppStoreID(QString::number(ApplicationConstants::storeIdentifier));
    config.setShowsRunAtLoginButton(false);
    RQCore::sharedInstance().applicationDidLaunchWithConfig(config);
}

// A welcome window that the framework opens while it hears of the launch comes before the
// launch sequence makes the main window; the window is made then, so that it is hidden too.
MainWindowController &AppDelegate::madeMainWindowController()
{
    if (!m_mainWindowController) {
        m_mainWindowController = std::make_unique<MainWindowController>();
        if (m_preferences)
            m_mainWindowController->setPreferences(*m_preferences);
        if (m_mainWindowSetUp)
            m_mainWindowSetUp(*m_mainWindowController);
        // The menu lives in the main window's menu bar, so the window is built at once.
        MainMenu::addTo(*m_mainWindowController->mainWindow()->menuBar(), *this);
    }
    return *m_mainWindowController;
}

void AppDelegate::welcomeWindowDidOpen()
{
    madeMainWindowController().orderOut();
}

void AppDelegate::welcomeWindowDidClose()
{
    MainWindowController &mainWindow = madeMainWindowController();
    mainWindow.showWindow();
    mainWindow.mainWindow()->activateWindow();
}

void AppDelegate::openPreferences()
{
    if (!m_preferencesWindowController) {
        // Uses the injected preferences when given, else the shared instance; the controller is
        // made once and reused afterwards.
        Preferences &preferences = m_preferences ? *m_preferences : Preferences::sharedPreferences();
        m_preferencesWindowController = std::make_unique<PreferencesWindowController>(preferences);
    }
    m_preferencesWindowController->showWindow();
}

void AppDelegate::openAbout()
{
    // Goes through openPreferences so that the controller exists before openAbout is called on it.
    openPreferences();
    m_preferencesWindowController->openAbout();
}

void AppDelegate::newScan()
{
    // Before the main window is made, this command does nothing.
    if (m_mainWindowController)
        m_mainWindowController->startAgain();
}

void AppDelegate::rescan()
{
    // As with newScan, nothing happens until the main window controller exists.
    if (m_mainWindowController)
        m_mainWindowController->rescan();
}

void AppDelegate::quit()
{
    // While files are being removed, the finalize window refuses the quit and the application
    // keeps running.
    if (m_mainWindowController && m_mainWindowController->isRemoving()) {
        m_mainWindowController->finalizeWindowController()->refuseQuit();
        return;
    }
    // exit, not quit: quit would first ask every window to close, and the main window asks
    // its quit question on close.
    QCoreApplication::exit(0);
}

void AppDelegate::help()
{
    // Goes through the opener set at construction.
    m_openUrl(ApplicationConstants::supportAddress());
}

void AppDelegate::rateApp()
{
    RQCore::sharedInstance().rateApp();
}

void AppDelegate::followROVAQUIN()
{
    m_openUrl(ApplicationConstants::socialAddress());
}

void AppDelegate::joinMailingList()
{
    RQCore::sharedInstance().showWindow();
}

void AppDelegate::closeWindow()
{
    // Only the preferences window is closed here, and only when it has been made and is visible.
    if (!m_preferencesWindowController)
        return;
    QWidget *window = m_preferencesWindowController->window();
    if (window->isVisible())
        window->close();
}
