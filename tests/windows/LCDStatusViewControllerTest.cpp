/*
 * Tests the status panel, whose seven state views take turns sliding into one panel. It covers the
 * start state, updates to the progress bar, the scanning dots timer, the slide animation, geometry
 * after quick switches, the accessible name and screenshots. SetUp shows the panel at 320×44.
 * endSlide jumps a running transition to its end so that checks see the settled state. stateViews
 * lists every state view so that visibleStateViews can confirm only the current one remains shown.
 */
#include "windows/LCDStatusViewController.h"

#include "controls/RQProgressIndicator.h"
#include "foundation/RQTimer.h"
#include "support/ScreenCapture.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QTimer>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

class StatusPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every geometry check below compares against this 320×44 panel size.
        m_panel = m_status.view();
        m_panel->resize(320, 44);
        m_panel->show();
    }

    void endSlide()
    {
        // Jumping to totalDuration completes the slide at once; a stopped group is left alone.
        QParallelAnimationGroup *slide = m_status.transition();
        if (slide->state() == QAbstractAnimation::Running)
            slide->setCurrentTime(slide->totalDuration());
    }

    QList<QWidget *> stateViews()
    {
        return {m_status.availableSpaceView(), m_status.scanningView(), m_status.cleaningView(),
                m_status.finishedView(),       m_status.noDuplicatesView(), m_status.selectView(),
                m_status.congratsView()};
    }

    QList<QWidget *> visibleStateViews()
    {
        QList<QWidget *> visible;
        for (QWidget *view : stateViews())
            if (view->isVisible())
                visible.append(view);
        return visible;
    }

    // True only when the controller holds a timer whose inner timer exists and is active; a null
    // at any level means the dots are stopped.
    bool dotsRun() const
    {
        const std::shared_ptr<RQTimer> &timer = m_status.scanningTimer();
        return timer && timer->timer() && timer->timer()->isActive();
    }

    LCDStatusViewController m_status;
    QWidget *m_panel = nullptr;
};

TEST_F(StatusPanelTest, StartsOnTheAvailableSpaceViewWithAnEmptyBar)
{
    EXPECT_EQ(m_status.currentView(), m_status.availableSpaceView());
    EXPECT_EQ(visibleStateViews(), QList<QWidget *>{m_status.availableSpaceView()});
    EXPECT_EQ(m_status.progressBar()->progress(), 0.0);
    EXPECT_EQ(m_status.availableSpaceView()->size(), QSize(320, 44));
}

TEST_F(StatusPanelTest, ProgressReachesTheBarWithoutAnimation)
{
    RQProgressIndicator &bar = *m_status.progressBar();
    m_status.setProgress(0.5);
    EXPECT_EQ(bar.progress(), 0.5);
    // Progress is applied directly, with no layout animation left running.
    EXPECT_NE(bar.layoutAnimation()->state(), QAbstractAnimation::Running);
    m_status.setProgress(0.5);
    EXPECT_EQ(bar.progress(), 0.5);

    // NaN shows as an empty bar, and a valid value afterwards is applied normally.
    m_status.setProgress(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(bar.progress(), 0.0);
    m_status.setProgress(0.25);
    EXPECT_EQ(bar.progress(), 0.25);
    EXPECT_NE(bar.layoutAnimation()->state(), QAbstractAnimation::Running);
}

TEST_F(StatusPanelTest, TheDotsRunOnlyWhileScanningIsShown)
{
    m_status.showScanningView();
    EXPECT_EQ(m_status.scanningTitleLabel()->text(), u"Scanning"_s);
    ASSERT_TRUE(dotsRun());
    EXPECT_EQ(m_status.scanningTimer()->interval(), 0.5);
    EXPECT_TRUE(m_status.scanningTimer()->repeats());
    EXPECT_TRUE(m_status.dotsLabel()->isVisibleTo(m_status.scanningView()));

    const std::shared_ptr<RQTimer> first = m_status.scanningTimer();
    // Setting the view that is already current keeps the same timer.
    m_status.setCurrentView(m_status.scanningView());
    EXPECT_EQ(m_status.scanningTimer(), first) << "the same view changes nothing";

    m_status.showScanningView();
    EXPECT_NE(m_status.scanningTimer(), first) << "showing scanning again restarts the dots";
    EXPECT_TRUE(dotsRun());
    // The replaced timer's inner timer is released, so the old one can no longer tick.
    EXPECT_EQ(first->timer(), nullptr);

    m_status.showFinishedView();
    EXPECT_FALSE(dotsRun());
    EXPECT_FALSE(m_status.dotsLabel()->isVisibleTo(m_status.scanningView()));
}

TEST_F(StatusPanelTest, TheDotsCycleFromAnyStep)
{
    // Each pair is the label's text before one tick and after it: the dots grow to three, then
    // wrap to empty.
    const std::pair<QString, QString> steps[] = {
        {u""_s, u"."_s}, {u"."_s, u".."_s}, {u".."_s, u"..."_s}, {u"..."_s, u""_s}};
    m_status.showScanningView();
    for (const auto &[before, after] : steps) {
        m_status.dotsLabel()->setText(before);
        // The timer's own block, as a firing would run it.
        m_status.scanningTimer()->didFinishBlock()(*m_status.scanningTimer());
        EXPECT_EQ(m_status.dotsLabel()->text(), after) << before.toStdString();
    }
}

TEST_F(StatusPanelTest, ANewViewSlidesUpAndTheOldOneLeaves)
{
    m_status.showScanningView();
    EXPECT_EQ(m_status.transition()->state(), QAbstractAnimation::Running);
    // At 150 the incoming view sits at y 22 and the outgoing one at -22, both halfway through
    // moving up by the panel's 44-pixel height.
    m_status.transition()->setCurrentTime(150);
    EXPECT_EQ(m_status.scanningView()->y(), 22) << "halfway up from below";
    EXPECT_EQ(m_status.availableSpaceView()->y(), -22);
    endSlide();
    EXPECT_EQ(visibleStateViews(), QList<QWidget *>{m_status.scanningView()});
    EXPECT_EQ(m_status.scanningView()->geometry(), QRect(0, 0, 320, 44));
}

TEST_F(StatusPanelTest, AfterAnySwitchesExactlyOneViewShowsAtThePanelsSize)
{
    using Show = void (LCDStatusViewController::*)();
    // The shows in each sequence run with no endSlide between them, so switches happen while a
    // slide is under way.
    const std::vector<std::vector<Show>> sequences = {
        // A small scan: scanning then finished within one slide.
        {&LCDStatusViewController::showScanningView, &LCDStatusViewController::showFinishedView},
        // Back to the view that is sliding out.
        {&LCDStatusViewController::showSelectView, &LCDStatusViewController::showAvailableSpaceView},
        {&LCDStatusViewController::showScanningView, &LCDStatusViewController::showNoDuplicatesView,
         &LCDStatusViewController::showScanningView, &LCDStatusViewController::showCongratsView,
         &LCDStatusViewController::showCongratsView, &LCDStatusViewController::showCleaningView},
    };
    for (const std::vector<Show> &sequence : sequences) {
        for (const Show show : sequence)
            std::invoke(show, m_status);
        // In the middle of a slide, at most the incoming and outgoing views are shown.
        EXPECT_LE(visibleStateViews().size(), 2);
        // Resizing before the slide ends checks that the final view takes the new size; resizing
        // back afterwards checks that it keeps following the panel.
        m_panel->resize(300, 44);
        endSlide();
        QWidget *const current = m_status.currentView();
        ASSERT_TRUE(current);
        ASSERT_EQ(visibleStateViews(), QList<QWidget *>{current});
        EXPECT_EQ(current->geometry(), QRect(0, 0, 300, 44));
        m_panel->resize(320, 44);
        EXPECT_EQ(current->geometry(), QRect(0, 0, 320, 44));
    }
}

TEST_F(StatusPanelTest, TheAccessibleNameFollowsTheTitleShown)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_panel);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Select folders to scan"_s);
    m_status.showScanningView();
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Scanning"_s);
    m_status.showFinishedView();
    // The title is set directly here to show that the name comes from the label's current text,
    // not from a fixed string.
    m_status.finishedTitleLabel()->setText(u"Done! Click next to see the results."_s);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Done! Click next to see the results."_s);
}

TEST_F(StatusPanelTest, ScreensOfEachStateView)
{
    using Show = void (LCDStatusViewController::*)();
    struct Case
    {
        Show show;
        const char *name;
    };
    const Case cases[] = {
        {&LCDStatusViewController::showAvailableSpaceView, "status-available-space"},
        {&LCDStatusViewController::showScanningView, "status-scanning"},
        {&LCDStatusViewController::showCleaningView, "status-cleaning"},
        {&LCDStatusViewController::showFinishedView, "status-finished"},
        {&LCDStatusViewController::showNoDuplicatesView, "status-no-duplicates"},
        {&LCDStatusViewController::showSelectView, "status-select"},
        {&LCDStatusViewController::showCongratsView, "status-congratulations"},
    };
    // Both test points, near opposite corners of the panel, are expected to show this face colour.
    const QColor face(0xFB, 0xFB, 0xFB);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::invoke(test.show, m_status);
        endSlide();
        // Progress and dots are fixed so that every capture is repeatable.
        m_status.setProgress(0.4);
        m_status.dotsLabel()->setText(u".."_s);
        // Two captures with their own device pixel ratios come back, so every point coordinate is
        // scaled by the image's ratio.
        const auto [single, twice] = ScreenCapture::save(*m_panel, QString::fromLatin1(test.name));
        for (const QImage &image : {single, twice}) {
            const qreal ratio = image.devicePixelRatio();
            EXPECT_EQ(image.pixelColor(QPoint(6, 6) * ratio), face);
            EXPECT_EQ(image.pixelColor(QPoint(313, 37) * ratio), face);
            // Some ink of the title in the upper half, around the middle.
            int ink = 0;
            // The area covers x 100–219 and y 4–23 in points; more than 10 pixels with lightness
            // under 100 means title text was drawn there.
            for (int y = 4; y < 24; ++y)
                for (int x = 100; x < 220; ++x)
                    ink += image.pixelColor(QPointF(QPointF(x, y) * ratio).toPoint()).lightness() < 100;
            EXPECT_GT(ink, 10);
        }
    }
}

} // namespace
