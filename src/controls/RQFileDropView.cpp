/*
 * Draws a dashed, rounded border whose dash offset, m_phase, a timer advances while an animation
 * runs. The timer is created on each start and deleted by stopAnimation, and the QPointer goes
 * null with it, which is what isAnimating reads. The border path is built once, from the size at
 * the first show or paint. A focus ring is added inside while the enclosing RQDropView has focus.
 */
#include "controls/RQFileDropView.h"

#include "controls/ColorUtilities.h"
#include "controls/RQDropView.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr double cornerRadius = 7;
constexpr double dashLength = 5;
constexpr double lastPhase = 9;
constexpr double focusRingWidth = 2;

} // namespace

RQFileDropView::RQFileDropView(QWidget *parent)
    : QWidget(parent)
    , m_strokeColor(rq_colorWithEasyHue(0, 0, 59))
{
}

RQFileDropView::~RQFileDropView()
{
    stopAnimation();
}

void RQFileDropView::setPhase(double phase)
{
    m_phase = phase;
    update();
}

void RQFileDropView::setStrokeColor(const QColor &color)
{
    m_strokeColor = color;
    update();
}

void RQFileDropView::startAnimation()
{
    // Drops any running timer first, so only one ever ticks.
    stopAnimation();
    m_timer = new QTimer(this);
    m_timer->setInterval(tickMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &RQFileDropView::tick);
    m_timer->start();
}

void RQFileDropView::stopAnimation()
{
    // Deleting null does nothing; after a deletion the QPointer reads null.
    delete m_timer;
}

void RQFileDropView::tick()
{
    m_phase += 1;
    // Dash 5 plus gap 5 repeat every 10 points, so phases 0 to 9 cover one period and the wrap
    // back to 0 looks continuous.
    if (m_phase > lastPhase)
        m_phase = 0;
    update();
}

void RQFileDropView::showEvent(QShowEvent *event)
{
    makeDropPathIfNeeded();
    QWidget::showEvent(event);
}

void RQFileDropView::paintEvent(QPaintEvent *event)
{
    static_cast<void>(event);
    // Rendered without ever being shown (into an image), the view makes its border now.
    makeDropPathIfNeeded();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_strokeColor, lineWidth, Qt::CustomDashLine, Qt::FlatCap);
    // Qt measures dashes and their offset in pen widths.
    pen.setDashPattern({dashLength / lineWidth, dashLength / lineWidth});
    pen.setDashOffset(m_phase / lineWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_dropPath);
    if (isInFocusedDropView()) {
        // A solid ring inside the dashes, in the colour the other focused controls use.
        const double inset = lineWidth + focusRingWidth / 2 + 1;
        painter.setPen(QPen(palette().color(QPalette::Highlight), focusRingWidth));
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius - 2,
                                cornerRadius - 2);
    }
}

bool RQFileDropView::isInFocusedDropView() const
{
    for (const QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        // The nearest drop view ancestor decides; any further up are not asked.
        if (qobject_cast<const RQDropView *>(ancestor))
            return ancestor->hasFocus();
    }
    return false;
}

void RQFileDropView::makeDropPathIfNeeded()
{
    // Later resizes leave the path as it is.
    if (!m_dropPath.isEmpty())
        return;
    // The pen straddles the path, so an inset of half its width, 1.5, keeps the stroke inside the
    // view.
    const double inset = lineWidth / 2;
    m_dropPath.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
}
