#include "platform/gui/DecorativePictureAccessible.h"

#include <QWidget>

namespace {

constexpr auto decorativeProperty = "rq_decorativePicture";

// Asked for every class of a widget's hierarchy; a marked picture is answered at its own class,
// before the interface its base class would get.
QAccessibleInterface *makeInterface(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property(decorativeProperty).toBool())
        return new DecorativePictureAccessible(widget);
    return nullptr;
}

} // namespace

DecorativePictureAccessible::DecorativePictureAccessible(QWidget *picture)
    : QAccessibleWidget(picture, QAccessible::Graphic)
{
}

void DecorativePictureAccessible::markDecorative(QWidget &picture)
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    picture.setProperty(decorativeProperty, true);
}

QAccessible::State DecorativePictureAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    return state;
}

QString DecorativePictureAccessible::text(QAccessible::Text) const
{
    return {};
}
