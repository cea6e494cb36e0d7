#pragma once

#include <QAccessible>
#include <QPointer>

class QTableView;

// What the cells and headers of a table share: items the table draws itself, with no widget
// and no children of their own, that are read and never edited.
class VXTableChildAccessible : public QAccessibleInterface
{
public:
    explicit VXTableChildAccessible(QTableView *view);

    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    void setText(QAccessible::Text textType, const QString &text) override;

protected:
    // Null once the table is gone.
    QTableView *view() const;

private:
    QPointer<QTableView> m_view;
};
