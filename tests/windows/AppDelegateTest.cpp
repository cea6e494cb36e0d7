/*
 * Tests how the application delegate launches and manages its windows, against the fixture's core,
 * which records the calls it receives. The tests cover the first show of the main window on the
 * event loop's first turn, the welcome-window notifications that hold that show back, and the one
 * Preferences window that also shows About. They also cover closeWindow, the touch bar where one
 * is switched on, and the return of items that a cut-short removal left aside. Several tests run
 * TearDown and SetUp themselves to start again with a fresh delegate within one test.
 */
#include "windows/AppDelegate.h"

#include "ui_PreferencesWindowController.h"

#include "korrim/RQCWelcomeNotifications.h"
#include "windows/RQAboutViewController.h"
#include "windows/RQTouchBarController.h"

#include "AppDelegateFixture.h"

#include "platform/FileDescriptor.h"
#include "removal/AsideFolders.h"
#include "removal/LeftOverRecovery.h"
#include "support/EventLoop.h"
#include "support/ScreenCapture.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

using AppDelegateTest = AppDelegateFixture;

TEST_F(AppDelegateTest, TheMainWindowShowsOnTheLoopsFirstTurnWithTheFrameworkConfigured)
{
    delegate().finishLaunchingOnFirstTurn();
    // Nothing happens before the loop turns: there is no controller yet and the core has had no
    // call.
    EXPECT_EQ(delegate().mainWindowController(), nullptr);
    EXPECT_TRUE(core().calls().isEmpty());

    QCoreApplication::processEvents();
    ASSERT_NE(delegate().mainWindowController(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    // The core must hear the launch configuration before it is asked whether the main window may
    // show.
    EXPECT_EQ(core().calls(), (QStringList{u"applicationDidLaunchWithConfig"_s, u"canShowMainWindow"_s}));
    ASSERT_TRUE(core().launchConfig().has_value());
    EXPECT_EQ(core().launchConfig()->appStoreID(), u"1480000018"_s);
    EXPECT_FALSE(core().launchConfig()->showsRunAtLoginButton());
    // Only the main window: no question, no Preferences window.
    const auto windows = QApplication::topLevelWidgets();
    // Counting visible top-level widgets catches any extra window opened during the launch.
    EXPECT_EQ(std::count_if(windows.cbegin(), windows.cend(), [](QWidget *w) { return w->isVisible(); }), 1);
}

TEST_F(AppDelegateTest, AWelcomeWindowKeepsTheMainWindowHiddenUntilItCloses)
{
    struct Case
    {
        const char *name;
        // Posted while the framework hears of the launch, where it opens its welcome window.
        QStringList postedDuringLaunch;
        // Posted after the launch.
        QStringList postedAfterLaunch;
        bool shown;
    };
    const QString opened = RQCWelcomeNotifications::windowDidOpen();
    const QString closed = RQCWelcomeNotifications::windowDidClose();
    const Case cases[] = {
        {"no welcome window yet", {}, {}, false},
        {"opened after the launch, before the first show", {}, {opened}, false},
        {"opened and closed after the launch", {}, {opened, closed}, true},
        {"opened during the launch", {opened}, {}, false},
        {"opened during the launch, closed after it", {opened}, {closed}, true},
        {"opened and closed during the launch", {opened, closed}, {}, true},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        // TearDown then SetUp gives each case a fresh delegate and core, so notifications from one
        // case cannot reach the next.
        TearDown();
        SetUp();
        // The core refuses the show for every case, and the cases differ only in the welcome
        // notifications.
        core().setCanShowMainWindow(false);
        // The handler runs inside applicationDidFinishLaunching and reads the current case by
        // reference.
        core().setLaunchHandler([&](const RQCConfig &) {
            for (const QString &name : entry.postedDuringLaunch)
                postWelcome(name);
        });
        delegate().applicationDidFinishLaunching();
        for (const QString &name : entry.postedAfterLaunch)
            postWelcome(name);

        ASSERT_NE(delegate().mainWindowController(), nullptr);
        EXPECT_TRUE(delegate().mainWindowController()->isWindowLoaded());
        // The window shows exactly in the cases where an opened welcome window has also closed,
        // whether before or after the launch ended.
        EXPECT_EQ(mainWindow()->isVisible(), entry.shown);
        if (entry.shown) {
            // A shown window must also become the active one.
            EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow()));
            EXPECT_EQ(QApplication::activeWindow(), mainWindow());
        }
    }
}

TEST_F(AppDelegateTest, AboutBeforePreferencesMakesOneWindowShowingAbout)
{
    delegate().applicationDidFinishLaunching();
    delegate().openAbout();
    PreferencesWindowController *controller = delegate().preferencesWindowController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(preferencesWindow()->isVisible());
    EXPECT_TRUE(controller->ui().aboutAction->isChecked());
    ASSERT_NE(controller->aboutViewController(), nullptr);
    // Opening About first makes the Preferences window with the About page selected and in view.
    EXPECT_EQ(controller->currentView(), controller->aboutViewController()->view());

    preferencesWindow()->close();
    delegate().openPreferences();
    // After a close, opening Preferences reuses the same controller instead of making a second
    // window.
    EXPECT_EQ(delegate().preferencesWindowController(), controller);
    EXPECT_TRUE(preferencesWindow()->isVisible());
}

TEST_F(AppDelegateTest, CloseWindowClosesOnlyAShownPreferencesWindow)
{
    delegate().applicationDidFinishLaunching();
    // With no Preferences window yet, closeWindow makes none and leaves the main window shown.
    delegate().closeWindow();
    EXPECT_EQ(delegate().preferencesWindowController(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());

    delegate().openPreferences();
    delegate().closeWindow();
    EXPECT_FALSE(preferencesWindow()->isVisible());
    EXPECT_TRUE(mainWindow()->isVisible());

    // Hidden already: nothing more happens.
    delegate().closeWindow();
    EXPECT_FALSE(preferencesWindow()->isVisible());
    EXPECT_TRUE(mainWindow()->isVisible());
}

TEST_F(AppDelegateTest, TheTouchBarIsMadeOnceWhereThereIsOne)
{
    EXPECT_EQ(delegate().touchBar(), nullptr);
    delegate().applicationDidFinishLaunching();
    EXPECT_EQ(RQTouchBarController::sharedController().touchBar(), nullptr);

    // From here to the end of the test touchBarOn stays alive, and TearDown and SetUp give a
    // delegate that launches while it does.
    const TouchBarSwitchedOn touchBarOn;
    TearDown();
    SetUp();
    delegate().applicationDidFinishLaunching();
    TouchBar *bar = delegate().touchBar();
    ASSERT_NE(bar, nullptr);
    // Asking twice returns the same bar, so the bar is made only once.
    EXPECT_EQ(delegate().touchBar(), bar);
    EXPECT_EQ(RQTouchBarController::sharedController().touchBar(), bar);
    EXPECT_EQ(bar->defaultItemIdentifiers().value(0), RQTouchBarController::itemIdentifier);

    // The shared controller forgets the bar with the delegate that owns it.
    TearDown();
    EXPECT_EQ(RQTouchBarController::sharedController().touchBar(), nullptr);
    // SetUp again leaves the fixture set up for the TearDown that follows the test.
    SetUp();
}

namespace {

// The texts a screen reader reads below the accessible object, depth first.
void collectAccessibleTexts(QAccessibleInterface *node, QStringList &texts)
{
    // A null child interface adds nothing.
    if (!node)
        return;
    // Name and value of each node are both gathered, empty ones skipped, the parent before its
    // children.
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Value}) {
        if (const QString text = node->text(kind); !text.isEmpty())
            texts.append(text);
    }
    for (int index = 0; index < node->childCount(); ++index)
        collectAccessibleTexts(node->child(index), texts);
}

} // namespace

// A removal killed with an item aside: the next start puts it back, off the main thread, and tells
// the user once, over the main window; a start after that has nothing to tell.
TEST_F(AppDelegateTest, StartPutsBackWhatACutShortRemovalLeftAsideAndSaysSoOnce)
{
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    // XDG_DATA_HOME points into the test's folder for this test only, and the earlier value is
    // restored at the end.
    qputenv("XDG_DATA_HOME", m_folder.makeFolder(u"share"_s).toLocal8Bit());
    const QString item = m_folder.writeFile(u"data/copies/x"_s, "the only copy");
    {
        // Stands in for a removal killed midway: the file is renamed into a folder beside its own,
        // found by the device and inode of that folder, so it is gone from its place.
        AsideFolders cutShort({QFileInfo(item).path()});
        const FileDescriptor folder(::open(QFile::encodeName(QFileInfo(item).path()).constData(), O_RDONLY | O_DIRECTORY));
        struct stat status {};
        ASSERT_EQ(::fstat(folder.get(), &status), 0);
        const int aside = cutShort.folderBeside(folder.get(), {status.st_dev, status.st_ino});
        ASSERT_GE(aside, 0);
        ASSERT_EQ(::renameat(folder.get(), "x", aside, "x"), 0);
    }
    ASSERT_FALSE(QFileInfo::exists(item));

    // The launch must find the item and put it back, then show a message box as a child of the
    // main window.
    delegate().finishLaunchingOnFirstTurn();
    QMessageBox *alert = nullptr;
    EXPECT_TRUE(processEventsUntil([&] {
        alert = delegate().mainWindowController() ? mainWindow()->findChild<QMessageBox *>() : nullptr;
        return alert && alert->isVisible();
    }));
    ASSERT_TRUE(alert);

    // One item gives the singular wording.
    const QString message = u"A removal of duplicates did not finish. 1 item was put back where it was."_s;
    EXPECT_EQ(alert->text(), message);
    QStringList spoken;
    // The message must be among the texts a screen reader reaches in the box.
    collectAccessibleTexts(QAccessible::queryAccessibleInterface(alert), spoken);
    EXPECT_TRUE(spoken.contains(message)) << spoken.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(item));
    // Captures the box at normal and double scale; the second must be exactly twice the size.
    const auto [single, twice] = ScreenCapture::save(*alert, u"start-recovered-left-overs"_s);
    EXPECT_EQ(twice.size(), single.size() * 2);
    bool closed = false;
    QObject::connect(alert, &QDialog::finished, alert, [&closed] { closed = true; });
    // Return closes the box, and finished sets closed.
    QTest::keyClick(alert, Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&closed] { return closed; }));

    // Told once: nothing is left for a later start to tell.
    EXPECT_TRUE(LeftOverRecovery::recoverLeftOvers().isEmpty());
    // This restore runs only when no ASSERT above has ended the test early.
    qputenv("XDG_DATA_HOME", previousDataHome);
}
