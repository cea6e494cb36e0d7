#include "controls/VXTableView.h"

#include <QAccessible>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Three rows of a ticked or unticked name and a size, with titled columns.
void fill(QStandardItemModel &model)
{
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    const char *names[] = {"a.jpg", "b.jpg", "c.jpg"};
    for (int row = 0; row < 3; ++row) {
        auto *name = new QStandardItem(QString::fromLatin1(names[row]));
        name->setCheckable(true);
        name->setCheckState(row == 1 ? Qt::Checked : Qt::Unchecked);
        auto *size = new QStandardItem(QString::number(row * 100));
        size->setData(QStringLiteral("%1 bytes").arg(row * 100), Qt::AccessibleTextRole);
        model.appendRow({name, size});
    }
}

} // namespace

// The view numbers the cell it announces as Qt's own tables do, so the table must read the same
// child at each number, and find each child's number back, or a reader would announce another
// cell than the one the keys reached.
TEST(VXTableViewAccessibleTest, ReadsEachChildAtTheNumberQtsOwnTableGivesIt)
{
    QStandardItemModel model;
    fill(model);
    QTableView plain;
    VXTableView ours;
    for (QTableView *view : {&plain, static_cast<QTableView *>(&ours)}) {
        view->setModel(&model);
        view->selectRow(2);
    }
    QAccessibleInterface *expected = QAccessible::queryAccessibleInterface(&plain);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&ours);
    ASSERT_EQ(table->childCount(), expected->childCount());
    for (int index = 1; index < table->childCount(); ++index) {
        SCOPED_TRACE(index);
        const QAccessibleInterface *child = table->child(index);
        const QAccessibleInterface *qtChild = expected->child(index);
        ASSERT_TRUE(child && qtChild);
        EXPECT_EQ(child->role(), qtChild->role());
        EXPECT_EQ(child->text(QAccessible::Name), qtChild->text(QAccessible::Name));
        EXPECT_EQ(child->state().selected, qtChild->state().selected);
        EXPECT_EQ(child->state().checked, qtChild->state().checked);
        EXPECT_EQ(table->indexOfChild(child), index);
        EXPECT_EQ(table->child(index), child);
    }
    EXPECT_EQ(table->tableInterface()->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("b.jpg"));
    EXPECT_EQ(table->tableInterface()->selectedRows(), QList<int>{2});
}
