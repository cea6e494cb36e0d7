/*
 * Checks DuplicateDetailsModel, the flat list of copies drawn from whichever rows of a
 * DuplicateGroupsModel are chosen. The tests cover the order the copies are joined and sorted in,
 * how a tick set through the model reaches the file, both models' dataChanged and the notification
 * center, and the folder and date texts each row gives. Each test builds Groups with the fixture's
 * group, file, folder and filesGroup helpers, wraps them in a groups model, then hands the details
 * model its chosen rows through setGroupRows. Where a QAbstractItemModelTester is attached, any
 * breach of the item-model contract ends the test at once.
 */
#include "windows/DuplicateDetailsModel.h"
#include "windows/DuplicateGroupsModel.h"

#include "controls/ResultsNotifications.h"
#include "platform/NotificationCenter.h"

#include "ResultsFixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QObject>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace results;

namespace {

// Lists the copies' paths in the model's current row order, so one comparison checks both which
// copies are shown and how they are sorted.
QStringList paths(const DuplicateDetailsModel &model)
{
    QStringList list;
    for (const auto &entry : model.entries())
        list.append(entry.file->path());
    return list;
}

} // namespace

TEST(DuplicateDetailsModelTest, ChosenGroupsJoinInRowOrderThenOrderByDateWithUndatedLast)
{
    Groups groups = {
        group({file(u"/g0/a"_s, 1, 5), file(u"/g0/b"_s, 1, 1)}),
        group({file(u"/g1/a"_s, 1, 4), file(u"/g1/none"_s, 1), file(u"/g1/b"_s, 1, 2)}),
        group({file(u"/g2/a"_s, 1), file(u"/g2/b"_s, 1)}),
        group({file(u"/g3/none"_s, 1), file(u"/g3/a"_s, 1, 3), file(u"/g3/b"_s, 1, 2)}),
    };
    DuplicateGroupsModel groupsModel(groups);
    DuplicateDetailsModel model(&groupsModel);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The rows are passed as {3, 1}, yet the tie on date 2 puts /g1/b ahead of /g3/b, so chosen
    // groups are joined by ascending group row. The default order is by date, oldest first (2, 2,
    // 3, 4), with the two undated copies last.
    model.setGroupRows({3, 1});
    EXPECT_EQ(paths(model), (QStringList{u"/g1/b"_s, u"/g3/b"_s, u"/g3/a"_s, u"/g1/a"_s, u"/g1/none"_s,
                                         u"/g3/none"_s}));
    // GroupRowRole names the groups row each copy came from: row 0 is /g1/b from group 1, row 1 is
    // /g3/b from group 3.
    EXPECT_EQ(model.index(0, 0).data(DuplicateDetailsModel::GroupRowRole).toInt(), 1);
    EXPECT_EQ(model.index(1, 0).data(DuplicateDetailsModel::GroupRowRole).toInt(), 3);

    struct Case
    {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    };
    // One ticked copy in each group, so the tick column has both states to order.
    groups[1]->duplicates()[0]->setSelected(true); // /g1/a
    groups[3]->duplicates()[0]->setSelected(true); // /g3/none
    // The cases run in turn on one model. By tick, ascending puts unticked copies first and
    // descending puts ticked first; within each state copies keep group order and then member
    // order (/g1/none before /g1/b), not date order. Descending by file reverses the dates but
    // still puts the undated copies last.
    const Case cases[] = {
        {DuplicateDetailsModel::FileColumn, Qt::DescendingOrder,
         {u"/g1/a"_s, u"/g3/a"_s, u"/g1/b"_s, u"/g3/b"_s, u"/g1/none"_s, u"/g3/none"_s}},
        {DuplicateDetailsModel::TickColumn, Qt::AscendingOrder,
         {u"/g1/none"_s, u"/g1/b"_s, u"/g3/a"_s, u"/g3/b"_s, u"/g1/a"_s, u"/g3/none"_s}},
        {DuplicateDetailsModel::TickColumn, Qt::DescendingOrder,
         {u"/g1/a"_s, u"/g3/none"_s, u"/g1/none"_s, u"/g1/b"_s, u"/g3/a"_s, u"/g3/b"_s}},
        // Ties go back to member order, whatever the order before.
        {DuplicateDetailsModel::FileColumn, Qt::AscendingOrder,
         {u"/g1/b"_s, u"/g3/b"_s, u"/g3/a"_s, u"/g1/a"_s, u"/g1/none"_s, u"/g3/none"_s}},
    };
    for (const Case &testCase : cases) {
        model.sort(testCase.column, testCase.order);
        EXPECT_EQ(paths(model), testCase.expected) << testCase.column << " " << testCase.order;
    }
}

TEST(DuplicateDetailsModelTest, ATickGoesThroughTheModelThenTellsEveryone)
{
    // Group 1 has three copies, so with only that group chosen, details rows 0 to 2 are its copies
    // and row 2 is its third.
    Groups groups = {filesGroup(u"/r"_s, u"a"_s, 2), filesGroup(u"/r"_s, u"b"_s, 3)};
    DuplicateGroupsModel groupsModel(groups);
    DuplicateDetailsModel model(&groupsModel);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setGroupRows({1});

    QSignalSpy rowChanged(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy badgeChanged(&groupsModel, &QAbstractItemModel::dataChanged);
    // Each post is recorded with the file's flag as read inside the observer. The observer's check
    // on the groups model fixes the order: the file changes, the groups row signals, and only then
    // the notice goes out.
    std::vector<std::pair<const void *, bool>> posted;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(
        RQDidToggleSelectedNotification, nullptr, &context, [&](const Notification &notification) {
            // Observers see the new flag, and the badge already changed.
            posted.emplace_back(notification.object, static_cast<const RQFile *>(notification.object)->isSelected());
            EXPECT_EQ(badgeChanged.count(), 1);
        });

    const QModelIndex tick = model.index(2, DuplicateDetailsModel::TickColumn);
    // CheckStateRole is refused on the file column; only the tick column takes a tick.
    EXPECT_FALSE(model.setData(model.index(2, DuplicateDetailsModel::FileColumn), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(model.setData(tick, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(groups[1]->duplicates()[2]->isSelected());
    EXPECT_EQ(tick.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    ASSERT_EQ(rowChanged.count(), 1);
    // The details model names the row that changed, 2, while the groups model names the group's
    // own row, 1.
    EXPECT_EQ(rowChanged.at(0).at(0).toModelIndex().row(), 2);
    ASSERT_EQ(badgeChanged.count(), 1);
    EXPECT_EQ(badgeChanged.at(0).at(0).toModelIndex().row(), 1);
    ASSERT_EQ(posted.size(), 1U);
    EXPECT_EQ(posted[0].first, groups[1]->duplicates()[2].get());
    EXPECT_TRUE(posted[0].second);

    // Taking a tick back quietly changes the rows and posts nothing.
    model.setFileSelectedWithoutNotice(2, false);
    EXPECT_EQ(posted.size(), 1U);
    // The groups model still sees the untick: group 1's SelectedCountRole is back to 0.
    EXPECT_EQ(groupsModel.index(1).data(DuplicateGroupsModel::SelectedCountRole).toInt(), 0);
}

TEST(DuplicateDetailsModelTest, TextsOfARow)
{
    // Row 0 is a dated file in /Data/Photos and row 1 an undated file at the root, whose folder
    // reads /. Row 2 is the folder /Data/Photos/, which gives /Data despite its trailing slash.
    // The fixture's day 0 falls in 2020; a copy with no date reads ---.
    Groups groups = {group({file(u"/Data/Photos/a.jpg"_s, 1500, 0), file(u"/b.jpg"_s, 1500)}),
                     group({folder(u"/Data/Photos/"_s, 10), folder(u"/Other/Photos"_s, 10)})};
    DuplicateGroupsModel groupsModel(groups);
    DuplicateDetailsModel model(&groupsModel);
    model.setGroupRows({0, 1});
    struct Case
    {
        int row;
        QString folder;
        bool hasDate;
    };
    const Case cases[] = {{0, u"/Data/Photos"_s, true}, {1, u"/"_s, false}, {2, u"/Data"_s, false}};
    for (const Case &testCase : cases) {
        const QModelIndex index = model.index(testCase.row, DuplicateDetailsModel::FileColumn);
        EXPECT_EQ(index.data(DuplicateDetailsModel::FolderPathRole).toString(), testCase.folder);
        const QString date = index.data(DuplicateDetailsModel::CreationDateTextRole).toString();
        if (testCase.hasDate)
            EXPECT_TRUE(date.contains(u"2020"_s)) << date.toStdString();
        else
            EXPECT_EQ(date, u"---"_s);
    }
}

// The subtitle's date, in the local time zone, reads "MMM d, yyyy h:mm:ss AP".
TEST(DuplicateDetailsModelTest, TheDateReadsMonthDayYearAndTwelveHourTime)
{
    // The texts are formatted in the system locale, so the test runs only where short month names
    // are English.
    if (QLocale::system().monthName(3, QLocale::ShortFormat) != u"Mar"_s)
        GTEST_SKIP() << "the texts below are those of an English locale";
    struct Case
    {
        QDateTime local;
        QString text;
    };
    // In the model's order, oldest first.
    const Case cases[] = {
        {QDateTime(QDate(2019, 12, 25), QTime(0, 0, 9)), u"Dec 25, 2019 12:00:09 AM"_s},
        {QDateTime(QDate(2020, 1, 12), QTime(9, 7, 8)), u"Jan 12, 2020 9:07:08 AM"_s},
        {QDateTime(QDate(2021, 3, 3), QTime(16, 5, 6)), u"Mar 3, 2021 4:05:06 PM"_s},
    };
    RQDuplicateFiles::Members members;
    for (const Case &testCase : cases) {
        // The index in each path keeps the three copies in different folders; all share size 1500.
        members.push_back(file(u"/copies/%1/a.jpg"_s.arg(members.size()), 1500));
        // Each local time goes in as UTC, so the model must turn it back into the local zone.
        // Midnight then reads 12:00:09 AM, and 16:05 reads 4:05 PM.
        members.back()->setCreationDate(testCase.local.toUTC());
    }
    DuplicateGroupsModel groupsModel(Groups{group(members)});
    DuplicateDetailsModel model(&groupsModel);
    model.setGroupRows({0});
    // Rows are matched to cases by position, which holds because the model lists dated copies
    // oldest first.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, DuplicateDetailsModel::FileColumn);
        EXPECT_EQ(index.data(DuplicateDetailsModel::CreationDateTextRole).toString(), cases[row].text);
    }
}
