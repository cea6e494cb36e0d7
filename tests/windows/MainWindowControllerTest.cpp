#include "windows/MainWindowController.h"

#include "controls/MWSpaceLabel.h"
#include "controls/WindowContentSize.h"
#include "foundation/RQMemoryFormatter.h"
#include "foundation/RQTimer.h"
#include "platform/gui/PreviewPanel.h"
#include "windows/DuplicateDetailsModel.h"
#include "windows/DuplicateGroupsModel.h"
#include "windows/DuplicatesViewController.h"
#include "windows/FinalizeWindowController.h"
#include "windows/LCDStatusViewController.h"
#include "windows/RQQuitAppsWindowController.h"
#include "windows/SelectionRules.h"
#include "windows/StatsViewController.h"

#include "MainWindowFixture.h"
#include "ResultsFixture.h"
#include "support/AccessibleTree.h"
#include "support/Unprivileged.h"
#include "ui_DuplicatesViewController.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QTextDocument>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QMenuBar>
#include <QPropertyAnimation>
#include <QScreen>
#include <QThread>

#include <functional>

using namespace Qt::StringLiterals;
using namespace mainwindow;

namespace {

class MainWindowControllerTest : public MainWindowFixture
{
protected:
    enum class OnClose { Quits, Asks, Nothing };

    QString buttonState(const QWidget *button)
    {
        if (!button->isVisibleTo(&window()))
            return u"hidden"_s;
        return button->isEnabled() ? u"enabled"_s : u"disabled"_s;
    }

    QWidget *touchBarTop()
    {
        const QList<QWidget *> views = stackViews();
        return views.isEmpty() ? nullptr : views.last();
    }

    // Closes the window as the window system asks it to, and says what came of it.
    OnClose closeOutcome()
    {
        const int terminationsBefore = m_terminations;
        window().close();
        if (QMessageBox *alert = shownAlert()) {
            press(*alert, u"Cancel"_s);
            processEventsUntil([] { return shownAlert() == nullptr; }, 2000);
            return OnClose::Asks;
        }
        processEventsFor(10);
        return m_terminations > terminationsBefore ? OnClose::Quits : OnClose::Nothing;
    }

    // Ticks the first copy of every group of the results browser, which totals them.
    void tickFirstCopies()
    {
        DuplicatesViewController &browser = *controller().duplicatesViewController();
        for (const auto &group : browser.groupsModel()->groups())
            group->duplicates().front()->setSelected(true);
        browser.actuallyUpdateBottomToolbar();
    }

    void openRemovalSheet()
    {
        scan({treeWithDuplicates()});
        controller().goNext();
        tickFirstCopies();
        controller().goNext();
        ASSERT_TRUE(controller().showingFinalizeWindow());
        ASSERT_TRUE(processEventsUntil([this] { return controller().finalizeWindowController()->window()->isVisible(); }));
    }
};

} // namespace

// One row per state of the window: how it is reached, then the buttons, the status panel,
// the top of the touch bar, whether drops are taken, whether the window resizes and what
// closing it does.
TEST_F(MainWindowControllerTest, EachStateShowsItsButtonsPanelsAndCloseQuestion)
{
    struct Row
    {
        const char *state;
        std::function<void()> reach;
        qint64 step;
        const char16_t *start, *clear, *back, *next;
        std::function<QWidget *()> status;
        std::function<QWidget *()> touchBar;
        bool takesDrops;
        bool resizable;
        OnClose onClose;
    };
    LCDStatusViewController *lcd = nullptr;
    auto noScan = [] {};
    auto results = [this] { scan({treeWithDuplicates()}); };
    auto statusView = [&lcd](QWidget *(LCDStatusViewController::*view)()) {
        return [&lcd, view] { return (lcd->*view)(); };
    };
    auto own = [this](QWidget *(MainWindowController::*view)() const) {
        return [this, view] { return (controller().*view)(); };
    };
    const Row rows[] = {
        {"start, nothing chosen", noScan, 0, u"disabled", u"hidden", u"hidden", u"hidden",
         statusView(&LCDStatusViewController::availableSpaceView), own(&MainWindowController::touchBarView), true,
         false, OnClose::Quits},
        {"start, one folder chosen", [this] { choose({treeWithDuplicates()}); }, 0, u"enabled", u"enabled",
         u"hidden", u"hidden", statusView(&LCDStatusViewController::availableSpaceView),
         own(&MainWindowController::touchBarView), true, false, OnClose::Quits},
        {"scanning",
         [this] {
             choose({treeWithDuplicates()});
             QTest::mouseClick(form().startButton, Qt::LeftButton);
         },
         1, u"hidden", u"hidden", u"hidden", u"disabled", statusView(&LCDStatusViewController::scanningView),
         own(&MainWindowController::touchBarScanningView), false, false, OnClose::Asks},
        {"results", results, 1, u"hidden", u"hidden", u"enabled", u"enabled",
         statusView(&LCDStatusViewController::finishedView), own(&MainWindowController::touchBarFinishedScanningView),
         false, false, OnClose::Asks},
        {"no results", [this] { scan({treeWithoutDuplicates()}); }, 1, u"hidden", u"hidden", u"enabled",
         u"disabled", statusView(&LCDStatusViewController::noDuplicatesView),
         own(&MainWindowController::touchBarNoResultsView), true, false, OnClose::Asks},
        {"no results, a system folder refused", [this] { scan({u"/etc"_s}); }, 1, u"hidden", u"hidden", u"enabled",
         u"disabled", statusView(&LCDStatusViewController::noDuplicatesView),
         own(&MainWindowController::touchBarNoResultsView), true, false, OnClose::Asks},
        {"no results, failure handled",
         [this] {
             choose({treeWithoutDuplicates()});
             controller().goNext();
             controller().scanFailureHandler(*controller().currentScan());
         },
         1, u"hidden", u"hidden", u"enabled", u"disabled", statusView(&LCDStatusViewController::noDuplicatesView),
         own(&MainWindowController::touchBarNoResultsView), true, false, OnClose::Asks},
        {"results browser",
         [this] {
             scan({treeWithDuplicates()});
             controller().goNext();
         },
         2, u"hidden", u"hidden", u"enabled", u"disabled", statusView(&LCDStatusViewController::selectView),
         [this] { return controller().duplicatesViewController()->touchBarView(); }, false, true, OnClose::Asks},
        {"back from the results browser",
         [this] {
             scan({treeWithDuplicates()});
             controller().goNext();
             controller().goBack();
         },
         1, u"hidden", u"hidden", u"enabled", u"enabled", statusView(&LCDStatusViewController::finishedView),
         own(&MainWindowController::touchBarFinishedScanningView), false, false, OnClose::Asks},
        {"removal sheet open", [this] { openRemovalSheet(); }, 2, u"hidden", u"hidden", u"enabled", u"enabled",
         statusView(&LCDStatusViewController::selectView), nullptr, false, true, OnClose::Nothing},
        {"finished",
         [this] {
             scan({treeWithDuplicates()});
             controller().goNext();
             controller().showFinishedView(2048, 2, false);
         },
         4, u"hidden", u"hidden", u"hidden", u"hidden", statusView(&LCDStatusViewController::congratsView), nullptr,
         false, false, OnClose::Quits},
        {"new scan from the results",
         [this] {
             scan({treeWithDuplicates()});
             controller().startAgain();
         },
         0, u"disabled", u"hidden", u"hidden", u"hidden", statusView(&LCDStatusViewController::availableSpaceView),
         own(&MainWindowController::touchBarView), true, false, OnClose::Quits},
        {"rescan from the results",
         [this] {
             scan({treeWithDuplicates()});
             controller().rescan();
         },
         1, u"hidden", u"hidden", u"hidden", u"disabled", statusView(&LCDStatusViewController::scanningView),
         own(&MainWindowController::touchBarScanningView), false, false, OnClose::Asks},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        makeWindow();
        lcd = controller().lcdStatusViewController();
        row.reach();
        finishTransitions();
        EXPECT_EQ(controller().currentStep(), row.step);
        EXPECT_EQ(buttonState(form().startButton), QString::fromUtf16(row.start));
        EXPECT_EQ(buttonState(form().clearButton), QString::fromUtf16(row.clear));
        EXPECT_EQ(buttonState(form().backButton), QString::fromUtf16(row.back));
        EXPECT_EQ(buttonState(form().nextButton), QString::fromUtf16(row.next));
        EXPECT_EQ(lcd->currentView(), row.status());
        if (row.touchBar) {
            EXPECT_EQ(touchBarTop(), row.touchBar());
        }
        EXPECT_EQ(form().contentView->acceptingDrops(), row.takesDrops);
        EXPECT_EQ(rq_isResizable(window()), row.resizable);
        EXPECT_EQ(closeOutcome(), row.onClose);
        if (row.onClose != OnClose::Quits) {
            EXPECT_TRUE(window().isVisible());
        }
        closeAlerts();
    }
}

TEST_F(MainWindowControllerTest, ProgressTitlesAndRotatingMessagesFollowTheStages)
{
    controller().showScanningView();
    LCDStatusViewController &status = *controller().lcdStatusViewController();
    StatsViewController &statistics = *controller().statsViewController();
    MainWindowController::ScanSession scan;
    scan.statsPanel = &statistics;

    controller().scanProgressHandler(scan, 0, 0.25);
    EXPECT_EQ(status.scanningTitleLabel()->text(), u"Scanning"_s);
    EXPECT_EQ(scan.messageTimer, nullptr);

    controller().scanProgressHandler(scan, 1, 0.1);
    EXPECT_EQ(status.scanningTitleLabel()->text(), u"Processing scanned files"_s);
    ASSERT_NE(scan.messageTimer, nullptr);
    EXPECT_TRUE(scan.messageTimer->repeats());
    EXPECT_DOUBLE_EQ(scan.messageTimer->interval(), 10.0);
    EXPECT_TRUE(statistics.isPulsing());
    const std::shared_ptr<RQTimer> timer = scan.messageTimer;
    // The same stage again changes nothing but the bar.
    controller().scanProgressHandler(scan, 1, 0.2);
    EXPECT_EQ(scan.messageTimer, timer);

    QString shown = status.scanningTitleLabel()->text();
    for (int tick = 0; tick < 20; ++tick) {
        timer->didFinishBlock()(*timer);
        const QString next = status.scanningTitleLabel()->text();
        EXPECT_NE(next, shown) << "tick " << tick;
        EXPECT_TRUE(MainWindowController::scanningMessages.contains(next)) << next.toStdString();
        shown = next;
    }

    controller().scanProgressHandler(scan, 2, 0.5);
    EXPECT_EQ(status.scanningTitleLabel()->text(), u"Looking for duplicates"_s);

    controller().scanDidScanFileHandler(scan, 1234);
    EXPECT_EQ(statistics.freeSpaceLabel()->text(), QLocale().toString(1234));
    controller().scanDidFindDuplicateHandler(scan, 3, 2'500'000);
    // The fade under way ends, and no other follows.
    auto endPulse = [&statistics] {
        if (QPropertyAnimation *pulse = statistics.pulse())
            pulse->setCurrentTime(pulse->totalDuration());
    };
    endPulse();
    EXPECT_FALSE(statistics.isPulsing());
    EXPECT_EQ(statistics.usedSpaceLabel()->text(), u"3"_s);
    EXPECT_TRUE(statistics.totalSpaceLabel()->text().startsWith(u"2.5"_s)) << statistics.totalSpaceLabel()->text().toStdString();

    controller().scanCompletionHandler(scan, nullptr, MainWindowController::Groups());
    EXPECT_EQ(scan.messageTimer, nullptr);
    EXPECT_EQ(timer->timer(), nullptr);
    endPulse();
    EXPECT_FALSE(statistics.isPulsing());
}

TEST_F(MainWindowControllerTest, ScanCompletedIsNotifiedOnlyWhileTheApplicationIsBehind)
{
    struct Case
    {
        bool active;
        bool withGroups;
        bool refused;
        const char16_t *delivered;
    };
    const Case cases[] = {
        {true, true, false, nullptr},
        {true, false, false, nullptr},
        {false, false, false, u"Scan Completed / No Duplicates Found"},
        {false, false, true, u"Scan Completed / No Duplicates Found"},
        {false, true, false, u"Scan Completed / Found 2.0KB of duplicates"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.delivered ? QString::fromUtf16(testCase.delivered).toStdString() : "none");
        makeWindow();
        m_notifications.delivered.clear();
        m_active = testCase.active;
        controller().showScanningView();
        MainWindowController::ScanSession scan;
        scan.statsPanel = controller().statsViewController();
        scan.paths = {u"/r"_s};
        std::optional<MainWindowController::Groups> groups;
        if (!testCase.refused)
            groups.emplace();
        if (testCase.withGroups) {
            groups->push_back(results::filesGroup(u"/r"_s, u"a.txt"_s, 2, 2000));
            controller().scanDidFindDuplicateHandler(scan, 1, 2000);
        }
        controller().scanCompletionHandler(scan, nullptr, groups);
        EXPECT_EQ(controller().hasResults(), testCase.withGroups);
        if (testCase.delivered) {
            ASSERT_EQ(m_notifications.delivered.size(), 1u);
            EXPECT_EQ(m_notifications.delivered.front(), QString::fromUtf16(testCase.delivered));
        } else {
            EXPECT_TRUE(m_notifications.delivered.empty());
        }
    }
}

TEST_F(MainWindowControllerTest, TheiPhotoAlertKeepsAVersionThatLooksLikeAPlaceholder)
{
    EXPECT_EQ(MainWindowController::unsupportediPhotoText(u"9.%1"_s, u"9.6"_s),
              u"The version of iPhoto you're running (9.%1) is not supported by Marrowick.\n\n"
              u"Marrowick currently supports iPhoto version 9.6+"_s);
    EXPECT_TRUE(MainWindowController::unsupportediPhotoText(QString(), u"%2"_s).endsWith(u"version %2+"_s));
}

TEST_F(MainWindowControllerTest, TheQuitQuestionAndItsSuppression)
{
    using Answer = std::function<void(QMessageBox &)>;
    auto button = [](const QString &title) -> Answer { return [title](QMessageBox &alert) { press(alert, title); }; };
    auto key = [](Qt::Key pressed) -> Answer { return [pressed](QMessageBox &alert) { QTest::keyClick(&alert, pressed); }; };
    struct Case
    {
        const char *name;
        bool suppressedBefore;
        Answer answer; // none: no question expected
        bool tick;
        bool quits;
        bool suppressedAfter;
    };
    const Case cases[] = {
        {"cancelled, ticked", false, button(u"Cancel"_s), true, false, false},
        {"Esc", false, key(Qt::Key_Escape), false, false, false},
        {"quit", false, button(u"Quit"_s), false, true, false},
        {"Return", false, key(Qt::Key_Return), false, true, false},
        {"quit, ticked", false, button(u"Quit"_s), true, true, true},
        {"suppressed", true, nullptr, false, true, true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        m_defaults.setObject(testCase.suppressedBefore ? QVariant(true) : QVariant(), MainWindowController::suppressQuitAlertKey);
        makeWindow();
        controller().showScanningView();
        const int terminationsBefore = m_terminations;
        window().close();
        QMessageBox *alert = shownAlert();
        if (testCase.answer) {
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->text(), u"Are you sure you want to quit marrowick-tests?"_s);
            EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal);
            ASSERT_NE(alert->checkBox(), nullptr);
            alert->checkBox()->setChecked(testCase.tick);
            testCase.answer(*alert);
        } else {
            EXPECT_EQ(alert, nullptr);
        }
        processEventsFor(10);
        EXPECT_EQ(m_terminations > terminationsBefore, testCase.quits);
        EXPECT_EQ(window().isVisible(), !testCase.quits);
        EXPECT_EQ(m_defaults.boolForKey(MainWindowController::suppressQuitAlertKey), testCase.suppressedAfter);
        closeAlerts();
    }
}

// Only "Go Back" leaves the results; Cancel, Esc and an alert ended without a button stay.
TEST_F(MainWindowControllerTest, TheBackAlertGoesBackOnlyByItsFirstButton)
{
    struct Case
    {
        const char *name;
        std::function<void(QMessageBox &)> answer;
        qint64 step;
    };
    const Case cases[] = {
        {"Go Back", [](QMessageBox &alert) { press(alert, u"Go Back"_s); }, 0},
        {"Cancel", [](QMessageBox &alert) { press(alert, u"Cancel"_s); }, 1},
        {"Return", [](QMessageBox &alert) { QTest::keyClick(&alert, Qt::Key_Return); }, 0},
        {"Esc", [](QMessageBox &alert) { QTest::keyClick(&alert, Qt::Key_Escape); }, 1},
        {"no button", [](QMessageBox &alert) { alert.done(0); }, 1},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        makeWindow();
        scan({treeWithDuplicates()});
        QTest::mouseClick(form().backButton, Qt::LeftButton);
        QMessageBox *alert = waitForAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), u"Are you sure you want to go back?"_s);
        EXPECT_EQ(alert->informativeText(), u"All progress will be lost and you will need to rescan."_s);
        testCase.answer(*alert);
        processEventsUntil([] { return shownAlert() == nullptr; }, 2000);
        EXPECT_EQ(controller().currentStep(), testCase.step);
        EXPECT_EQ(controller().hasResults() && testCase.step == 1, testCase.step == 1);
    }
}

// Back, New Scan and Rescan only beep while a scan runs, and Back without results leads to
// step 0 at once.
TEST_F(MainWindowControllerTest, NavigationWaitsForTheScanToEnd)
{
    const QString tree = treeWithoutDuplicates();
    choose({tree});
    controller().goNext();
    ASSERT_TRUE(controller().isScanning());
    controller().goBack();
    controller().startAgain();
    controller().rescan();
    EXPECT_EQ(controller().currentStep(), 1);
    EXPECT_TRUE(controller().isScanning());
    ASSERT_TRUE(processEventsUntil([this] { return !controller().isScanning(); }));
    QTest::mouseClick(form().backButton, Qt::LeftButton);
    EXPECT_EQ(controller().currentStep(), 0);
    EXPECT_EQ(shownAlert(), nullptr);
    // Rescan scans the last folders again, from any step.
    controller().rescan();
    EXPECT_TRUE(controller().isScanning());
    EXPECT_EQ(controller().lastScanPaths(), QStringList{tree});
}

// Mend: a second Start between the end of the quit-applications sheet and the delayed start
// used to start a second finder, whose state the first one's completion then ended.
TEST_F(MainWindowControllerTest, AStartPendingBehindTheQuitApplicationsSheetCountsAsScanning)
{
    m_applications.launchPhotos();
    choose({treeWithDuplicates()});
    QTest::mouseClick(form().startButton, Qt::LeftButton);
    RQQuitAppsWindowController *sheet = controller().quitAppsWindowController();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->window()->isVisible());
    EXPECT_TRUE(controller().isScanning());

    m_applications.quitAll();
    sheet->updateRunningApplications();
    // The sheet has ended; it reports 0.3 s later and the scan starts 0.3 s after that. Start is
    // pressed again meanwhile.
    EXPECT_FALSE(sheet->window()->isVisible());
    controller().goNext();
    controller().actuallyStartScanningWithPaths({treeWithoutDuplicates()});
    EXPECT_EQ(controller().duplicateFinder(), nullptr);
    EXPECT_EQ(controller().quitAppsWindowController(), sheet);

    ASSERT_TRUE(processEventsUntil([this] { return controller().duplicateFinder() != nullptr; }));
    const std::shared_ptr<RQDuplicateFinder> finder = controller().duplicateFinder();
    ASSERT_TRUE(processEventsUntil([this] { return !controller().isScanning(); }));
    EXPECT_EQ(controller().duplicateFinder(), finder);
    EXPECT_TRUE(controller().hasResults());
    EXPECT_EQ(controller().lcdStatusViewController()->currentView(),
              controller().lcdStatusViewController()->finishedView());
    EXPECT_TRUE(processEventsUntil([this] { return controller().quitAppsWindowController() == nullptr; }));
}

// Mend: the 0.5 s clean-up after a sheet dropped whichever sheet was current by then.
TEST_F(MainWindowControllerTest, TheCleanUpAfterACancelledSheetLeavesALaterSheetAlone)
{
    m_applications.launchPhotos();
    choose({treeWithDuplicates()});
    controller().goNext();
    RQQuitAppsWindowController *first = controller().quitAppsWindowController();
    ASSERT_NE(first, nullptr);
    first->cancel();
    EXPECT_FALSE(controller().isScanning());
    EXPECT_EQ(controller().currentStep(), 0);

    controller().goNext();
    RQQuitAppsWindowController *second = controller().quitAppsWindowController();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    processEventsFor(700);
    EXPECT_EQ(controller().quitAppsWindowController(), second);
    EXPECT_TRUE(second->window()->isVisible());
    second->cancel();
}

// Mend: the no-results screen takes drops, and Back used to forget them.
TEST_F(MainWindowControllerTest, FoldersDroppedOnTheNoResultsScreenWaitAtStep0)
{
    const QString scanned = treeWithoutDuplicates();
    scan({scanned});
    ASSERT_TRUE(form().contentView->acceptingDrops());
    const QString dropped = m_folder.makeFolder(u"later"_s);
    choose({dropped});
    // Nothing of step 0 shows at step 1.
    EXPECT_FALSE(form().clearButton->isVisibleTo(&window()));
    EXPECT_FALSE(form().startButton->isVisibleTo(&window()));

    QTest::mouseClick(form().backButton, Qt::LeftButton);
    EXPECT_EQ(controller().currentStep(), 0);
    EXPECT_EQ(form().selectLabel->text(), u"2 folders selected"_s);
    EXPECT_TRUE(form().startButton->isEnabled());
    EXPECT_TRUE(form().clearButton->isVisibleTo(&window()));
    QTest::mouseClick(form().startButton, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return !controller().isScanning(); }));
    QStringList scannedNow = controller().lastScanPaths();
    scannedNow.sort();
    EXPECT_EQ(scannedNow, QStringList({dropped, scanned}));
}

// The window-modal removal sheet must end by its own buttons: a close request meanwhile
// neither closes the window nor asks anything.
TEST_F(MainWindowControllerTest, ClosingWhileTheRemovalSheetIsOpenDoesNothing)
{
    openRemovalSheet();
    window().close();
    QCloseEvent close;
    QCoreApplication::sendEvent(&window(), &close);
    processEventsFor(20);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(m_terminations, 0);
    EXPECT_TRUE(controller().finalizeWindowController()->window()->isVisible());
}

TEST_F(MainWindowControllerTest, StepZeroShowsTheChosenFolders)
{
    const QString one = m_folder.makeFolder(u"Pictures"_s);
    const QString two = m_folder.makeFolder(u"Music"_s);
    EXPECT_EQ(form().selectLabel->text(), u"Select a folder"_s);
    EXPECT_FALSE(form().addImageView->isVisibleTo(&window()));
    choose({one});
    EXPECT_EQ(form().selectLabel->text(), u"Pictures"_s);
    EXPECT_TRUE(form().addImageView->isVisibleTo(&window()));
    choose({two});
    EXPECT_EQ(form().selectLabel->text(), u"2 folders selected"_s);
    controller().addScanPaths({m_folder.makeFolder(u"Videos"_s)});
    EXPECT_EQ(form().selectLabel->text(), u"3 folders selected"_s);
    QTest::mouseClick(form().clearButton, Qt::LeftButton);
    EXPECT_EQ(form().selectLabel->text(), u"Select a folder"_s);
    EXPECT_FALSE(form().startButton->isEnabled());
    EXPECT_FALSE(form().clearButton->isVisibleTo(&window()));
}

TEST_F(MainWindowControllerTest, TabAndReturnFollowTheShownButtons)
{
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto chain = [this] {
        form().contentView->setFocus();
        QStringList names;
        for (int step = 0; step < 4; ++step) {
            QWidget *focus = QApplication::focusWidget();
            names.append(focus ? focus->objectName() : u"none"_s);
            QTest::keyClick(focus ? focus : &window(), Qt::Key_Tab);
        }
        return names;
    };
    choose({treeWithDuplicates()});
    EXPECT_EQ(chain(), QStringList({u"contentView"_s, u"clearButton"_s, u"startButton"_s, u"contentView"_s}));

    form().contentView->setFocus();
    QTest::keyClick(form().contentView, Qt::Key_Return);
    ASSERT_TRUE(controller().isScanning());
    ASSERT_TRUE(processEventsUntil([this] { return !controller().isScanning(); }));
    form().nextButton->setFocus();
    QStringList results;
    for (int step = 0; step < 2; ++step) {
        results.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(results, QStringList({u"nextButton"_s, u"backButton"_s}));
    // Return presses the focused button: Back, which asks first; then Next, which goes on.
    form().backButton->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QMessageBox *question = waitForAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), u"Are you sure you want to go back?"_s);
    press(*question, u"Cancel"_s);
    ASSERT_TRUE(processEventsUntil([] { return shownAlert() == nullptr; }, 2000));
    form().nextButton->setFocus();
    QTest::keyClick(form().nextButton, Qt::Key_Return);
    EXPECT_EQ(controller().currentStep(), 2);
    EXPECT_FALSE(form().startButton->accessibleName().isEmpty());
    EXPECT_FALSE(form().contentView->accessibleName().isEmpty());
}

// Quitting while a large tree is scanned: the window's teardown stops the finder, waits for
// it and lets the computer sleep again, and nothing of the scan reaches the window afterwards.
TEST_F(MainWindowControllerTest, QuittingDuringAScanStopsTheFinderAndWaitsForIt)
{
    // 200,000 names for 400 files, each made with one system call: writing 200,000 files took
    // minutes under the sanitizers.
    const QString root = m_folder.makeFolder(u"huge"_s);
    for (int folder = 0; folder < 400; ++folder) {
        const QByteArray folderPath = QStringLiteral("%1/f%2").arg(root).arg(folder).toLocal8Bit();
        ASSERT_EQ(::mkdir(folderPath.constData(), 0700), 0);
        const QByteArray original = m_folder.writeFile(u"originals/%1"_s.arg(folder), "x").toLocal8Bit();
        for (int file = 0; file < 500; ++file) {
            const QByteArray name = folderPath + "/n" + QByteArray::number(file);
            ASSERT_EQ(::link(original.constData(), name.constData()), 0) << name.constData();
        }
    }
    choose({root});
    controller().goNext();
    const std::shared_ptr<RQDuplicateFinder> finder = controller().duplicateFinder();
    ASSERT_NE(finder, nullptr);
    EXPECT_TRUE(m_insomniac.enabled());
    ASSERT_TRUE(processEventsUntil([&] { return finder->totalFilesScanned() > 0; }));

    controller().cancelScanAndWait();
    EXPECT_TRUE(finder->isCancelled());
    EXPECT_FALSE(controller().isScanning());
    EXPECT_FALSE(m_insomniac.enabled());
    const QString counted = controller().statsViewController()->freeSpaceLabel()->text();
    processEventsFor(50);
    EXPECT_EQ(controller().statsViewController()->freeSpaceLabel()->text(), counted);
    EXPECT_EQ(controller().lcdStatusViewController()->currentView(),
              controller().lcdStatusViewController()->scanningView());
    EXPECT_LT(finder->totalFilesScanned(), 200'000);

    // The same through the window's destruction, with a second scan under way.
    controller().rescan();
    const std::shared_ptr<RQDuplicateFinder> second = controller().duplicateFinder();
    ASSERT_NE(second, finder);
    m_controller.reset();
    EXPECT_TRUE(second->isCancelled());
    EXPECT_FALSE(m_insomniac.enabled());
    processEventsFor(20);
}

// A missing screen is a programming error: a debug build stops on it; a release build says so
// in the log and keeps the screen it shows.
TEST_F(MainWindowControllerTest, ANullScreenChangesNothing)
{
#ifdef QT_NO_DEBUG
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { messages.append(message); });
    QWidget *shown = controller().currentView();
    controller().setCurrentView(nullptr);
    qInstallMessageHandler(previous);
    EXPECT_EQ(controller().currentView(), shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(messages.contains(u"This must be a non-nil argument"_s)) << messages.join(u'|').toStdString();
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(controller().setCurrentView(nullptr), "This must be a non-nil argument");
#endif
}

// The window takes each screen's size around it: toolbar, bottom bar and a menu bar given by
// the application before the window is shown.
TEST_F(MainWindowControllerTest, EachScreenGetsItsOwnSize)
{
    m_controller.reset();
    m_controller = std::make_unique<MainWindowController>();
    controller().setPreferences(m_preferences);
    controller().setUserDefaults(m_defaults);
    controller().setInsomniacHelper(m_insomniac);
    controller().mainWindow()->menuBar()->addMenu(u"File"_s);
    controller().showWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(form().backgroundView->size(), QSize(600, 340));

    controller().showScanningView();
    finishTransitions();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(form().backgroundView->size(), QSize(600, 150));
}

// Mend: the status panel keeps the results browser's title between scans, so a second pass
// through the results showed (and logged) the last removal's total until the browser's delayed
// total replaced it.
TEST_F(MainWindowControllerTest, ASecondPassThroughTheResultsShowsItsOwnTitleAtOnce)
{
    openRemovalSheet();
    controller().finalizeWindowController()->didClickCancelButton();
    ASSERT_TRUE(processEventsUntil([this] { return !controller().showingFinalizeWindow(); }));
    controller().showFinishedView(2048, 1, false);
    controller().rescan();
    ASSERT_TRUE(processEventsUntil([this] { return !controller().isScanning(); }));
    ASSERT_TRUE(controller().hasResults());
    QLabel *title = controller().lcdStatusViewController()->selectTitleLabel();
    ASSERT_TRUE(title->text().endsWith(u" will be made available"_s)) << title->text().toStdString();

    // No event is processed between Next and the checks, so no timer of the browser runs.
    controller().goNext();
    EXPECT_EQ(controller().currentStep(), 2);
    EXPECT_EQ(title->text(), u"Select files to remove"_s);
    EXPECT_EQ(buttonState(form().nextButton), u"disabled"_s);
}

// Mend: the window grows around its centre when the results come in, which took its frame off
// the screen's top-left where no window manager puts it back.
TEST_F(MainWindowControllerTest, AWindowGrowingAtTheScreensCornerStaysOnTheScreen)
{
    scan({treeWithDuplicates()});
    finishTransitions();
    const QRect available = window().screen()->availableGeometry();
    window().move(available.topLeft());
    ASSERT_EQ(window().frameGeometry().topLeft(), available.topLeft());

    controller().goNext();
    finishTransitions();
    EXPECT_EQ(controller().currentStep(), 2);
    EXPECT_GT(window().width(), 600);
    EXPECT_TRUE(available.contains(window().frameGeometry()))
        << window().frameGeometry().x() << "," << window().frameGeometry().y() << " "
        << window().frameGeometry().width() << "x" << window().frameGeometry().height();
}

// Return and Enter, sent through the window as the window system sends them, press the enabled
// one of Start and Next, unless the focus widget takes Return itself; with neither enabled they
// do only what the focus widget does with them.
TEST_F(MainWindowControllerTest, ReturnPressesTheEnabledDefaultButtonUnlessTheFocusTakesIt)
{
    struct Row
    {
        const char *state;
        std::function<void()> reach;
        std::function<QWidget *()> focus;
        qint64 stepAfter;
        bool sheetOpen;
        bool chooserOpen;
    };
    auto browserForm = [this] { return controller().duplicatesViewController()->form(); };
    auto toResults = [this] {
        scan({treeWithDuplicates()});
        controller().goNext();
        finishTransitions();
    };
    auto toTickedResults = [this, toResults] {
        toResults();
        tickFirstCopies();
    };
    const Row rows[] = {
        {"start, nothing chosen, focus on the window", [] {}, [this] { return &window(); }, 0, false, false},
        {"start, nothing chosen, focus on the drop area", [] {}, [this] { return form().contentView; }, 0, false,
         true},
        {"start, a folder chosen, focus on the drop area", [this] { choose({treeWithDuplicates()}); },
         [this] { return form().contentView; }, 1, false, false},
        {"no results", [this] { scan({treeWithoutDuplicates()}); }, [this] { return &window(); }, 1, false, false},
        {"results", [this] { scan({treeWithDuplicates()}); }, [this] { return form().nextButton; }, 2, false,
         false},
        {"browser, nothing ticked, focus in the preview", toResults,
         [browserForm] { return browserForm()->previewView; }, 2, false, false},
        {"browser, nothing ticked, focus on the groups", toResults,
         [browserForm] { return browserForm()->filesTableView; }, 2, false, false},
        {"browser, ticked, focus in the search field", toTickedResults,
         [browserForm] { return browserForm()->searchField; }, 2, false, false},
        // The lists edit nothing, so Return in them goes on to Next.
        {"browser, ticked, focus in the copies", toTickedResults,
         [browserForm] { return browserForm()->detailsTableView; }, 2, true, false},
        {"browser, ticked, focus on the screen", toTickedResults,
         [this] { return controller().duplicatesViewController()->view(); }, 2, true, false},
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.state);
            SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
            makeWindow();
            window().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
            row.reach();
            row.focus()->setFocus();
            QTest::keyClick(window().windowHandle(), key,
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(controller().currentStep(), row.stepAfter);
            EXPECT_EQ(controller().showingFinalizeWindow(), row.sheetOpen);
            QFileDialog *chooser = window().findChild<QFileDialog *>();
            EXPECT_EQ(chooser && chooser->isVisible(), row.chooserOpen);
            if (chooser)
                chooser->reject();
            if (controller().isScanning()) {
                ASSERT_TRUE(processEventsUntil([this] { return !controller().isScanning(); }));
            }
            closeAlerts();
        }
    }
}

// A chosen system folder is never scanned: the screen names it, saying whether anything else
// was compared, and the other folders are scanned without it.
TEST_F(MainWindowControllerTest, RefusedSystemFoldersAreNamedAndTheOthersScanned)
{
    struct Row
    {
        const char *what;
        QStringList chosen;
        bool withTree;
        qint64 groups;
        QString line;
    };
    const Row rows[] = {
        {"one system folder", {u"/etc"_s}, false, 0,
         u"These folders were not scanned because they are system folders: /etc"_s},
        {"two system folders", {u"/etc"_s, u"/usr/share"_s}, false, 0,
         u"These folders were not scanned because they are system folders: /etc, /usr/share"_s},
        {"a system folder and a tree", {u"/etc"_s}, true, 1,
         u"These folders were left out because they are system folders: /etc"_s},
        {"a tree alone", {}, true, 1, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        makeWindow();
        QStringList chosen = row.chosen;
        if (row.withTree)
            chosen.append(treeWithDuplicates());
        scan(chosen);
        finishTransitions();
        EXPECT_EQ(controller().hasResults(), row.groups > 0);
        EXPECT_EQ(form().statusLabel->isVisibleTo(&window()), !row.line.isEmpty());
        if (!row.line.isEmpty()) {
            QStringList named = form().statusLabel->text().section(u": "_s, 1).split(u", "_s);
            named.sort();
            QStringList expected = row.line.section(u": "_s, 1).split(u", "_s);
            expected.sort();
            EXPECT_EQ(form().statusLabel->text().section(u": "_s, 0, 0), row.line.section(u": "_s, 0, 0));
            EXPECT_EQ(named, expected);
        }
    }
}

// What a screen reader reads of the main window at each step: every button as it shows, and
// every picture named, or passed over where the words beside it say it all. The first screen's
// picture says what it is for, then what was chosen.
TEST_F(MainWindowControllerTest, AScreenReaderReadsEachStepAsShown)
{
    const auto pictureName = [this] {
        return QAccessible::queryAccessibleInterface(form().dropImageView)->text(QAccessible::Name);
    };
    expectButtonsAndPicturesReadAsShown(window());
    EXPECT_EQ(pictureName(), u"Add a folder"_s);
    const QString tree = treeWithDuplicates();
    choose({tree});
    expectButtonsAndPicturesReadAsShown(window());
    EXPECT_EQ(pictureName(), u"Chosen folder"_s);
    scan({tree});
    finishTransitions();
    expectButtonsAndPicturesReadAsShown(window());
    controller().goNext();
    processEventsFor(300);
    finishTransitions();
    expectButtonsAndPicturesReadAsShown(window());
}

namespace {

// C/p.bin is written first, then A with p.bin and q.bin, then B as a copy of A: the oldest
// p.bin lies outside the folders A and B, and A is older than B. Answers the scanned folder.
QString treeWithAFileOlderThanItsFolderCopy(const TemporaryFolder &folder)
{
    const QByteArray p(3000, 'p');
    const QByteArray q(4000, 'q');
    // Birth times are kept in clock ticks of a few milliseconds on some file systems.
    const auto later = [] { QThread::msleep(20); };
    folder.writeFile(u"fixture/C/p.bin"_s, p);
    later();
    folder.writeFile(u"fixture/A/p.bin"_s, p);
    folder.writeFile(u"fixture/A/q.bin"_s, q);
    later();
    folder.writeFile(u"fixture/B/p.bin"_s, p);
    folder.writeFile(u"fixture/B/q.bin"_s, q);
    return folder.filePath(u"fixture"_s);
}

// The paths of the browser's ticked files, below the folder, sorted.
QStringList tickedBelow(DuplicatesViewController &browser, const QString &folder)
{
    QStringList ticked;
    for (const auto &group : browser.groupsModel()->groups()) {
        for (const auto &member : group->duplicates()) {
            if (member->isSelected())
                ticked.append(member->path().mid(folder.size() + 1));
        }
    }
    ticked.sort();
    return ticked;
}

} // namespace

// Keep Oldest, chosen from the auto-select menu by mouse and keys, keeps folder A, which is
// older than its copy B, and with it A/p.bin: the older C/p.bin goes instead of A's.
TEST_F(MainWindowControllerTest, KeepOldestKeepsWhatLiesInsideTheFolderItKeeps)
{
    const QString tree = treeWithAFileOlderThanItsFolderCopy(m_folder);
    scan({tree});
    ASSERT_TRUE(controller().hasResults());
    QTest::mouseClick(form().nextButton, Qt::LeftButton);
    ASSERT_EQ(controller().currentStep(), 2);
    DuplicatesViewController &browser = *controller().duplicatesViewController();
    ASSERT_EQ(browser.groupsModel()->groups().size(), 2U);

    QTest::mouseClick(browser.form()->autoselectButton, Qt::LeftButton);
    QMenu *menu = browser.autoselectMenu();
    ASSERT_TRUE(menu->isVisible()) << "the auto-select menu did not open";
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QMessageBox *question = waitForAlert();
    ASSERT_NE(question, nullptr) << "no confirmation was asked";
    press(*question, u"Select"_s);
    ASSERT_TRUE(processEventsUntil([] { return shownAlert() == nullptr; }, 2000));

    EXPECT_EQ(tickedBelow(browser, tree), (QStringList{u"B/"_s, u"C/p.bin"_s}));
    QStringList handedOff;
    for (const auto &file : browser.removalHandOff().files)
        handedOff.append(file->path().mid(tree.size() + 1));
    handedOff.sort();
    EXPECT_EQ(handedOff, (QStringList{u"B/"_s, u"C/p.bin"_s}));
}

// Mend: the results chose their first group only 0.2 s after they appeared, and a Keep Oldest
// pressed before that met no chosen group and did nothing.
TEST_F(MainWindowControllerTest, KeepOldestPressedAsTheResultsAppearActsOnTheFirstGroup)
{
    scan({treeWithDuplicates()});
    // No event is processed between Next and the click, so no timer of the browser runs.
    QTest::mouseClick(form().nextButton, Qt::LeftButton);
    ASSERT_EQ(controller().currentStep(), 2);
    DuplicatesViewController &browser = *controller().duplicatesViewController();
    QTest::mouseClick(browser.form()->keepOldestButton, Qt::LeftButton);
    const auto &copies = browser.groupsModel()->groups().front()->duplicates();
    EXPECT_EQ(std::count_if(copies.begin(), copies.end(), [](const auto &copy) { return copy->isSelected(); }),
              qsizetype(copies.size()) - 1);
}

// Every screen change after the window's first fades the new screen in; the first comes at
// once.
TEST_F(MainWindowControllerTest, EveryScreenChangeAfterTheFirstFadesIn)
{
    const auto fadingIn = [this] {
        const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(controller().currentView()->graphicsEffect());
        const QAbstractAnimation *fade = controller().screenTransition();
        return effect && effect->opacity() < 0.5 && fade && fade->state() == QAbstractAnimation::Running;
    };
    EXPECT_EQ(controller().currentView(), form().dropView);
    EXPECT_EQ(form().dropView->graphicsEffect(), nullptr);
    EXPECT_EQ(controller().screenTransition(), nullptr);

    choose({treeWithDuplicates()});
    QTest::mouseClick(form().startButton, Qt::LeftButton);
    EXPECT_TRUE(fadingIn()) << "to the statistics";
    ASSERT_TRUE(processEventsUntil([this] { return !controller().isScanning(); }));
    struct Change
    {
        const char *what;
        std::function<void()> make;
        qint64 step;
    };
    const Change changes[] = {
        {"to the results", [this] { QTest::mouseClick(form().nextButton, Qt::LeftButton); }, 2},
        {"back to the statistics", [this] { QTest::mouseClick(form().backButton, Qt::LeftButton); }, 1},
        {"to the results again", [this] { QTest::mouseClick(form().nextButton, Qt::LeftButton); }, 2},
        {"a new scan", [this] { controller().startAgain(); }, 0},
    };
    for (const Change &change : changes) {
        finishTransitions();
        change.make();
        EXPECT_EQ(controller().currentStep(), change.step) << change.what;
        EXPECT_TRUE(fadingIn()) << change.what;
    }
}

// A new scan forgets the folders chosen for the last one, so that they do not come back with
// the next folder chosen.
TEST_F(MainWindowControllerTest, ANewScanForgetsTheLastFolders)
{
    const QString scanned = treeWithDuplicates();
    scan({scanned});
    controller().startAgain();
    EXPECT_FALSE(form().contentView->filePaths().value_or(QSet<QString>()).contains(scanned));
    const QString other = treeWithoutDuplicates();
    choose({other});
    EXPECT_EQ(form().selectLabel->text(), u"unique"_s);
    QTest::mouseClick(form().startButton, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return !controller().isScanning(); }));
    EXPECT_EQ(controller().lastScanPaths(), QStringList{other});
}

// Quit ends the application at once, even where closing the window asks first.
TEST_F(MainWindowControllerTest, QuitEndsTheApplicationWithoutAQuestion)
{
    scan({treeWithDuplicates()});
    controller().goNext();
    ASSERT_EQ(closeOutcome(), OnClose::Asks);
    controller().quit();
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(m_terminations, 1);
}

namespace {

// What a label shows: Qt reads its text as markup when it guesses so, unless told otherwise.
QString shownText(const QLabel &label)
{
    const bool markup = label.textFormat() == Qt::RichText
                     || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!markup)
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// Every label with text below the widget shows its text as it is.
void expectLabelsShowTheirText(const QWidget &widget)
{
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(shownText(*label), label->text()) << label->objectName().toStdString();
        }
    }
}

} // namespace

// Names may hold "<", ">" and "&": the chosen folder, the details line, the preview and the
// every-copy alert show them as they are on disk, never as markup (bold, hidden, or a picture
// loaded from the name).
TEST_F(MainWindowControllerTest, NamesWithBracketsReadAsOnDisk)
{
    const QString root = u"<font color=white>hidden holiday"_s;
    const QStringList names{u"<b>p.bin"_s, u"<i>notes.txt"_s, u"a<b>.txt & more"_s, u"<img src=x.png>.jpg"_s};
    for (const QString &name : names) {
        m_folder.writeFile(root + u"/one/"_s + name, name.toUtf8());
        m_folder.writeFile(root + u"/two/"_s + name, name.toUtf8());
    }
    // The two folders differ, so that each name makes a group of its own.
    m_folder.writeFile(root + u"/one/only here.txt"_s, "only here");
    choose({m_folder.filePath(root)});
    EXPECT_EQ(shownText(*form().selectLabel), root);
    QTest::mouseClick(form().startButton, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return !controller().isScanning(); }));
    QTest::mouseClick(form().nextButton, Qt::LeftButton);
    ASSERT_EQ(controller().currentStep(), 2);
    DuplicatesViewController &browser = *controller().duplicatesViewController();
    QTableView *groups = browser.form()->filesTableView;
    QTableView *details = browser.form()->detailsTableView;
    ASSERT_EQ(groups->model()->rowCount(), names.size());

    for (int row = 0; row < groups->model()->rowCount(); ++row) {
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualRect(groups->model()->index(row, 0)).center());
        QTest::mouseClick(details->viewport(), Qt::LeftButton, {},
                          details->visualRect(details->model()->index(0, DuplicateDetailsModel::FileColumn)).center());
        processEventsFor(10);
        SCOPED_TRACE(row);
        EXPECT_TRUE(names.contains(shownText(*browser.form()->pathLabel))) << browser.form()->pathLabel->text().toStdString();
        expectLabelsShowTheirText(*browser.view());
    }

    // Both copies of the shown group ticked: the alert names the group.
    for (int row : {0, 1})
        QTest::mouseClick(details->viewport(), Qt::LeftButton, {},
                          details->visualRect(details->model()->index(row, DuplicateDetailsModel::TickColumn)).center());
    QTest::mouseClick(form().nextButton, Qt::LeftButton);
    QMessageBox *alert = waitForAlert();
    ASSERT_NE(alert, nullptr) << "no every-copy alert";
    const QString shownName = browser.form()->pathLabel->text();
    bool named = false;
    for (const QLabel *label : alert->findChildren<QLabel *>())
        named = named || shownText(*label).contains(u"'%1'"_s.arg(shownName));
    EXPECT_TRUE(named) << shownName.toStdString();
    expectLabelsShowTheirText(*alert);
}

namespace {

// docA and docB hold the same two files; loose/index.html is a third copy of one of them.
QStringList documentationRoots(const TemporaryFolder &folder)
{
    for (const QString &root : {u"docA"_s, u"docB"_s}) {
        folder.writeFile(root + u"/html/index.html"_s, QByteArray(2000, 'i'));
        folder.writeFile(root + u"/style.css"_s, QByteArray(1000, 's'));
    }
    folder.writeFile(u"loose/index.html"_s, QByteArray(2000, 'i'));
    folder.writeFile(u"loose/notes.txt"_s, "only here");
    return {folder.filePath(u"docA"_s), folder.filePath(u"docB"_s), folder.filePath(u"loose"_s)};
}

} // namespace

// Mend: a copy inside a folder that stays was not counted as staying when the scan left it out
// of its group, so Next warned that every copy of its content would go. Each row applies a
// rule by mouse and presses Next; only where the content really goes does the alert come.
TEST_F(MainWindowControllerTest, TheEveryCopyAlertNamesOnlyContentThatKeepsNoCopy)
{
    struct Row
    {
        const char *what;
        std::function<QStringList(const TemporaryFolder &)> roots;
        std::function<void(DuplicatesViewController &)> rule;
        qsizetype alerted; // groups the alert names
    };
    const auto selectAllKeepingNewest = [this](DuplicatesViewController &browser) {
        m_preferences.setAutoSelectType(1);
        QTest::mouseClick(browser.form()->selectAllButton, Qt::LeftButton);
        QMessageBox *question = waitForAlert();
        ASSERT_NE(question, nullptr);
        press(*question, u"Select"_s);
        ASSERT_TRUE(processEventsUntil([] { return shownAlert() == nullptr; }, 2000));
    };
    const auto keepAllFrom = [this](const QString &title) {
        return [this, title](DuplicatesViewController &browser) {
            QTest::mouseClick(browser.form()->autoselectButton, Qt::LeftButton);
            QMenu *menu = browser.autoselectMenu();
            ASSERT_TRUE(menu->isVisible());
            for (int step = 0; step < 8 && (!menu->activeAction() || menu->activeAction()->text() != title); ++step)
                QTest::keyClick(menu, Qt::Key_Down);
            ASSERT_EQ(menu->activeAction()->text(), title);
            QTest::keyClick(menu, Qt::Key_Return);
            QMessageBox *question = waitForAlert();
            ASSERT_NE(question, nullptr);
            press(*question, u"Select"_s);
            ASSERT_TRUE(processEventsUntil([] { return shownAlert() == nullptr; }, 2000));
        };
    };
    const Row rows[] = {
        {"A/p.bin goes with A, B/p.bin stays with B",
         [](const TemporaryFolder &trees) { return QStringList{treeWithAFileOlderThanItsFolderCopy(trees)}; },
         selectAllKeepingNewest, 0},
        {"docA goes, docB and what it holds stay", documentationRoots,
         keepAllFrom(u"Keep all from 'docB'"_s), 0},
        {"docA and docB both go", documentationRoots,
         [&](DuplicatesViewController &browser) {
             keepAllFrom(u"Keep all from 'docB'"_s)(browser);
             for (const auto &group : browser.groupsModel()->groups()) {
                 for (const auto &member : group->duplicates())
                     member->setSelected(member->isDirectory());
             }
         },
         1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const TemporaryFolder trees;
        makeWindow();
        scan(row.roots(trees));
        ASSERT_TRUE(controller().hasResults());
        QTest::mouseClick(form().nextButton, Qt::LeftButton);
        ASSERT_EQ(controller().currentStep(), 2);
        DuplicatesViewController &browser = *controller().duplicatesViewController();
        row.rule(browser);
        browser.actuallyUpdateBottomToolbar();
        ASSERT_TRUE(form().nextButton->isEnabled());

        QTest::mouseClick(form().nextButton, Qt::LeftButton);
        QMessageBox *alert = waitForAlert();
        if (row.alerted == 0) {
            EXPECT_EQ(alert, nullptr) << alert->informativeText().toStdString();
            EXPECT_TRUE(controller().showingFinalizeWindow());
            // What goes is linked to, and checked against, the copy that stays.
            const auto &groups = browser.groupsModel()->groups();
            const auto handedOff = SelectionRules::selectedFiles(groups);
            for (const auto &item : handedOff) {
                ASSERT_NE(item->aliasDestinationFile(), nullptr) << item->path().toStdString();
                EXPECT_TRUE(QFileInfo::exists(item->aliasDestinationFile()->path()));
            }
            results::expectSoundKeptCopies(handedOff, groups);
        } else {
            // The folders docA and docB; the loose copy of index.html stays.
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->informativeText().split(u'\n').size(), row.alerted);
            EXPECT_FALSE(alert->informativeText().contains(u"index.html"_s));
            EXPECT_FALSE(controller().showingFinalizeWindow());
        }
        closeAlerts();
        if (FinalizeWindowController *sheet = controller().finalizeWindowController())
            sheet->didClickCancelButton();
    }
}

namespace {

// Three copies of one file, made a little apart: a.txt is the oldest and c.txt the newest.
QString treeOfThreeDatedCopies(const TemporaryFolder &folder)
{
    for (const QString &name : {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}) {
        folder.writeFile(u"dated/"_s + name, "the same bytes");
        QThread::msleep(20);
    }
    return folder.filePath(u"dated"_s);
}

} // namespace

// Mend: Space on a rule button opened the preview and Return did nothing, so no rule could be
// applied by keyboard. Each row moves the focus by Tab from the groups to a rule button, or
// stays in the groups for the rule's own key, presses the key as sent to the window, answers
// any question or menu by keys, and reads the ticks; the preview never opens from a button.
TEST_F(MainWindowControllerTest, TheRuleButtonsArePressedBySpaceReturnAndTheirOwnKeys)
{
    using Form = Ui::DuplicatesViewController;
    struct Row
    {
        const char *what;
        std::function<QWidget *(Form &)> focus;
        QKeyCombination key;
        QString ticked; // of a.txt, b.txt and c.txt, all ticked before
    };
    const auto groups = [](Form &browser) -> QWidget * { return browser.filesTableView; };
    m_preferences.setAutoSelectType(1);
    const Row rows[] = {
        {"Keep All by Space", [](Form &browser) { return browser.selectNoneButton; }, Qt::Key_Space, u""_s},
        {"Keep Oldest by Return", [](Form &browser) { return browser.keepOldestButton; }, Qt::Key_Return,
         u"b.txt c.txt"_s},
        {"Keep Newest by Space", [](Form &browser) { return browser.keepNewestButton; }, Qt::Key_Space,
         u"a.txt b.txt"_s},
        {"Select All by Return, keeping the newest", [](Form &browser) { return browser.selectAllButton; },
         Qt::Key_Return, u"a.txt b.txt"_s},
        {"Deselect All by Space", [](Form &browser) { return browser.deselectAllButton; }, Qt::Key_Space, u""_s},
        {"Auto Select by Return", [](Form &browser) { return browser.autoselectButton; }, Qt::Key_Return,
         u"b.txt c.txt"_s},
        {"Keep Newest by Alt+N from the groups", groups, Qt::ALT | Qt::Key_N, u"a.txt b.txt"_s},
        {"Keep All by Alt+A from the groups", groups, Qt::ALT | Qt::Key_A, u""_s},
        {"Select All by Alt+S from the groups, keeping the newest", groups, Qt::ALT | Qt::Key_S, u"a.txt b.txt"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const TemporaryFolder trees;
        makeWindow();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        const QString tree = treeOfThreeDatedCopies(trees);
        scan({tree});
        QTest::mouseClick(form().nextButton, Qt::LeftButton);
        ASSERT_EQ(controller().currentStep(), 2);
        finishTransitions();
        // The window lost its activation to the scan's windows; the user comes back to it.
        processEventsFor(50);
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        DuplicatesViewController &browser = *controller().duplicatesViewController();
        ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == browser.form()->filesTableView; }));
        for (const auto &copy : browser.groupsModel()->groups().front()->duplicates())
            copy->setSelected(true);

        QWidget *target = row.focus(*browser.form());
        for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != target; ++tabs)
            QTest::keyClick(window().windowHandle(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), target);
        QTest::keyClick(window().windowHandle(), row.key.key(), row.key.keyboardModifiers());
        // A question or the rules' menu may come; each is answered by keys.
        processEventsUntil([&] { return shownAlert() || browser.autoselectMenu()->isVisible()
                                        || tickedBelow(browser, tree).join(u' ') == row.ticked; }, 1000);
        if (QMenu *menu = browser.autoselectMenu(); menu->isVisible()) {
            const auto onKeepOldest = [menu] {
                return menu->activeAction() && menu->activeAction()->text() == u"Keep Oldest Duplicates"_s;
            };
            for (int step = 0; step < 4 && !onKeepOldest(); ++step)
                QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
            QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
            waitForAlert();
        }
        if (QMessageBox *question = shownAlert())
            QTest::keyClick(question->windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return tickedBelow(browser, tree).join(u' ') == row.ticked; }, 2000))
            << tickedBelow(browser, tree).join(u' ').toStdString();
        const PreviewPanel *panel = PreviewPanel::existingPanel();
        EXPECT_FALSE(panel && panel->isVisible());
        closeAlerts();
    }
}

// The keys of the rules are told in the buttons' tips, which screen readers read as well.
TEST_F(MainWindowControllerTest, TheRuleButtonsTipsTellTheirKeys)
{
    scan({treeWithDuplicates()});
    QTest::mouseClick(form().nextButton, Qt::LeftButton);
    const Ui::DuplicatesViewController &browser = *controller().duplicatesViewController()->form();
    const std::pair<QAbstractButton *, QString> tips[] = {
        {browser.selectNoneButton, u"Untick the chosen groups (Alt+A)"_s},
        {browser.keepOldestButton, u"Keep the oldest copy of each chosen group (Alt+O)"_s},
        {browser.keepNewestButton, u"Keep the newest copy of each chosen group (Alt+N)"_s},
        {browser.selectAllButton, u"Tick every copy but one of each shown group (Alt+S)"_s},
        {browser.deselectAllButton, u"Untick every shown group (Alt+D)"_s},
        {browser.autoselectButton, u"Choose a rule that ticks the copies of every shown group (Alt+L)"_s},
    };
    for (const auto &[button, tip] : tips) {
        EXPECT_EQ(button->toolTip(), tip);
        EXPECT_EQ(button->accessibleDescription(), tip);
    }
}

// Mend: the results opened with the focus on an unnamed item, the window's content kept the
// first step's name and a group read as its name only. A screen reader at the first group now
// reads the group with its copies, focused.
TEST_F(MainWindowControllerTest, AScreenReaderMeetsTheResultsAtTheFirstGroup)
{
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const auto contentName = [this] {
        return QAccessible::queryAccessibleInterface(form().contentView)->text(QAccessible::Name);
    };
    EXPECT_EQ(contentName(), u"Folders to scan"_s);
    scan({treeWithDuplicates()});
    EXPECT_EQ(contentName(), u"Scan"_s);
    QTest::mouseClick(form().nextButton, Qt::LeftButton);
    finishTransitions();
    processEventsFor(300);
    EXPECT_EQ(contentName(), u"Duplicates found"_s);

    // A reader reads the window the user works in. Exactly one item reports the focus: at first
    // "photo.jpg" or "photo copy.jpg", whichever the scan met first, of 14 bytes each, and not
    // the copy the other list has current; then, in the list of copies, that copy alone.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const auto focusedItems = [this] {
        QStringList focused;
        for (const AccessibleNode &node : accessibleTree(window())) {
            if (node.state.focused)
                focused.append(QString::number(node.role) + u' ' + node.name);
        }
        return focused;
    };
    const QString cell = QString::number(QAccessible::Cell) + u' ';
    const QString copies = u", 2 copies, %1, 0 ticked"_s.arg(RQMemoryFormatter().stringFromBytes(28));
    QStringList focused = focusedItems();
    EXPECT_TRUE(focused == QStringList{cell + u"photo.jpg"_s + copies}
                || focused == QStringList{cell + u"photo copy.jpg"_s + copies})
        << focused.join(u" | "_s).toStdString();

    controller().duplicatesViewController()->form()->detailsTableView->setFocus(Qt::TabFocusReason);
    focused = focusedItems();
    ASSERT_EQ(focused.size(), 1) << focused.join(u" | "_s).toStdString();
    EXPECT_TRUE(focused[0].startsWith(cell + u"photo.jpg in "_s) || focused[0].startsWith(cell + u"photo copy.jpg in "_s))
        << focused[0].toStdString();
}

// New Scan and Rescan, as the menu sends them, change nothing while the removal sheet is open:
// the sheet stays over the results, and no scan starts under it.
TEST_F(MainWindowControllerTest, NewScanAndRescanWaitForTheRemovalSheet)
{
    openRemovalSheet();
    FinalizeWindowController *sheet = controller().finalizeWindowController();
    for (const auto &[what, command] : {std::pair("New Scan", &MainWindowController::startAgain),
                                        std::pair("Rescan", &MainWindowController::rescan)}) {
        SCOPED_TRACE(what);
        (controller().*command)();
        processEventsFor(20);
        EXPECT_EQ(controller().currentStep(), 2);
        EXPECT_FALSE(controller().isScanning());
        EXPECT_TRUE(controller().showingFinalizeWindow());
        EXPECT_EQ(controller().finalizeWindowController(), sheet);
        EXPECT_TRUE(sheet->window()->isVisible());
        EXPECT_NE(controller().duplicatesViewController(), nullptr);
    }
}

// A folder the user cannot read is told, not passed over in silence: the results, and the
// no-results screen, say how many folders or files could not be read, and the tip names them.
TEST_F(MainWindowControllerTest, WhatCouldNotBeReadIsTold)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char *what;
        bool withDuplicates;
    } cases[] = {{"results", true}, {"no duplicates found", false}};
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const auto unprivileged = [this, &testCase] {
            if (!becomeNobodyOwning(m_folder.path()))
                std::exit(2);
            const QString tree = testCase.withDuplicates ? treeWithDuplicates() : treeWithoutDuplicates();
            m_folder.writeFile(QFileInfo(tree).fileName() + u"/locked/copy.jpg"_s, "the same bytes");
            const QString locked = tree + u"/locked"_s;
            ::chmod(QFile::encodeName(locked).constData(), 0);
            scan({tree});
            ::chmod(QFile::encodeName(locked).constData(), 0700);
            if (testCase.withDuplicates)
                QTest::mouseClick(form().nextButton, Qt::LeftButton);
            QLabel &told = *form().unreadableLabel;
            const bool shown = told.isVisibleTo(&window()) && told.text() == u"1 folder or file could not be read"_s;
            QTextDocument tip;
            tip.setHtml(told.toolTip());
            const bool named = tip.toPlainText().contains(locked + u'/');
            const bool onStep = controller().currentStep() == (testCase.withDuplicates ? 2 : 1);
            if (!shown || !named || !onStep)
                std::fprintf(stderr, "step %d, label %d '%s', tip '%s'\n", int(controller().currentStep()),
                             int(told.isVisibleTo(&window())), qPrintable(told.text()), qPrintable(tip.toPlainText()));
            std::exit(shown && named && onStep ? 0 : 1);
        };
        EXPECT_EXIT(unprivileged(), ::testing::ExitedWithCode(0), "");
    }
}
