#include "platform/gui/LineEditClearButton.h"

#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

void rq_nameClearButton(QLineEdit &field)
{
    // The field's only tool button is the one its clear action made.
    for (QToolButton *button : field.findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        button->setAccessibleName(u"Clear"_s);
}
