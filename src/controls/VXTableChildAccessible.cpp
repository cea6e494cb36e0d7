/*
 * The leaf behaviour shared by table cells and headers: each holds a guarded pointer to its table
 * and takes its parent and window from the table's accessible interface. It has no object, no
 * children and no editable text, so child lookups give null or -1 and setText does nothing.
 */
#include "controls/VXTableChildAccessible.h"

#include <QTableView>

VXTableChildAccessible::VXTableChildAccessible(QTableView *view)
    : m_view(view)
{
}

QObject *VXTableChildAccessible::object() const
{
    return nullptr;
}

QWindow *VXTableChildAccessible::window() const
{
    QAccessibleInterface *table = parent();
    return table ? table->window() : nullptr;
}

QAccessibleInterface *VXTableChildAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
}

QAccessibleInterface *VXTableChildAccessible::child(int /*index*/) const
{
    return nullptr;
}

int VXTableChildAccessible::childCount() const
{
    return 0;
}

int VXTableChildAccessible::indexOfChild(const QAccessibleInterface * /*child*/) const
{
    return -1;
}

QAccessibleInterface *VXTableChildAccessible::childAt(int /*x*/, int /*y*/) const
{
    return nullptr;
}

void VXTableChildAccessible::setText(QAccessible::Text /*textType*/, const QString & /*text*/)
{
}

QTableView *VXTableChildAccessible::view() const
{
    return m_view.data();
}
