/*
 * Tests RQDeleteTableView in three ways. Delete and Backspace go to a delete delegate while arrow
 * keys still move the current row, a drop proposed as a move reaches a copy-only model as a copy,
 * and a row's tooltip shows its path as plain text. CountingDelegate and CopyOnlyModel record what
 * reaches them, so each test can check it.
 */
#include "controls/RQDeleteTableView.h"
#include "controls/RQDeleteTableViewDelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Counts delete requests and keeps the table that sent the last one.
class CountingDelegate final : public RQDeleteTableViewDelegate
{
public:
    void tableViewDeleteFromKeyboard(RQDeleteTableView &tableView) override
    {
        ++calls;
        table = &tableView;
    }
    int calls = 0;
    RQDeleteTableView *table = nullptr;
};

// Accepts every drop of file URLs, but only as a copy.
class CopyOnlyModel final : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;
    QStringList mimeTypes() const override { return {u"text/uri-list"_s}; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    bool canDropMimeData(const QMimeData *, Qt::DropAction action, int, int,
                         const QModelIndex &) const override
    {
        return action == Qt::CopyAction;
    }
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override
    {
        // Records whether the drop reached the model with an action it accepts.
        dropped = canDropMimeData(data, action, row, column, parent);
        return dropped;
    }
    bool dropped = false;
};

} // namespace

TEST(RQDeleteTableViewTest, DeleteAndBackspaceGoToTheDelegateOtherKeysToTheTable)
{
    QStringListModel model({u"a"_s, u"b"_s, u"c"_s});
    RQDeleteTableView table;
    table.setModel(&model);
    table.show();
    table.setCurrentIndex(model.index(0));

    // Without a delegate the two keys do nothing.
    QTest::keyClick(&table, Qt::Key_Delete);
    EXPECT_EQ(model.rowCount(), 3);

    CountingDelegate delegate;
    table.setDeleteDelegate(&delegate);
    // Each key in turn, with the running total of delegate calls and the current row expected
    // after it: Down moves to row 1 and Up back to row 0, neither calling the delegate.
    const struct
    {
        Qt::Key key;
        int calls;
        int currentRow;
    } cases[] = {
        {Qt::Key_Delete, 1, 0}, {Qt::Key_Backspace, 2, 0}, {Qt::Key_Down, 2, 1}, {Qt::Key_Up, 2, 0},
    };
    for (const auto &entry : cases) {
        QTest::keyClick(&table, entry.key);
        EXPECT_EQ(delegate.calls, entry.calls) << entry.key;
        EXPECT_EQ(table.currentIndex().row(), entry.currentRow) << entry.key;
    }
    // The delegate must be handed this very table.
    EXPECT_EQ(delegate.table, &table);
}

TEST(RQDeleteTableViewTest, ADropProposedAsAMoveIsTakenAsACopy)
{
    CopyOnlyModel model;
    RQDeleteTableView table;
    table.setModel(&model);
    table.setDragDropMode(QAbstractItemView::DropOnly);
    table.resize(300, 200);
    table.show();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(u"/tmp"_s)});
    const QPoint inside = table.viewport()->rect().center();
    // Shift makes the platform propose a move.
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(inside, possible, &data, Qt::LeftButton, Qt::ShiftModifier);
    QDragMoveEvent move(inside, possible, &data, Qt::LeftButton, Qt::ShiftModifier);
    QDropEvent drop(QPointF(inside), possible, &data, Qt::LeftButton, Qt::ShiftModifier);
    // The event must really propose a move, or the test would not show the change to a copy.
    EXPECT_EQ(drop.proposedAction(), Qt::MoveAction);
    // Enter, move and drop are sent in that order to the viewport, which takes the view's drag
    // events; each must end accepted and set to a copy.
    for (QDropEvent *event : {static_cast<QDropEvent *>(&enter), static_cast<QDropEvent *>(&move),
                              &drop}) {
        QCoreApplication::sendEvent(table.viewport(), event);
        EXPECT_TRUE(event->isAccepted()) << event->type();
        EXPECT_EQ(event->dropAction(), Qt::CopyAction) << event->type();
    }
    // The copy reached the model's dropMimeData as well, not only the events.
    EXPECT_TRUE(model.dropped);
}

// A row's tip reads the path as it is on disk, brackets and all, never as markup.
TEST(RQDeleteTableViewTest, ARowsTipReadsAsOnDisk)
{
    const QStringList paths{u"/home/a/<b>bold"_s, u"/home/a/<img src=x.png>"_s, u"/home/a/a&b <i>"_s};
    QStandardItemModel model;
    for (const QString &path : paths) {
        auto *item = new QStandardItem(path);
        item->setToolTip(path);
        model.appendRow(item);
    }
    RQDeleteTableView table;
    table.setModel(&model);
    table.resize(400, 200);
    table.show();
    // Hovers over each row's centre, reads the shown tip as HTML and compares its plain text with
    // the path; a tip taken as markup would lose its tags or its ampersand.
    for (int row = 0; row < paths.size(); ++row) {
        const QRect rect = table.visualRect(model.index(row, 0));
        QHelpEvent hover(QEvent::ToolTip, rect.center(), table.viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(table.viewport(), &hover);
        QTextDocument tip;
        tip.setHtml(QToolTip::text());
        EXPECT_EQ(tip.toPlainText(), paths[row]);
        // Hidden so that the next row's tip is read fresh.
        QToolTip::hideText();
    }
}
