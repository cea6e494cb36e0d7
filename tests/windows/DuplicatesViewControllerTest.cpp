/*
 * Drives DuplicatesViewController, the results browser, in a shown and active window over groups
 * of real files written to a temporary folder. The tests choose groups, tick copies by mouse, key
 * and rule, answer the alerts the browser raises, and sort, search and drag its dividers. They
 * then check what the browser would hand off for removal, and what it shows in its status, Next
 * buttons and touch bar. They also check what it sends to a file manager over a private D-Bus and
 * what it exposes to accessibility. The fixture owns the folder, a defaults file inside it, the
 * preferences and the browser; open() must run before form() or any helper that reaches the
 * browser.
 */
#include "windows/DuplicatesViewController.h"

#include "controls/HSFileCellView.h"
#include "controls/ResultRoles.h"
#include "controls/RQTouchBarButton.h"
#include "controls/VXTableView.h"
#include "foundation/RQTimer.h"
#include "platform/gui/FileIconProvider.h"
#include "platform/gui/PreviewPanel.h"
#include "platform/gui/PreviewView.h"
#include "platform/gui/TouchBar.h"
#include "platform/UserDefaults.h"
#include "scanning/RQDuplicateFinder.h"
#include "services/Preferences.h"
#include "windows/DuplicateDetailsModel.h"
#include "windows/DuplicateGroupsProxyModel.h"
#include "windows/LCDStatusViewController.h"
#include "windows/RQTouchBarController.h"
#include "windows/StatThemeDefault.h"

#include "ResultsFixture.h"
#include "foundation/RQMemoryFormatter.h"
#include "support/AccessibleTree.h"
#include "support/EventLoop.h"
#include "support/FakeFileManager.h"
#include "support/FolderChain.h"
#include "support/PrivateBus.h"
#include "support/ScreenCapture.h"
#include "support/TabChain.h"
#include "support/TemporaryFolder.h"

#include "ui_DuplicatesViewController.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QBuffer>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;
using namespace results;

namespace {

// The browser on groups of real files in a temporary folder, shown in an active window, with
// preferences of its own.
class DuplicatesViewControllerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // An alert a test left open goes with its window.
        m_browser.reset();
        // The closed alert is deleted later, so flushing deferred deletes here keeps a leftover
        // box out of the next test's scan of all widgets in shownAlert.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Copies holding their own name, or the given content.
    std::shared_ptr<RQDuplicateFiles> realGroup(const QString &name, int count, int firstDay = 0,
                                                const std::optional<QByteArray> &content = std::nullopt)
    {
        // Every copy of a group holds the same bytes, so its size is the content's length:
        // abcd.txt gives 8 bytes, the total the Next test expects. An explicit empty QByteArray
        // makes zero-byte copies, unlike std::nullopt, which falls back to the name.
        const QByteArray bytes = content.value_or(name.toUtf8());
        RQDuplicateFiles::Members members;
        for (int index = 0; index < count; ++index) {
            // Copy i goes in folder ci under the temporary folder and gets day firstDay + i, so c0
            // holds the oldest copy and the last folder the newest.
            const QString path = m_folder.writeFile(u"c%1/%2"_s.arg(index).arg(name), bytes);
            members.push_back(file(path, double(bytes.size()), firstDay + index));
        }
        return group(members);
    }

    // The visible row of the group at that index of the scan's groups.
    int visibleRowOf(int groupIndex) const
    {
        // Maps each visible row back to its scan index; gives -1 when the group is not visible, as
        // after a search.
        for (int row = 0; row < m_browser->visibleGroups()->rowCount(); ++row) {
            if (m_browser->visibleGroups()->groupRow(row) == groupIndex)
                return row;
        }
        return -1;
    }

    void open(const Groups &groups, const QStringList &roots = {u"/r"_s})
    {
        // Kept so helpers can turn a groupRow result back into its group.
        m_groups = groups;
        // m_browser is declared last, so it is destroyed before the preferences and folder it was
        // built with.
        m_browser = std::make_unique<DuplicatesViewController>(groups, roots, m_preferences);
        QWidget *view = m_browser->view();
        view->resize(900, 560);
        view->show();
        view->activateWindow();
        // An ASSERT failure here leaves only open itself, so the calling test goes on and fails on
        // its own checks.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        m_browser->firstRowSetUp();
    }

    // Dereferences m_browser, so it is only valid after open.
    Ui::DuplicatesViewController &form() { return *m_browser->form(); }

    QStringList chosenGroupNames()
    {
        QStringList names;
        // Selected rows of the groups table are visible rows; groupRow maps each to its index in
        // m_groups.
        for (const QModelIndex &index : form().filesTableView->selectionModel()->selectedRows())
            names.append(m_groups[std::size_t(m_browser->visibleGroups()->groupRow(index.row()))]->fileName());
        return names;
    }

    void chooseGroups(const QList<int> &visibleRows)
    {
        QItemSelection selection;
        for (const int row : visibleRows)
            selection.select(m_browser->visibleGroups()->index(row, 0), m_browser->visibleGroups()->index(row, 0));
        // ClearAndSelect replaces the previous choice, and Rows widens each index to its whole
        // row.
        form().filesTableView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect
                                                                      | QItemSelectionModel::Rows);
    }

    // Clicks the tick box of the copy, as the user does.
    void clickTick(const std::shared_ptr<RQFile> &copy)
    {
        // The copy must belong to a chosen group; otherwise rowOfFile gives a negative row and the
        // ASSERT ends the helper.
        const int row = m_browser->detailsModel()->rowOfFile(copy.get());
        ASSERT_GE(row, 0);
        auto *delegate = static_cast<HSFileCellView *>(
            form().detailsTableView->itemDelegateForColumn(DuplicateDetailsModel::TickColumn));
        const QModelIndex tick = m_browser->detailsModel()->index(row, DuplicateDetailsModel::TickColumn);
        // Scrolling first keeps visualRect inside the viewport, so the click lands on the box even
        // for a row that was out of sight.
        form().detailsTableView->scrollTo(tick);
        // The tick column's delegate gives the box it draws, so the click hits the box itself and
        // not just the cell.
        const QRect box = delegate->checkBoxRect(form().detailsTableView->visualRect(tick));
        QTest::mouseClick(form().detailsTableView->viewport(), Qt::LeftButton, {}, box.center());
    }

    static QMessageBox *shownAlert()
    {
        // Only a visible QMessageBox counts, so one hidden and awaiting deletion is passed over;
        // the first found is returned.
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *alert = qobject_cast<QMessageBox *>(widget);
            if (alert && alert->isVisible())
                return alert;
        }
        return nullptr;
    }

    // Waits for an alert, ticks its suppression box when asked, presses the button of that
    // title and answers the alert's text and informative text.
    QString answerAlert(const QString &button, bool suppress = false)
    {
        // Gives "no alert" instead of failing, so a test that expected an alert fails on its own
        // comparison.
        if (!processEventsUntil([] { return shownAlert() != nullptr; }))
            return u"no alert"_s;
        QMessageBox *alert = shownAlert();
        // The two texts are joined by a newline even when the informative text is empty, so such
        // an alert reads as its text followed by a bare newline.
        const QString text = alert->text() + u'\n' + alert->informativeText();
        // The suppression box is ticked while the alert is still open, before any button is
        // pressed.
        if (suppress && alert->checkBox())
            alert->checkBox()->setChecked(true);
        // Every button with that title is clicked; a title that matches none leaves the alert open
        // until the wait below gives up.
        for (QAbstractButton *candidate : alert->buttons()) {
            if (candidate->text() == button)
                QTest::mouseClick(candidate, Qt::LeftButton);
        }
        // Waits for the alert to be gone, so the next step does not meet it still on screen.
        processEventsUntil([] { return shownAlert() == nullptr; });
        return text;
    }

    static bool noAlertShows()
    {
        // 30 ms of events let a queued alert open before the check; one that opens later would be
        // missed.
        processEventsFor(30);
        return shownAlert() == nullptr;
    }

    // Asks for confirmation before removal and answers what the completion was told.
    std::optional<bool> confirm(const QString &button)
    {
        std::optional<bool> proceed;
        // The completion may already have run when confirmWhollySelectedGroups returns; only when
        // it has not is an alert expected and answered.
        m_browser->confirmWhollySelectedGroups([&](bool answer) { proceed = answer; });
        if (!proceed)
            m_lastText = answerAlert(button);
        // Allows up to 2000 ms for the answer; proceed stays empty if the completion never ran.
        processEventsUntil([&] { return proceed.has_value(); }, 2000);
        return proceed;
    }

    // A file manager of the test's own, on a private bus; false without dbus-daemon.
    bool startFileManager()
    {
        // Each test that reveals files gets its own bus. The browser later connects to it under
        // another name, so its calls go to the fake file manager.
        m_bus.emplace();
        if (!m_bus->isRunning())
            return false;
        m_fileManager.emplace(m_bus->connect(u"file-manager"_s));
        // A bus that runs while the file manager fails to serve also fails the test, besides
        // returning false.
        EXPECT_TRUE(m_fileManager->isServing());
        return m_fileManager->isServing();
    }

    void expectSoundHandOff()
    {
        // Checks the files the browser would hand off for removal against the scan's groups, by
        // the fixture's rule on kept copies.
        expectSoundKeptCopies(m_browser->removalHandOff().files, m_groups);
    }

    TemporaryFolder m_folder;
    // The defaults file lives inside the temporary folder, so each test starts from fresh
    // preferences. Members are built in declaration order, so m_folder exists before the defaults
    // are opened in it.
    UserDefaults m_defaults{m_folder.filePath(u"defaults.ini"_s)};
    Preferences m_preferences{m_defaults, u":/plists/DefaultIgnoredExtensions.plist"_s,
                              u":/plists/IgnoreList.plist"_s};
    // Both stay empty until startFileManager; only tests that reveal files use them.
    std::optional<PrivateBus> m_bus;
    std::optional<FakeFileManager> m_fileManager;
    Groups m_groups;
    std::unique_ptr<DuplicatesViewController> m_browser;
    // Text of the last alert answered through confirm.
    QString m_lastText;
};

} // namespace

TEST_F(DuplicatesViewControllerTest, EachChosenGroupKeepsItsOwnOldestOrNewest)
{
    // Group a's copies are older than all of b's, so a pooled rule would tick b wholly.
    open({realGroup(u"a.txt"_s, 3, 0), realGroup(u"bb.txt"_s, 3, 10)});
    // Both groups chosen gives 3 + 3 detail rows.
    chooseGroups({0, 1});
    ASSERT_EQ(m_browser->detailsModel()->rowCount(), 6);
    QTest::mouseClick(form().keepOldestButton, Qt::LeftButton);
    // ticks gives one character per copy in member order, x for ticked and . for unticked. Keeping
    // the oldest ticks copies 1 and 2 of each group; keeping the newest ticks copies 0 and 1.
    EXPECT_EQ(ticks(*m_groups[0]), u".xx"_s);
    EXPECT_EQ(ticks(*m_groups[1]), u".xx"_s);
    QTest::mouseClick(form().keepNewestButton, Qt::LeftButton);
    EXPECT_EQ(ticks(*m_groups[0]), u"xx."_s);
    EXPECT_EQ(ticks(*m_groups[1]), u"xx."_s);
    // A rule that leaves each group a copy raises no alert.
    EXPECT_TRUE(noAlertShows());
    expectSoundHandOff();
    QTest::mouseClick(form().selectNoneButton, Qt::LeftButton);
    EXPECT_EQ(QString(ticks(*m_groups[0]) + ticks(*m_groups[1])), u"......"_s);
}

TEST_F(DuplicatesViewControllerTest, TickingTheLastCopyOfItsOwnGroupWarns)
{
    open({realGroup(u"a.txt"_s, 2), realGroup(u"bb.txt"_s, 2)});
    chooseGroups({0, 1});
    const auto &a = m_groups[0]->duplicates();
    const auto &b = m_groups[1]->duplicates();

    // Other copies of other groups are still unticked: only the group's own copies count.
    clickTick(a[0]);
    EXPECT_TRUE(noAlertShows());
    // With a[0] ticked, ticking a[1] would tick all of group a. The warning names that group, and
    // Cancel leaves both the file and the model's cell unticked.
    clickTick(a[1]);
    EXPECT_TRUE(answerAlert(u"Cancel"_s).contains(u"'a.txt'"_s));
    EXPECT_EQ(ticks(*m_groups[0]), u"x."_s);
    EXPECT_EQ(m_browser->detailsModel()->index(m_browser->detailsModel()->rowOfFile(a[1].get()), 0)
                  .data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

    // Said yes to, with the box ticked: no more warnings.
    clickTick(a[1]);
    answerAlert(u"Select"_s, true);
    EXPECT_EQ(ticks(*m_groups[0]), u"xx"_s);
    // The suppression is stored on Select, so ticking both copies of bb afterwards raises nothing.
    EXPECT_TRUE(m_preferences.suppressSelectAllWarning());
    clickTick(b[0]);
    clickTick(b[1]);
    EXPECT_TRUE(noAlertShows());

    // Next still names both groups, and Cancel opens nothing.
    EXPECT_EQ(confirm(u"Cancel"_s), std::optional<bool>(false));
    // Each wholly ticked group is listed on its own line, with its name in quotes and its number
    // of copies.
    EXPECT_TRUE(m_lastText.contains(u"'a.txt' (2 copies)\n'bb.txt' (2 copies)"_s)) << m_lastText.toStdString();
    // The destructive button's answer reaches the completion as true.
    EXPECT_EQ(confirm(u"Remove Every Copy"_s), std::optional<bool>(true));
}

TEST_F(DuplicatesViewControllerTest, NoWarningWhileTheRemovalSheetIsOpen)
{
    open({realGroup(u"a.txt"_s, 2)});
    clickTick(m_groups[0]->duplicates()[0]);
    // While the removal sheet is open, the key monitor is removed and ticking the last copy of a
    // group passes without warning. Closing the sheet installs the monitor again.
    m_browser->didOpenFinalizeView();
    EXPECT_FALSE(m_browser->isKeyMonitorInstalled());
    clickTick(m_groups[0]->duplicates()[1]);
    EXPECT_TRUE(noAlertShows());
    EXPECT_EQ(ticks(*m_groups[0]), u"xx"_s);
    m_browser->didCloseFinalizeView();
    EXPECT_TRUE(m_browser->isKeyMonitorInstalled());
}

TEST_F(DuplicatesViewControllerTest, NextNamesAGroupWhoseOnlyUntickedCopyIsGone)
{
    open({realGroup(u"a.txt"_s, 3), realGroup(u"bb.txt"_s, 2)});
    setTicks(*m_groups[0], u"xx."_s);
    setTicks(*m_groups[1], u"x."_s);
    // Each group still has an unticked copy, so the completion answers true.
    EXPECT_EQ(confirm(u"Cancel"_s), std::optional<bool>(true));
    // Deleting a's only unticked copy from disk leaves group a wholly ticked among the copies that
    // still exist.
    QFile::remove(m_groups[0]->duplicates()[2]->path());
    EXPECT_EQ(confirm(u"Cancel"_s), std::optional<bool>(false));
    // The copy deleted meanwhile is not counted among those that would go.
    EXPECT_TRUE(m_lastText.contains(u"'a.txt' (2 copies)"_s)) << m_lastText.toStdString();
    // bb keeps its unticked copy, so it is not named.
    EXPECT_FALSE(m_lastText.contains(u"bb.txt"_s));
    expectSoundHandOff();
}

TEST_F(DuplicatesViewControllerTest, AChosenGroupThatASearchHidesComesBackWhenTheSearchIsCleared)
{
    open({realGroup(u"alpha.txt"_s, 2), realGroup(u"beta.txt"_s, 3), realGroup(u"gamma.txt"_s, 2)});
    // Sort by name, choose beta, then search for something only alpha has.
    m_browser->didChangeSort(DuplicateGroupsProxyModel::SortByName);
    m_browser->didChangeSort(DuplicateGroupsProxyModel::Ascending);
    chooseGroups({1});
    ASSERT_EQ(m_browser->detailsModel()->rowCount(), 3);
    EXPECT_EQ(m_browser->detailsModel()->fileAt(0)->fileName(), u"beta.txt"_s);

    struct Case
    {
        QString search;
        int details;
    };
    // Hidden, beta leaves the choice; the search cleared, as its clear button does, shows it
    // chosen again.
    const Case cases[] = {{u"bet"_s, 3}, {u"alp"_s, 0}, {u""_s, 3}};
    for (const Case &testCase : cases) {
        form().searchField->setFocus();
        // Ctrl+A selects the field's text, so each case replaces the search instead of adding to
        // it.
        QTest::keyClick(form().searchField, Qt::Key_A, Qt::ControlModifier);
        if (testCase.search.isEmpty())
            QTest::keyClick(form().searchField, Qt::Key_Delete);
        else
            QTest::keyClicks(form().searchField, testCase.search);
        EXPECT_EQ(m_browser->detailsModel()->rowCount(), testCase.details) << testCase.search.toStdString();
        // With its group hidden, the path label above the copies is empty.
        if (testCase.details == 0) {
            EXPECT_TRUE(form().pathLabel->text().isEmpty());
        }
    }
    EXPECT_EQ(chosenGroupNames(), QStringList{u"beta.txt"_s});
    EXPECT_EQ(form().pathLabel->text(), u"beta.txt"_s);
}

TEST_F(DuplicatesViewControllerTest, TheScreenReappearingOverAnEmptySearchChoosesNothing)
{
    open({realGroup(u"alpha.txt"_s, 2)});
    form().searchField->setText(u"nothing like it"_s);
    ASSERT_EQ(m_browser->visibleGroups()->rowCount(), 0);
    // With no visible row left, the view reappearing and a later firstRowSetUp choose nothing, so
    // no copies are listed.
    m_browser->rq_viewDidAppear();
    processEventsFor(300);
    m_browser->firstRowSetUp();
    EXPECT_EQ(m_browser->detailsModel()->rowCount(), 0);
}

TEST_F(DuplicatesViewControllerTest, StatusLineCountsTheExtraCopies)
{
    struct Case
    {
        std::vector<int> counts;
        QString text;
    };
    // The status counts the copies beyond the first of each group. Counts of 3, 2 and 2 give 2 + 1
    // + 1 = 4; one group of two gives 1, in the singular.
    const Case cases[] = {{{3, 2, 2}, u"4 duplicates found"_s}, {{2}, u"1 duplicate found"_s}};
    for (const Case &testCase : cases) {
        Groups groups;
        for (const int count : testCase.counts)
            groups.push_back(filesGroup(u"/r"_s, u"f%1"_s.arg(groups.size()), count));
        // No window is shown; the label is filled when the view is about to appear.
        DuplicatesViewController browser(groups, {u"/r"_s}, m_preferences);
        QLabel status;
        browser.setStatusLabel(&status);
        browser.rq_viewWillAppear();
        EXPECT_EQ(status.text(), testCase.text);
    }
}

TEST_F(DuplicatesViewControllerTest, TheTotalEnablesNextAndTitlesTheStatus)
{
    open({realGroup(u"abcd.txt"_s, 3)});
    QPushButton next;
    QPushButton touchBarNext;
    LCDStatusViewController status;
    m_browser->setLcdStatusViewController(&status);
    m_browser->setNextButton(&next);
    m_browser->setTouchBarNextButton(&touchBarNext);
    QLabel *title = status.selectTitleLabel();
    // The title is cleared, so its text must come from actuallyUpdateBottomToolbar.
    title->clear();
    m_browser->actuallyUpdateBottomToolbar();
    // With nothing ticked, both Next buttons are off and the title asks for a choice.
    EXPECT_FALSE(next.isEnabled());
    EXPECT_FALSE(touchBarNext.isEnabled());
    EXPECT_EQ(title->text(), u"Select files to remove"_s);

    clickTick(m_groups[0]->duplicates()[1]);
    // The total is recomputed after a delay, so the test waits for Next to turn on.
    ASSERT_TRUE(processEventsUntil([&] { return next.isEnabled(); }));
    EXPECT_TRUE(touchBarNext.isEnabled());
    // One ticked copy of abcd.txt frees its 8 bytes, shown with two decimals.
    EXPECT_EQ(m_browser->selectedTotal(), 8);
    EXPECT_EQ(title->text(), u"8.00 bytes will be made available"_s);
}

// Zero-byte copies free nothing: ticking them leaves both Next buttons off and the group out
// of the hand-off.
TEST_F(DuplicatesViewControllerTest, ZeroByteTicksLeaveNextOff)
{
    // An explicit empty content gives three zero-byte copies; the second group's copies hold 8
    // bytes each.
    open({realGroup(u"empty.txt"_s, 3, 0, QByteArray()), realGroup(u"abcd.txt"_s, 2)});
    QPushButton next;
    QPushButton touchBarNext;
    LCDStatusViewController status;
    m_browser->setLcdStatusViewController(&status);
    m_browser->setNextButton(&next);
    m_browser->setTouchBarNextButton(&touchBarNext);
    const auto &empty = m_groups[0]->duplicates();
    // Groups are chosen by scan index through visibleRowOf, because the visible order need not
    // match the scan order.
    chooseGroups({visibleRowOf(0)});
    clickTick(empty[0]);
    clickTick(empty[2]);
    ASSERT_EQ(ticks(*m_groups[0]), u"x.x"_s);
    ASSERT_NE(m_browser->calculationDelayTimer(), nullptr);
    // Runs the delay timer's finish block at once instead of waiting for it to fire.
    m_browser->calculationDelayTimer()->didFinishBlock()(*m_browser->calculationDelayTimer());
    EXPECT_FALSE(next.isEnabled());
    EXPECT_FALSE(touchBarNext.isEnabled());
    EXPECT_EQ(status.selectTitleLabel()->text(), u"Select files to remove"_s);
    EXPECT_TRUE(m_browser->removalHandOff().files.empty());

    // A copy with bytes turns Next on; the empty copies still stay out of the hand-off.
    chooseGroups({visibleRowOf(1)});
    clickTick(m_groups[1]->duplicates()[1]);
    m_browser->calculationDelayTimer()->didFinishBlock()(*m_browser->calculationDelayTimer());
    EXPECT_TRUE(next.isEnabled());
    EXPECT_TRUE(touchBarNext.isEnabled());
    const auto handedOff = m_browser->removalHandOff().files;
    ASSERT_EQ(handedOff.size(), 1u);
    // Only the ticked copy with bytes is handed off.
    EXPECT_EQ(handedOff[0], m_groups[1]->duplicates()[1]);
}

// Typing a search and clearing it again, key by key, brings back the whole list with the same
// groups chosen at the same rows.
TEST_F(DuplicatesViewControllerTest, TypingThenClearingTheSearchKeepsTheChosenRows)
{
    // By size, largest first: kiwi (4 copies), banana (3), bandana (2).
    open({realGroup(u"kiwi.txt"_s, 4), realGroup(u"banana.txt"_s, 3), realGroup(u"bandana.txt"_s, 2)});
    // The chosen visible rows, sorted so they compare as a set.
    const auto chosenRows = [&] {
        QList<int> rows;
        for (const QModelIndex &index : form().filesTableView->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // The test needs the banana and bandana groups at visible rows 1 and 2 before the search.
    ASSERT_EQ(visibleRowOf(1), 1);
    ASSERT_EQ(visibleRowOf(2), 2);
    chooseGroups({1, 2});
    ASSERT_EQ(m_browser->detailsModel()->rowCount(), 5);
    // The details model's group rows are scan indexes, so they must not change while the visible
    // rows shift.
    const QList<int> groupRows = m_browser->detailsModel()->groupRows();

    form().searchField->setFocus();
    // Upper case with an accent still matches banana and bandana and hides kiwi, so the chosen
    // groups move to visible rows 0 and 1.
    QTest::keyClicks(form().searchField, u"BÁN"_s);
    EXPECT_EQ(m_browser->visibleGroups()->rowCount(), 2);
    EXPECT_EQ(chosenRows(), (QList<int>{0, 1}));
    EXPECT_EQ(m_browser->detailsModel()->groupRows(), groupRows);

    for (int key = 0; key < 3; ++key)
        QTest::keyClick(form().searchField, Qt::Key_Backspace);
    ASSERT_TRUE(form().searchField->text().isEmpty());
    EXPECT_EQ(m_browser->visibleGroups()->rowCount(), 3);
    EXPECT_EQ(chosenRows(), (QList<int>{1, 2}));
    EXPECT_EQ(m_browser->detailsModel()->groupRows(), groupRows);
    EXPECT_EQ(m_browser->detailsModel()->rowCount(), 5);
}

TEST_F(DuplicatesViewControllerTest, SelectAllAndDeselectAllAskUnlessTold)
{
    open({realGroup(u"a.txt"_s, 3), realGroup(u"bb.txt"_s, 2)});
    struct Case
    {
        const char *what;
        std::function<void()> action;
        QString button;
        bool suppress;
        QString ticks;
        bool suppressedAfter;
    };
    // The cases run in turn and share ticks and preferences. Cancel with the box ticked still
    // stores the suppression, so the second Select All asks nothing: xx. for a and x. for bb.
    // Deselect All asks on its own and leaves the select-all suppression as it was.
    const Case cases[] = {
        {"cancelled select all, box ticked", [&] { m_browser->selectAll(); }, u"Cancel"_s, true, u"....."_s, true},
        // The preferences keep the newest copy unless told otherwise.
        {"select all without asking", [&] { m_browser->selectAll(); }, QString(), false, u"xx.x."_s, true},
        {"deselect all, answered", [&] { m_browser->deselectAll(); }, u"Deselect"_s, false, u"....."_s, true},
    };
    for (const Case &testCase : cases) {
        testCase.action();
        // An empty button means no alert is expected in that case.
        if (!testCase.button.isEmpty())
            answerAlert(testCase.button, testCase.suppress);
        EXPECT_TRUE(noAlertShows()) << testCase.what;
        EXPECT_EQ(QString(ticks(*m_groups[0]) + ticks(*m_groups[1])), testCase.ticks) << testCase.what;
        EXPECT_EQ(m_preferences.suppressSelectAllFilesWarning(), testCase.suppressedAfter) << testCase.what;
    }
}

// One scanned folder: the menu holds the two age rules and no folder rule, which would keep
// every copy.
TEST_F(DuplicatesViewControllerTest, TheMenuHasNoFolderRulesForOneFolder)
{
    // The only root is the folder that holds every copy.
    open({realGroup(u"a.txt"_s, 3)}, {m_folder.path()});
    QStringList titles;
    for (const QAction *item : m_browser->autoselectMenu()->actions())
        titles.append(item->isSeparator() ? u"-"_s : item->text());
    // A separator would show as "-", so this list also proves there is none.
    EXPECT_EQ(titles, (QStringList{u"Keep Oldest Duplicates"_s, u"Keep Newest Duplicates"_s}));
}

TEST_F(DuplicatesViewControllerTest, CancellingAMenuRuleLeavesTheBoxUnstored)
{
    // Two roots, c0 and c2, give the two age rules, a separator and one rule per root.
    open({realGroup(u"a.txt"_s, 3)}, {m_folder.filePath(u"c0"_s), m_folder.filePath(u"c2"_s)});
    const QList<QAction *> items = m_browser->autoselectMenu()->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), u"Keep all from 'c0'"_s);
    items[3]->trigger();
    // Unlike Select All, cancelling a menu rule leaves the box unstored and ticks nothing.
    answerAlert(u"Cancel"_s, true);
    EXPECT_FALSE(m_preferences.suppressSelectAllFilesWarning());
    EXPECT_EQ(ticks(*m_groups[0]), u"..."_s);
    // The fifth item leaves only the copy in c2 unticked.
    items[4]->trigger();
    answerAlert(u"Select"_s);
    EXPECT_EQ(ticks(*m_groups[0]), u"xx."_s);
    expectSoundHandOff();
}

TEST_F(DuplicatesViewControllerTest, TheWholeBrowserOnSixGroups)
{
    // The groups' icons come from the provider the application installs when it starts.
    FileIconProvider::install();
    Groups groups;
    const char *const names[] = {"Holiday 2019.jpg", "Tax return.pdf", "Interview.mp4", "Theme song.mp3",
                                 "Source backup.zip", "notes.dat"};
    // Copy counts run 2, 3, 4, 2, 3, 4, and each group's days start at its own index.
    for (int index = 0; index < 6; ++index)
        groups.push_back(realGroup(QString::fromLatin1(names[index]), 2 + index % 3, index));
    open(groups);
    // Group 0 wholly ticked and two of group 1's three copies ticked put both tick states in the
    // capture.
    setTicks(*groups[1], u".xx"_s);
    setTicks(*groups[0], u"xx"_s);
    m_browser->actuallyUpdateBottomToolbar();
    // ScreenCapture::save gives the view drawn at scale 1 and at scale 2; the second is twice the
    // size.
    const auto [single, twice] = ScreenCapture::save(*m_browser->view(), u"results-browser"_s);
    EXPECT_EQ(twice.size(), single.size() * 2);
    EXPECT_TRUE(form().categoryContainer->isVisible());
    // A copy shown by its icon is named once, by the labels under the pane.
    ASSERT_EQ(form().previewView->kind(), PreviewView::Kind::Summary);
    ASSERT_FALSE(form().pathLabel->text().isEmpty());
    for (const QLabel *label : form().previewView->findChildren<QLabel *>()) {
        EXPECT_FALSE(label->isVisible() && (label->text() == form().pathLabel->text() || label->text() == form().sizeLabel->text()))
            << label->text().toStdString();
    }
    // The preview pane's corner, below the preview and its labels, in the statistics panel's colour.
    const QWidget *pane = form().detailBackgroundView;
    // A point 2 pixels in from the left and 3 up from the bottom of the pane, in view coordinates;
    // at scale 2 it is doubled.
    const QPoint corner = pane->mapTo(m_browser->view(), QPoint(2, pane->height() - 3));
    const QColor theme = StatThemeDefault().backgroundColor();
    EXPECT_EQ(single.pixelColor(corner).rgb(), theme.rgb());
    EXPECT_EQ(twice.pixelColor(corner * 2).rgb(), theme.rgb());
}

TEST_F(DuplicatesViewControllerTest, RevealingAGroupOfMoreThanTwoAsksThenShowsThemInOneCall)
{
    // Skipped where no private bus can start.
    if (!startFileManager())
        GTEST_SKIP() << "dbus-daemon is not installed";
    FakeFileManager &fileManager = *m_fileManager;
    open({realGroup(u"three.txt"_s, 3), realGroup(u"pair.txt"_s, 2)});
    // The browser's revealer talks over the same private bus, so its calls reach the fake file
    // manager.
    m_browser->setFileRevealer(FileRevealer(m_bus->connect(u"browser"_s)));

    m_browser->showGroupInFinder(0);
    // The alert has no informative text, so its text ends in a bare newline; Cancel makes no call.
    EXPECT_EQ(answerAlert(u"Cancel"_s), u"Are you sure you want to show 3 files in the file manager?\n"_s);
    m_browser->showGroupInFinder(0);
    answerAlert(u"Show"_s);
    ASSERT_TRUE(processEventsUntil([&] { return fileManager.calls.size() == 1; }));
    QStringList expected;
    for (const auto &member : m_groups[0]->duplicates())
        expected.append(QUrl::fromLocalFile(member->path()).toString(QUrl::FullyEncoded));
    EXPECT_EQ(fileManager.calls[0], expected);

    // Two copies are shown at once.
    m_browser->showGroupInFinder(1);
    EXPECT_TRUE(noAlertShows());
    ASSERT_TRUE(processEventsUntil([&] { return fileManager.calls.size() == 2; }));
    EXPECT_EQ(fileManager.calls[1].size(), 2);
}

// The reveal alert's box is stored whatever the answer; from then on a large group is shown
// without asking.
TEST_F(DuplicatesViewControllerTest, TheRevealAlertsBoxIsStoredWhateverTheAnswer)
{
    if (!startFileManager())
        GTEST_SKIP() << "dbus-daemon is not installed";
    FakeFileManager &fileManager = *m_fileManager;
    open({realGroup(u"three.txt"_s, 3)});
    m_browser->setFileRevealer(FileRevealer(m_bus->connect(u"browser"_s)));

    struct Case
    {
        QString button;
        qsizetype callsAfterAnswer;
    };
    // Each case first clears the calls and the stored suppression, then answers the alert with the
    // box ticked.
    const Case cases[] = {{u"Cancel"_s, 0}, {u"Show"_s, 1}};
    for (const Case &testCase : cases) {
        fileManager.calls.clear();
        m_preferences.setSuppressFinderWarning(false);
        m_browser->showGroupInFinder(0);
        EXPECT_TRUE(answerAlert(testCase.button, true).contains(u"show 3 files"_s));
        EXPECT_TRUE(m_preferences.suppressFinderWarning()) << testCase.button.toStdString();
        // Cancel makes no call and Show makes one, so the wait's target follows the case; 2000 ms
        // allows for no call coming.
        processEventsUntil([&] { return fileManager.calls.size() == testCase.callsAfterAnswer; }, 2000);
        EXPECT_EQ(fileManager.calls.size(), testCase.callsAfterAnswer) << testCase.button.toStdString();

        // With the suppression stored, the next reveal asks nothing and sends all three copies in
        // one call.
        m_browser->showGroupInFinder(0);
        EXPECT_TRUE(noAlertShows());
        ASSERT_TRUE(processEventsUntil([&] { return fileManager.calls.size() == testCase.callsAfterAnswer + 1; }));
        EXPECT_EQ(fileManager.calls.constLast().size(), 3);
    }
}

namespace {

// Drags the splitter's first divider by the mouse to the given position along its axis.
void dragDivider(QSplitter &splitter, int position)
{
    // Handle 0 of a QSplitter is never shown, so handle 1 is the divider after the first pane.
    QSplitterHandle *handle = splitter.handle(1);
    // The divider lands where the point pressed lands, less the press's offset in the handle.
    const QPoint start = handle->rect().center();
    // A horizontal splitter moves its divider along x, a vertical one along y.
    const bool across = splitter.orientation() == Qt::Horizontal;
    const QPoint target = handle->mapFromParent(across ? QPoint(position + start.x(), handle->geometry().center().y())
                                                       : QPoint(handle->geometry().center().x(), position + start.y()));
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // The move is sent directly, with the left button held in its buttons, as a drag reports it.
    QMouseEvent move(QEvent::MouseMove, target, handle->mapToGlobal(target), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, target);
}

} // namespace

TEST_F(DuplicatesViewControllerTest, DividersStopAtTheirLimits)
{
    open({realGroup(u"a.txt"_s, 2)});
    // A window wider than open's 900 leaves room for the groups pane to reach its maximum.
    m_browser->view()->resize(1200, 600);
    QSplitter &outer = *form().splitView;
    QSplitter &inner = *form().detailSplitView;
    struct Case
    {
        QSplitter *splitter;
        int dragTo;
        int firstSize;
    };
    const int innerHeight = inner.height();
    // On the outer splitter, 5 stops at the minimum groups width, 300 is kept, and 800 stops at
    // the maximum. On the inner one, dragging to the full height leaves the preview its reserve,
    // and 200 is kept.
    const Case cases[] = {
        {&outer, 5, DuplicatesViewController::minimumGroupsWidth},
        {&outer, 300, 300},
        {&outer, 800, DuplicatesViewController::maximumGroupsWidth},
        {&inner, innerHeight, innerHeight - DuplicatesViewController::previewReserve},
        {&inner, 200, 200},
    };
    for (const Case &testCase : cases) {
        dragDivider(*testCase.splitter, testCase.dragTo);
        EXPECT_EQ(testCase.splitter->sizes().constFirst(), testCase.firstSize) << testCase.dragTo;
    }
    // Resizing the window leaves the groups their width.
    const int groupsWidth = outer.sizes().constFirst();
    // The extra 200 pixels go to the other pane, not to the groups.
    m_browser->view()->resize(1400, 600);
    EXPECT_EQ(outer.sizes().constFirst(), groupsWidth);
}

TEST_F(DuplicatesViewControllerTest, HeaderClicksSortTheCopies)
{
    open({realGroup(u"abc.txt"_s, 3)});
    // Copy 1 is ticked, so the tick order differs from the date order.
    setTicks(*m_groups[0], u".x."_s);
    QHeaderView *header = form().detailsTableView->horizontalHeader();
    // Clicks the middle of the column's header section.
    const auto clickHeader = [&](int column) {
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    };
    // Copies by folder: c0 is the oldest, c2 the newest; c1 is ticked.
    const auto order = [&] {
        QString folders;
        for (int row = 0; row < m_browser->detailsModel()->rowCount(); ++row)
            folders += QFileInfo(m_browser->detailsModel()->fileAt(row)->path()).dir().dirName().back();
        return folders;
    };
    struct Case
    {
        int column;
        QString order;
        Qt::SortOrder indicator;
    };
    // The first click on the file column sorts descending, newest first, and the second flips it.
    // The tick column starts ascending, with unticked copies first in date order (021); the next
    // click puts the ticked copy first (102).
    const Case cases[] = {
        {DuplicateDetailsModel::FileColumn, u"210"_s, Qt::DescendingOrder},
        {DuplicateDetailsModel::FileColumn, u"012"_s, Qt::AscendingOrder},
        {DuplicateDetailsModel::TickColumn, u"021"_s, Qt::AscendingOrder},
        {DuplicateDetailsModel::TickColumn, u"102"_s, Qt::DescendingOrder},
    };
    ASSERT_EQ(order(), u"012"_s);
    for (const Case &testCase : cases) {
        clickHeader(testCase.column);
        EXPECT_EQ(order(), testCase.order) << testCase.column;
        EXPECT_EQ(header->sortIndicatorSection(), testCase.column);
        EXPECT_EQ(header->sortIndicatorOrder(), testCase.indicator);
    }
}

TEST_F(DuplicatesViewControllerTest, SpaceTogglesThePreviewAndControlSpaceTicks)
{
    open({realGroup(u"abc.txt"_s, 3)});
    VXTableView *copies = form().detailsTableView;
    copies->setFocus();
    // Row 1 is current, so Ctrl+Space ticks the middle copy.
    copies->setCurrentIndex(m_browser->detailsModel()->index(1, DuplicateDetailsModel::FileColumn));

    QTest::keyClick(copies, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(ticks(*m_groups[0]), u".x."_s);
    QTest::keyClick(copies, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(ticks(*m_groups[0]), u"..."_s);

    // Space alone opens the preview panel instead of ticking; the copy holds its own name as text,
    // which the panel shows.
    QTest::keyClick(copies, Qt::Key_Space);
    PreviewPanel *panel = PreviewPanel::existingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->previewView()->kind(), PreviewView::Kind::Text);
    EXPECT_EQ(panel->previewView()->content().text, u"abc.txt"_s);
    EXPECT_EQ(ticks(*m_groups[0]), u"..."_s);
    // A search that leaves nothing empties the open panel too.
    form().searchField->setText(u"nothing like it"_s);
    EXPECT_EQ(panel->previewView()->kind(), PreviewView::Kind::Nothing);
    // With the search cleared and focus back on the copies, Space closes the panel.
    form().searchField->clear();
    copies->setFocus();
    QTest::keyClick(copies, Qt::Key_Space);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(DuplicatesViewControllerTest, FiveTicksGiveOneTotal)
{
    open({realGroup(u"abc.txt"_s, 6)});
    // Each tick replaces the delay timer, so its pointer is kept after every click.
    std::vector<std::shared_ptr<RQTimer>> timers;
    for (int index = 0; index < 5; ++index) {
        clickTick(m_groups[0]->duplicates()[std::size_t(index)]);
        timers.push_back(m_browser->calculationDelayTimer());
    }
    // Nothing is totalled until the last timer finishes.
    EXPECT_EQ(m_browser->selectedTotal(), 0);
    for (std::size_t index = 0; index < 4; ++index)
        EXPECT_EQ(timers[index]->timer(), nullptr) << index;
    const std::shared_ptr<RQTimer> &last = timers.back();
    ASSERT_NE(last->timer(), nullptr);
    EXPECT_TRUE(last->timer()->isActive());
    EXPECT_EQ(last->interval(), 0.2);
    last->didFinishBlock()(*last);
    // Five copies of abc.txt at 7 bytes each give 35.
    EXPECT_EQ(m_browser->selectedTotal(), 5 * 7);
}

TEST_F(DuplicatesViewControllerTest, OneCategoryLeavesNoCategoryBar)
{
    struct Case
    {
        QStringList names;
        bool barShown;
    };
    // jpg and png fall in one category, so the bar is hidden; jpg and txt need it.
    const Case cases[] = {
        {{u"a.jpg"_s, u"b.png"_s}, false},
        {{u"a.jpg"_s, u"b.txt"_s}, true},
    };
    for (const Case &testCase : cases) {
        Groups groups;
        for (const QString &name : testCase.names)
            groups.push_back(realGroup(name, 2));
        // Each case opens a new browser, replacing the previous one and m_groups.
        open(groups);
        EXPECT_EQ(!form().categoryContainer->isHidden(), testCase.barShown) << testCase.names.join(u' ').toStdString();
        // With the bar hidden, the split view sits at the very top of the view.
        EXPECT_EQ(form().splitView->mapTo(m_browser->view(), QPoint()).y() == 0, !testCase.barShown);
    }
}

TEST_F(DuplicatesViewControllerTest, TabReachesEveryControlByName)
{
    open({realGroup(u"a.jpg"_s, 2), realGroup(u"b.txt"_s, 3)});
    const QList<QAbstractButton *> categories = form().categoryContainer->findChildren<QAbstractButton *>();
    // Two kinds of file give three category buttons.
    ASSERT_EQ(categories.size(), 3);
    // tabStops follows the Tab chain from the first category button.
    const QList<QWidget *> reached = tabStops(categories[0]);
    // The categories are one stop, the chosen one; the arrow keys move between them.
    QList<QWidget *> expected{categories[0]};
    expected += {form().sortDropdown, form().searchField, form().filesTableView, form().detailsTableView,
                 form().selectNoneButton, form().keepOldestButton, form().keepNewestButton,
                 form().selectAllButton, form().deselectAllButton, form().autoselectButton};
    EXPECT_EQ(reached, expected);
    categories[0]->setFocus();
    QTest::keyClick(categories[0], Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), categories[1]);
    // The two other category buttons join the controls whose accessible names must not be empty.
    expected += {categories[1], categories[2]};
    for (QWidget *control : std::as_const(expected)) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
    }

    // A tick reads as a checked cell of the copies table (the arrow chose images: back to all).
    QTest::mouseClick(categories[0], Qt::LeftButton);
    // With both groups chosen, 2 + 3 copies are listed, and each tick cell's checked state must
    // follow its file.
    setTicks(*m_groups[0], u"x."_s);
    setTicks(*m_groups[1], u".x."_s);
    chooseGroups({0, 1});
    ASSERT_EQ(m_browser->detailsModel()->rowCount(), 5);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(form().detailsTableView);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    const auto *details = m_browser->detailsModel();
    for (int row = 0; row < details->rowCount(); ++row) {
        QAccessibleInterface *cell = table->tableInterface()->cellAt(row, DuplicateDetailsModel::TickColumn);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->state().checkable);
        EXPECT_EQ(bool(cell->state().checked), details->fileAt(row)->isSelected()) << row;
    }
}

TEST_F(DuplicatesViewControllerTest, TheTouchBarCarriesTheSelectionButtonsAndNext)
{
    // Linux has no touch bar; switched on here to follow what the screen would show.
    TouchBar bar;
    // The shared controller gets a bar of the test's own; the guard detaches it and switches
    // availability off on any exit.
    RQTouchBarController &touchBar = RQTouchBarController::sharedController();
    TouchBar::setAvailable(true);
    touchBar.setTouchBar(&bar);
    touchBar.setTouchBarViews({});
    const auto switchOff = qScopeGuard([&] {
        touchBar.setTouchBar(nullptr);
        TouchBar::setAvailable(false);
    });

    open({realGroup(u"abc.txt"_s, 3)});
    QPushButton windowNext;
    // The touch bar's Next is tied to this window button; the spy checks that a touch bar click
    // reaches it.
    m_browser->setTouchBarNextButton(&windowNext);
    QSignalSpy nextPressed(&windowNext, &QAbstractButton::clicked);
    m_browser->rq_viewDidAppear();
    QWidget *view = m_browser->touchBarView();
    ASSERT_NE(view, nullptr);
    // Once the view has appeared, the bar holds one template item: the browser's touch bar view.
    ASSERT_EQ(bar.templateItems().size(), 1);
    EXPECT_EQ(bar.templateItems().constFirst().view(), view);

    const auto button = [&](const QString &title) {
        for (auto *candidate : view->findChildren<RQTouchBarButton *>()) {
            if (candidate->text() == title)
                return candidate;
        }
        return static_cast<RQTouchBarButton *>(nullptr);
    };
    RQTouchBarButton *next = button(u"Next"_s);
    ASSERT_NE(next, nullptr);
    view->resize(600, 40);
    view->show();
    m_browser->actuallyUpdateBottomToolbar();
    EXPECT_FALSE(next->isEnabled());

    // With the warning suppressed, Select All ticks without an alert and keeps the newest copy.
    m_preferences.setSuppressSelectAllFilesWarning(true);
    QTest::mouseClick(button(u"Select All"_s), Qt::LeftButton);
    EXPECT_EQ(ticks(*m_groups[0]), u"xx."_s);
    m_browser->actuallyUpdateBottomToolbar();
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(windowNext.isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(nextPressed.count(), 1);

    const auto [single, twice] = ScreenCapture::save(*view, u"results-touch-bar"_s);
    EXPECT_EQ(twice.size(), single.size() * 2);
    // A point 6 pixels inside Next's left edge, halfway down, must show the blue button cell's
    // background.
    const QPoint inNext = next->geometry().topLeft() + QPoint(6, next->height() / 2);
    EXPECT_EQ(single.pixelColor(inNext).rgb(), RQBlueTouchBarButtonCell().backgroundColor(next->palette()).rgb());

    m_preferences.setSuppressDeselectAllFilesWarning(true);
    QTest::mouseClick(button(u"Deselect All"_s), Qt::LeftButton);
    EXPECT_EQ(ticks(*m_groups[0]), u"..."_s);
}

// A landscape picture is previewed whole in the pane, its proportions kept.
TEST_F(DuplicatesViewControllerTest, ALandscapePictureIsPreviewedWhole)
{
    FileIconProvider::install();
    // An 800 by 600 picture with a dark green band across its top is saved as PNG in memory and
    // written as the content of both copies.
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(0x3b, 0x87, 0xcf));
    QPainter(&picture).fillRect(QRect(0, 0, 800, 60), Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    open({realGroup(u"Lake at dawn.png"_s, 2, 0, png)});
    processEventsFor(20);
    ASSERT_EQ(form().previewView->kind(), PreviewView::Kind::Image);
    const QSize shown = form().previewView->shownImageSize();
    EXPECT_LE(shown.width(), form().previewView->width());
    EXPECT_LE(shown.height(), form().previewView->height());
    // The shown size fits inside the preview and keeps 4:3 to within 0.02.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 800.0 / 600.0, 0.02);
    const auto [single, twice] = ScreenCapture::save(*m_browser->view(), u"results-browser-landscape-preview"_s);
    EXPECT_EQ(twice.size(), single.size() * 2);
}

// A new order keeps the chosen groups chosen, and the copies shown are theirs.
TEST_F(DuplicatesViewControllerTest, ANewOrderKeepsTheChosenGroups)
{
    // Contents of 30, 10 and 20 bytes give three sizes, so each order places the groups
    // differently.
    open({realGroup(u"c.txt"_s, 2, 0, QByteArray(30, 'c')), realGroup(u"a.txt"_s, 2, 0, QByteArray(10, 'a')),
          realGroup(u"b.txt"_s, 2, 0, QByteArray(20, 'b'))});
    // As a click does: the row becomes the current one, and the only one chosen.
    form().filesTableView->selectionModel()->setCurrentIndex(
        m_browser->visibleGroups()->index(visibleRowOf(2), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(m_browser->detailsModel()->groupRows(), QList<int>{2});
    // Each sort value is applied in turn; after each, group 2 must stay the only chosen group,
    // stay current and keep the details.
    for (const qint64 item : {qint64(2), qint64(6), qint64(0)}) {
        SCOPED_TRACE(item);
        m_browser->didChangeSort(item);
        processEventsFor(10);
        QList<int> chosen;
        for (const QModelIndex &index : form().filesTableView->selectionModel()->selectedRows())
            chosen.append(m_browser->visibleGroups()->groupRow(index.row()));
        EXPECT_EQ(chosen, QList<int>{2});
        EXPECT_EQ(m_browser->detailsModel()->groupRows(), QList<int>{2});
        EXPECT_EQ(form().filesTableView->currentIndex().row(), visibleRowOf(2));
    }
}

// As a user meets it: a click chooses a group, the sort button's menu orders by name; the
// group stays chosen, in sight, and the copies and the preview stay its own.
TEST_F(DuplicatesViewControllerTest, SortingByNameFromTheMenuKeepsTheClickedGroup)
{
    Groups groups;
    // Sizes fall as the names rise, so the order by name turns the list over.
    for (int index = 0; index < 30; ++index)
        groups.push_back(realGroup(u"n%1.txt"_s.arg(index, 2, 10, QLatin1Char('0')), 2, 0, QByteArray(100 - index, 'x')));
    open(groups);
    VXTableView *list = form().filesTableView;
    const QRect second = list->visualRect(m_browser->visibleGroups()->index(1, 0));
    // Clicks the second visible row, which makes it current and the only chosen group.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    const int clicked = m_browser->visibleGroups()->groupRow(1);
    ASSERT_EQ(m_browser->detailsModel()->groupRows(), QList<int>{clicked});

    // The menu ticks the key and the direction in force, and only them.
    const auto checkedItems = [this] {
        QStringList checked;
        for (const QAction *item : m_browser->sortMenu()->actions()) {
            if (item->isChecked())
                checked.append(item->text());
        }
        return checked;
    };
    EXPECT_EQ(checkedItems(), (QStringList{u"Size"_s, u"Descending"_s}));
    const std::pair<const char *, QStringList> picks[] = {{"Name", {u"Name"_s, u"Descending"_s}},
                                                          {"Ascending", {u"Name"_s, u"Ascending"_s}}};
    for (const auto &[title, checked] : picks) {
        SCOPED_TRACE(title);
        // The timer is armed before the click on the sort button, so 50 ms later it picks the item
        // by title from whatever popup is active, and does nothing if none is.
        QTimer::singleShot(50, [title = title] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *item : menu->actions()) {
                if (item->text() == QLatin1String(title))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            }
        });
        QTest::mouseClick(form().sortDropdown, Qt::LeftButton);
        processEventsFor(50);
        // No popup may be left open after the pick.
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);

        QList<int> chosen;
        for (const QModelIndex &index : list->selectionModel()->selectedRows())
            chosen.append(m_browser->visibleGroups()->groupRow(index.row()));
        EXPECT_EQ(chosen, QList<int>{clicked});
        EXPECT_EQ(m_browser->visibleGroups()->groupRow(list->currentIndex().row()), clicked);
        // After the list turns over, the current row must be scrolled into the viewport.
        EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
        EXPECT_EQ(m_browser->detailsModel()->groupRows(), QList<int>{clicked});
        EXPECT_EQ(form().pathLabel->text(), m_groups[std::size_t(clicked)]->fileName());
        EXPECT_EQ(checkedItems(), checked);
    }
}

// Select All as a user does it: the button, then Select in the alert. Every groups row whose
// ticks changed is told so by dataChanged, so it repaints its badge wherever it lies.
TEST_F(DuplicatesViewControllerTest, SelectAllTellsEveryRowWhoseTicksChanged)
{
    Groups groups;
    // Copy counts cycle 2, 3, 4 across the twelve groups.
    for (int index = 0; index < 12; ++index)
        groups.push_back(realGroup(u"g%1.txt"_s.arg(index), 2 + index % 3));
    open(groups);
    // The table's own model, so the rows it signals are visible rows.
    QAbstractItemModel *shown = form().filesTableView->model();
    QSignalSpy changed(shown, &QAbstractItemModel::dataChanged);
    QTest::mouseClick(form().selectAllButton, Qt::LeftButton);
    answerAlert(u"Select"_s);

    QSet<int> covered;
    for (const QList<QVariant> &signal : std::as_const(changed)) {
        const QModelIndex top = signal[0].value<QModelIndex>();
        const QModelIndex bottom = signal[1].value<QModelIndex>();
        const QList<int> roles = signal[2].value<QList<int>>();
        // A signal with no roles means every role changed; otherwise it counts only if it names
        // SelectedCountRole.
        if (!roles.isEmpty() && !roles.contains(GroupRowRoles::SelectedCountRole))
            continue;
        for (int row = top.row(); row <= bottom.row(); ++row)
            covered.insert(row);
    }
    for (int row = 0; row < shown->rowCount(); ++row) {
        EXPECT_GT(shown->index(row, 0).data(GroupRowRoles::SelectedCountRole).toInt(), 0) << row;
        // Every visible row got ticks and was named in some signal's range.
        EXPECT_TRUE(covered.contains(row)) << row;
    }
    // Ranges, not a signal per row.
    EXPECT_LE(changed.size(), 2);
}

// A file inside a ticked folder goes with the folder: its box is drawn half ticked and greyed,
// takes no click, and its tip names the folder; a copy outside any ticked folder is as before.
TEST_F(DuplicatesViewControllerTest, AFileInsideATickedFolderIsShownAsGoingWithIt)
{
    RQDuplicateFiles::Members albums;
    RQDuplicateFiles::Members photos;
    // Album folders c0/album/ and c1/album/ each hold one 7-byte photo.jpg; each album is cast to
    // RQDirectory so its photo can be added as a child.
    for (int index = 0; index < 2; ++index) {
        const QString path = m_folder.writeFile(u"c%1/album/photo.jpg"_s.arg(index), "picture");
        auto album = std::static_pointer_cast<RQDirectory>(folder(QFileInfo(path).path() + u'/', 7));
        album->setCreationDate(day(index));
        auto photo = file(path, 7, 10 + index);
        album->addChild(photo);
        albums.push_back(album);
        photos.push_back(photo);
    }
    // A third photo, in c2, belongs to no album.
    photos.push_back(file(m_folder.writeFile(u"c2/photo.jpg"_s, "picture"), 7, 12));
    open({group(albums), group(photos)});
    VXTableView *list = form().filesTableView;
    // A click, then a Ctrl+click, chooses both groups: 2 albums and 3 photos.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(m_browser->visibleGroups()->index(0, 0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualRect(m_browser->visibleGroups()->index(1, 0)).center());
    ASSERT_EQ(m_browser->detailsModel()->rowCount(), 5);

    // Ticking album 0 raises no alert, since album 1 stays unticked.
    clickTick(albums[0]);
    ASSERT_TRUE(albums[0]->isSelected());
    ASSERT_TRUE(noAlertShows());
    // The covered photo's box takes no click; the photo in the other, unticked album does.
    clickTick(photos[0]);
    clickTick(photos[1]);
    // Only the photo in the unticked album took its click.
    EXPECT_EQ(ticks(*m_groups[1]), u".x."_s);

    DuplicateDetailsModel *copies = m_browser->detailsModel();
    const auto tipOf = [&](const std::shared_ptr<RQFile> &copy) {
        return copies->index(copies->rowOfFile(copy.get()), DuplicateDetailsModel::FileColumn).data(Qt::ToolTipRole).toString();
    };
    EXPECT_TRUE(tipOf(photos[0]).contains(albums[0]->path())) << tipOf(photos[0]).toStdString();
    // The tip names the ticked album only for the photo inside it.
    EXPECT_FALSE(tipOf(photos[1]).contains(albums[1]->path()));
    EXPECT_FALSE(tipOf(photos[2]).contains(u"folder"_s));

    // Drawn: the covered box looks like neither an unticked nor a ticked one.
    auto *delegate = static_cast<HSFileCellView *>(form().detailsTableView->itemDelegateForColumn(DuplicateDetailsModel::TickColumn));
    // Clearing the selection keeps its highlight out of the grabbed boxes.
    form().detailsTableView->clearSelection();
    const auto boxOf = [&](const std::shared_ptr<RQFile> &copy) {
        const QModelIndex tick = copies->index(copies->rowOfFile(copy.get()), DuplicateDetailsModel::TickColumn);
        form().detailsTableView->scrollTo(tick);
        const QRect box = delegate->checkBoxRect(form().detailsTableView->visualRect(tick));
        return form().detailsTableView->viewport()->grab(box).toImage();
    };
    // The covered box is compared with an unticked one, photos[2], and a ticked one, photos[1].
    EXPECT_NE(boxOf(photos[0]), boxOf(photos[2]));
    EXPECT_NE(boxOf(photos[0]), boxOf(photos[1]));

    // Unticking the folder gives the photo its own box back.
    clickTick(albums[0]);
    EXPECT_FALSE(tipOf(photos[0]).contains(albums[0]->path()));
    // Back on its own, the photo takes clicks again. The last two clicks untick it and tick the
    // album once more, so the capture shows the covered box.
    clickTick(photos[0]);
    EXPECT_EQ(ticks(*m_groups[1]), u"xx."_s);
    clickTick(photos[0]);
    clickTick(albums[0]);
    ScreenCapture::save(*m_browser->view(), u"results-browser-covered-file"_s);
}

// From the keyboard alone: a click puts the focus on a copy, then keys sent to the window tick
// it (Space stays the preview) and show it in the file manager; its tip and its description say
// which keys these are.
TEST_F(DuplicatesViewControllerTest, KeysTickAndRevealTheFocusedCopyAsItsRowSays)
{
    if (!startFileManager())
        GTEST_SKIP() << "dbus-daemon is not installed";
    FakeFileManager &fileManager = *m_fileManager;
    open({realGroup(u"abc.txt"_s, 3)});
    m_browser->setFileRevealer(FileRevealer(m_bus->connect(u"browser"_s)));
    VXTableView *copies = form().detailsTableView;
    // Row 1's file cell; the click makes it current and gives the table focus.
    const QModelIndex second = m_browser->detailsModel()->index(1, DuplicateDetailsModel::FileColumn);
    QTest::mouseClick(copies->viewport(), Qt::LeftButton, {}, copies->visualRect(second).center());
    ASSERT_EQ(QApplication::focusWidget(), copies);
    QWindow *window = m_browser->view()->windowHandle();

    // Both cells of the row state both shortcuts, in the tip and in the accessible description
    // alike.
    for (const QModelIndex &cell : {second, second.siblingAtColumn(DuplicateDetailsModel::TickColumn)}) {
        for (const int role : {int(Qt::ToolTipRole), int(Qt::AccessibleDescriptionRole)}) {
            const QString text = cell.data(role).toString();
            EXPECT_TRUE(text.contains(u"Ctrl+Space ticks or unticks it."_s)) << text.toStdString();
            EXPECT_TRUE(text.contains(u"Ctrl+Return shows it in the file manager."_s)) << text.toStdString();
        }
    }
    // The keys are sent to the window rather than the table, and the browser acts on the focused
    // copy.
    QTest::keyClick(window, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(ticks(*m_groups[0]), u".x."_s);
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return fileManager.calls.size() == 1; }));
    // One call carrying only the focused copy's URL.
    EXPECT_EQ(fileManager.calls[0],
              QStringList{QUrl::fromLocalFile(m_groups[0]->duplicates()[1]->path()).toString(QUrl::FullyEncoded)});
    QTest::keyClick(window, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(ticks(*m_groups[0]), u"..."_s);
    EXPECT_TRUE(noAlertShows());
}

// A screen reader on the results: each copy reads as its name, its folder, its size and its
// tick, so that two copies of one name read apart; every button reads as it shows, and the
// pictures are named or passed over.
TEST_F(DuplicatesViewControllerTest, AScreenReaderTellsTheCopiesApart)
{
    open({realGroup(u"panorama.tif"_s, 2)});
    clickTick(m_groups[0]->duplicates()[1]);
    processEventsFor(10);
    expectButtonsAndPicturesReadAsShown(*m_browser->view());

    // Both copies have the same size, formatted as the screen reader should say it.
    const QString size = RQMemoryFormatter().stringFromBytes(m_groups[0]->duplicates()[0]->fileSize());
    QStringList copies;
    for (const AccessibleNode &node : accessibleTree(*m_browser->view())) {
        // Only cells whose names start with the file's name count, and each must mention
        // Ctrl+Space in its description.
        if (node.role == QAccessible::Cell && node.name.startsWith(u"panorama.tif in "_s)) {
            copies.append(node.name);
            EXPECT_TRUE(node.description.contains(u"Ctrl+Space"_s)) << node.description.toStdString();
        }
    }
    QStringList expected;
    for (const char *tick : {"not ticked", "ticked"}) {
        // expected holds two names per copy, so expected.size() / 2 is 0 in the first round and 1
        // in the second: copy 0 reads not ticked and copy 1 ticked.
        const auto &copy = m_groups[0]->duplicates()[std::size_t(expected.size() / 2)];
        const QString name = u"panorama.tif in %1, %2, %3"_s.arg(QFileInfo(copy->path()).path(), size,
                                                                 QLatin1StringView(tick));
        expected += {name, name};
    }
    // Both lists are sorted, so the tree's own order does not matter.
    copies.sort();
    expected.sort();
    EXPECT_EQ(copies, expected);
    // A search shows the field's clear button, which reads as what it does.
    QTest::keyClicks(form().searchField, u"pano"_s);
    expectButtonsAndPicturesReadAsShown(*m_browser->view());
}

// Two equal chains of folders far deeper than the main thread's stack could follow by
// recursion, found by a scan: the browser shows their group, sizes it, ticks a copy by key,
// and lets it all go when it closes.
TEST_F(DuplicatesViewControllerTest, TwoEqualChainsDeeperThanAStackAreShownAndTicked)
{
    const QString scanned = m_folder.filePath(u"scanned"_s);
    ASSERT_TRUE(QDir().mkpath(scanned));
    // Two chains of deepChainLevels folders, each ending in the same one-byte content x, so the
    // scan finds them equal.
    ASSERT_TRUE(makeFolderChain(scanned + u"/A"_s, deepChainLevels, "x"_ba));
    ASSERT_TRUE(makeFolderChain(scanned + u"/B"_s, deepChainLevels, "x"_ba));
    // Flattens both chains on any exit, including a failed ASSERT.
    const auto flatten = qScopeGuard([&] {
        flattenFolderChain(scanned + u"/A"_s);
        flattenFolderChain(scanned + u"/B"_s);
    });
    std::optional<Groups> found;
    const auto finder = RQDuplicateFinder::duplicateFinderWithPaths({scanned}, 0);
    // A finished scan with no groups records an empty list, so the wait still ends.
    finder->setCompletionBlock([&found](const auto &, const auto &groups) { found = groups.value_or(Groups()); });
    finder->start();
    // Allows the scan of the deep tree up to two minutes.
    ASSERT_TRUE(processEventsUntil([&found] { return found.has_value(); }, 120000));
    ASSERT_EQ(found->size(), 1u);

    open(*found);
    ASSERT_EQ(m_browser->visibleGroups()->rowCount(), 1);
    chooseGroups({0});
    ASSERT_EQ(m_browser->detailsModel()->rowCount(), 2);
    // The group's size is the one byte of x.
    EXPECT_EQ(m_groups[0]->fileSize(), 1.0);
    VXTableView *copies = form().detailsTableView;
    copies->setFocus();
    copies->setCurrentIndex(m_browser->detailsModel()->index(1, DuplicateDetailsModel::FileColumn));
    QTest::keyClick(copies, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(ticks(*m_groups[0]), u".x"_s);

    // Drops the browser first, then the test's other holders of the groups, before the scope guard
    // flattens the chains on disk.
    m_browser.reset();
    found.reset();
    m_groups.clear();
}
