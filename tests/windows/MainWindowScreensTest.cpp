/*
 * Drives the main window through each of its states (choosing folders, scanning, results, the
 * finished screen, the Back and Quit alerts) and saves each one as a 1x and a 2x image. Each image
 * is then tested against pixel rules. shoot settles pending work, captures both ratios and hands
 * each image to a Check. The Check factories turn widget geometry into image rectangles with
 * placeOf and count the pixels that match a colour rule, and all() combines several checks into
 * one. The focus tests do not look for fixed colours: they compare images taken before and after a
 * focus change.
 */
#include "windows/MainWindowController.h"

#include "controls/HSFileCellView.h"
#include "controls/RQFileDropView.h"
#include "controls/VXTableView.h"
#include "scanning/RQFile.h"
#include "windows/DuplicateDetailsModel.h"
#include "windows/DuplicatesViewController.h"
#include "windows/LCDStatusViewController.h"
#include "windows/StatsViewController.h"

#include "MainWindowFixture.h"
#include "support/TabChain.h"
#include "support/ScreenCapture.h"
#include "ui_DuplicatesViewController.h"

#include <QLabel>

#include <functional>

using namespace Qt::StringLiterals;
using namespace mainwindow;

namespace {

// The main window in each of its states as a user sees it, kept as PNG files under
// build/screens for review, each checked at 1x and 2x where its look can go wrong.
class MainWindowScreensTest : public MainWindowFixture
{
protected:
    using Check = std::function<void(const QImage &image, qreal ratio)>;

    // Saves the window (or the widget) at both ratios and runs the check on each image.
    void shoot(const QString &name, const Check &check, QWidget *widget = nullptr)
    {
        // Transitions and posted events are flushed first, so the capture shows the settled screen
        // rather than a frame mid-animation or a widget still waiting on a queued update.
        finishTransitions();
        QCoreApplication::sendPostedEvents();
        const auto [oneX, twoX] = ScreenCapture::save(widget ? *widget : window(), name);
        // The 2x image must be exactly twice the 1x size. If it is not, the ratio-scaled
        // rectangles the checks compute would point at the wrong pixels.
        EXPECT_EQ(twoX.size(), oneX.size() * 2) << name.toStdString();
        // The same checks run on many screens, so the trace labels any failure inside them with
        // this screen's name.
        SCOPED_TRACE(name.toStdString());
        // Each check runs once per ratio, and ratio is what it uses to scale its rectangles and
        // pixel thresholds.
        check(oneX, 1);
        check(twoX, 2);
    }

    // The widget's rectangle in the window, in the image's pixels.
    QRect placeOf(const QWidget &widget, qreal ratio)
    {
        // mapTo gives the widget's origin in the window's logical coordinates. Scaling origin and
        // size by the ratio gives image pixels: a 100x30 widget at (10,20) becomes 200x60 at
        // (20,40) in the 2x image.
        const QRect inWindow(widget.mapTo(&window(), QPoint(0, 0)), widget.size());
        return QRect(inWindow.topLeft() * ratio, inWindow.size() * ratio);
    }

    // Clipping to the image first keeps pixelColor inside the image. A rectangle wholly outside it
    // counts zero.
    static int countPixels(const QImage &image, const QRect &area, const std::function<bool(const QColor &)> &test)
    {
        int count = 0;
        const QRect clipped = area.intersected(image.rect());
        // QRect's right() and bottom() are inclusive, so both loops use <=.
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                count += test(image.pixelColor(x, y)) ? 1 : 0;
        }
        return count;
    }
    // Text and figures: the statistics' grey-blue counts as ink, the lined background does not.
    static bool isInk(const QColor &colour) { return colour.alpha() > 200 && colour.lightness() < 170; }
    // Each RGB channel is compared on its own and alpha is ignored. With the default 24,
    // (100,100,100) is near (120,80,100) but not near (130,100,100).
    static bool near(const QColor &colour, const QColor &expected, int tolerance = 24)
    {
        return std::abs(colour.red() - expected.red()) <= tolerance
            && std::abs(colour.green() - expected.green()) <= tolerance
            && std::abs(colour.blue() - expected.blue()) <= tolerance;
    }

    // Some of the drop area's outer band wears the border's grey; its inside does not.
    Check ringIsGrey()
    {
        // The top band skips 20 px at each end to avoid the corners and is 3 px tall, both scaled
        // by ratio. Only more than a third of its pixels must match the stroke, so gaps in the
        // stroke still pass.
        return [this](const QImage &image, qreal ratio) {
            RQFileDropView &zone = *form().dropZoneView;
            const QRect area = placeOf(zone, ratio);
            const QColor grey = zone.strokeColor();
            const QRect topBand(area.left() + int(20 * ratio), area.top(), area.width() - int(40 * ratio), int(3 * ratio));
            EXPECT_GT(countPixels(image, topBand, [&](const QColor &c) { return near(c, grey); }), topBand.width() / 3);
            // The inside is inset 6 px on every side. Its first 2 px rows must hold no pixel
            // within 6 of the stroke grey, so no border colour may lie just inside the ring.
            const QRect inside = area.adjusted(int(6 * ratio), int(6 * ratio), int(-6 * ratio), int(-6 * ratio));
            EXPECT_EQ(countPixels(image, QRect(inside.left(), inside.top(), inside.width(), int(2 * ratio)),
                                  [&](const QColor &c) { return near(c, grey, 6); }),
                      0);
        };
    }
    Check imageCentreIs(const QColor &expected)
    {
        return [this, expected](const QImage &image, qreal ratio) {
            // Only the single centre pixel of the drop image is sampled.
            const QColor centre = image.pixelColor(placeOf(*form().dropImageView, ratio).center());
            EXPECT_TRUE(near(centre, expected)) << centre.name().toStdString();
        };
    }
    // The widget is passed as a function and resolved only when the check runs, so it finds the
    // view of whatever window exists at that moment. The threshold grows with the area, so the
    // default 20 pixels at 1x becomes 80 at 2x.
    Check hasInk(const std::function<QWidget *()> &widget, int atLeast = 20)
    {
        return [this, widget, atLeast](const QImage &image, qreal ratio) {
            EXPECT_GE(countPixels(image, placeOf(*widget(), ratio), isInk), atLeast * ratio * ratio);
        };
    }
    // The enabled Next button: a blue pill with its white title on it.
    Check nextIsBlueWithItsTitle()
    {
        return [this](const QImage &image, qreal ratio) {
            const QRect button = placeOf(*form().nextButton, ratio);
            // A pixel counts as blue when its blue channel exceeds red by more than 60 and green
            // by more than 20. Only a third of the button rectangle must be blue, which leaves
            // room for its corners and its title.
            const int blue = countPixels(image, button, [](const QColor &c) {
                return c.blue() > c.red() + 60 && c.blue() > c.green() + 20;
            });
            // The title counts as white at lightness above 235 and must cover more than 20 pixels
            // at 1x, or 80 at 2x.
            const int white = countPixels(image, button, [](const QColor &c) { return c.lightness() > 235; });
            EXPECT_GT(blue, button.width() * button.height() / 3);
            EXPECT_GT(white, 20 * ratio * ratio);
        };
    }
    static Check all(std::initializer_list<Check> checks)
    {
        // The checks are copied into a vector because the initializer_list's array does not
        // outlive the call. They run in order, and every one runs even after a failure, since
        // EXPECT does not stop the test.
        return [list = std::vector<Check>(checks)](const QImage &image, qreal ratio) {
            for (const Check &check : list)
                check(image, ratio);
        };
    }
    QWidget *statusPanel() { return controller().lcdStatusViewController()->view(); }
};

} // namespace

TEST_F(MainWindowScreensTest, ChoosingFolders)
{
    // The expected colour at the centre of the empty drop image.
    const QColor addBlue(0x20, 0x94, 0xfa);
    auto label = [this]() -> QWidget * { return form().selectLabel; };
    shoot(u"main-window-start-empty"_s, all({ringIsGrey(), imageCentreIs(addBlue), hasInk(label)}));
    choose({m_folder.makeFolder(u"Holiday Photos"_s)});
    shoot(u"main-window-start-one-folder"_s, all({ringIsGrey(), hasInk(label),
                                                   [this](const QImage &image, qreal ratio) {
                                                       // The folder's icon replaces the blue cross.
                                                       const QRect picture = placeOf(*form().dropImageView, ratio);
                                                       EXPECT_GT(countPixels(image, picture, [](const QColor &c) { return c.alpha() > 200; }),
                                                                 picture.width() * picture.height() / 8);
                                                   }}));
    choose({m_folder.makeFolder(u"Music"_s)});
    shoot(u"main-window-start-two-folders"_s, all({ringIsGrey(), hasInk(label)}));
    // Four manual ticks move the animation forward without waiting on its timer, so the shot is
    // the same on every run. The border check must still hold mid-animation.
    form().dropZoneView->startAnimation();
    for (int tick = 0; tick < 4; ++tick)
        form().dropZoneView->tick();
    shoot(u"main-window-start-marching"_s, all({ringIsGrey(), hasInk(label)}));
    form().dropZoneView->stopAnimation();
}

TEST_F(MainWindowScreensTest, ScanningResultsAndNoResults)
{
    auto panel = [this]() -> QWidget * { return statusPanel(); };
    auto statistics = [this]() -> QWidget * { return controller().statsViewController()->view(); };
    choose({treeWithDuplicates()});
    controller().goNext();
    // A cancelled scan sends nothing more, so the window stays as it is while the scan runs.
    controller().duplicateFinder()->cancel();
    // The last check only confirms that the controller still reports a scan, so the image is of
    // the scanning screen.
    shoot(u"main-window-scanning"_s, all({hasInk(panel), hasInk(statistics),
                                          [this](const QImage &, qreal) { EXPECT_TRUE(controller().isScanning()); }}));

    // Each later screen starts from a new window instead of the state the previous scan left
    // behind.
    makeWindow();
    scan({treeWithDuplicates()});
    shoot(u"main-window-results"_s, all({hasInk(panel), hasInk(statistics), nextIsBlueWithItsTitle()}));

    makeWindow();
    scan({treeWithoutDuplicates()});
    shoot(u"main-window-no-results"_s, all({hasInk(panel), hasInk(statistics)}));

    makeWindow();
    scan({u"/etc"_s});
    const auto status = [this]() -> QWidget * { return form().statusLabel; };
    // Beyond the panel and the statistics, the status label must also carry text for this screen.
    shoot(u"main-window-no-results-refused"_s, all({hasInk(panel), hasInk(statistics), hasInk(status)}));
}

TEST_F(MainWindowScreensTest, ResultsBrowserAndFinishedScreen)
{
    scan({treeWithDuplicates()});
    controller().goNext();
    // The results screen is given 300 ms of event processing before the shot.
    processEventsFor(300);
    shoot(u"main-window-step2"_s, all({hasInk([this]() -> QWidget * { return statusPanel(); }),
                                       hasInk([this]() -> QWidget * { return controller().duplicatesViewController()->view(); })}));
    // The finished view is shown directly with fixed figures. Its current view must hold at least
    // 200 ink pixels at 1x, or 800 at 2x.
    controller().showFinishedView(3'400'000'000, 1204, false);
    shoot(u"main-window-step4"_s, all({hasInk([this]() -> QWidget * { return statusPanel(); }),
                                       hasInk([this]() -> QWidget * { return controller().currentView(); }, 200)}));
}

// The results with the keyboard on a ticked copy: a click on the copy's name gives it the focus,
// the key ticks it, and the row wears the focused selection's colour with its box ticked.
TEST_F(MainWindowScreensTest, ResultsWithTheFocusOnATickedCopy)
{
    scan({treeWithDuplicates()});
    controller().goNext();
    DuplicatesViewController &results = *controller().duplicatesViewController();
    VXTableView *copies = results.form()->detailsTableView;
    DuplicateDetailsModel *model = results.detailsModel();
    // The first group is chosen a moment after the screen shows.
    ASSERT_TRUE(processEventsUntil([model] { return model->rowCount() == 2; }));
    // The second row's file cell, which the click below targets.
    const QModelIndex second = model->index(1, DuplicateDetailsModel::FileColumn);
    // The window must be active so that the click and key reach it and the row is drawn with the
    // Active palette's highlight.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QTest::mouseClick(copies->viewport(), Qt::LeftButton, {}, copies->visualRect(second).center());
    // The key goes to the window handle, so it reaches whichever widget the click left focused.
    // The two asserts confirm that it ticked the second file and that the table kept the focus.
    QTest::keyClick(window().windowHandle(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(model->fileAt(1)->isSelected());
    ASSERT_TRUE(copies->hasFocus());
    // The total follows a burst of ticks after a moment.
    ASSERT_TRUE(processEventsUntil([&results] { return results.selectedTotal() > 0; }));

    const QColor highlight = copies->palette().color(QPalette::Active, QPalette::Highlight);
    shoot(u"main-window-step2-focus-on-ticked-copy"_s, [&](const QImage &image, qreal ratio) {
        // The row is taken from column 0 through the file column, in viewport coordinates. It is
        // then mapped into the window and scaled to pixels.
        const QRect row = copies->visualRect(second).united(copies->visualRect(second.siblingAtColumn(0)));
        const QRect inWindow(copies->viewport()->mapTo(&window(), row.topLeft()), row.size());
        const QRect pixels(inWindow.topLeft() * ratio, inWindow.size() * ratio);
        // More than half the row's pixels must be within 12 of the highlight colour.
        EXPECT_GT(countPixels(image, pixels, [&](const QColor &c) { return near(c, highlight, 12); }),
                  pixels.width() * pixels.height() / 2);
        // A check-box cell view is built only to ask where it draws the box inside column 0's
        // cell. That box must not be entirely highlight, which shows the box is drawn over the
        // row.
        const QRect box = HSFileCellView(HSFileCellView::CheckBox)
                              .checkBoxRect(copies->visualRect(second.siblingAtColumn(0)))
                              .translated(copies->viewport()->mapTo(&window(), QPoint()));
        const QRect boxPixels(box.topLeft() * ratio, box.size() * ratio);
        EXPECT_LT(countPixels(image, boxPixels, [&](const QColor &c) { return near(c, highlight, 12); }),
                  boxPixels.width() * boxPixels.height()) << "the box is drawn over the row";
    });
}

// The results with the keyboard on Keep Oldest, reached by Tab from the groups: the button
// shows that it has the focus, at both scales.
TEST_F(MainWindowScreensTest, ResultsWithTheFocusOnARuleButton)
{
    scan({treeWithDuplicates()});
    controller().goNext();
    finishTransitions();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const Ui::DuplicatesViewController &results = *controller().duplicatesViewController()->form();
    ASSERT_TRUE(processEventsUntil([&results] { return results.filesTableView->hasFocus(); }));
    finishTransitions();
    QCoreApplication::sendPostedEvents();
    // This capture, taken while the groups table has the focus, is the unfocused baseline for Keep
    // Oldest.
    const auto [groupsOneX, groupsTwoX] = ScreenCapture::save(window(), u"main-window-step2-focus-on-groups"_s);
    // Tab is pressed at most 10 times, stopping as soon as Keep Oldest has the focus. The assert
    // below fails if it was never reached.
    for (int tab = 0; tab < 10 && !results.keepOldestButton->hasFocus(); ++tab)
        QTest::keyClick(window().windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(results.keepOldestButton->hasFocus());

    shoot(u"main-window-step2-focus-on-rule-button"_s, [&](const QImage &image, qreal ratio) {
        // The baseline of the same ratio is used, so that pixel coordinates line up between the
        // two images.
        const QImage &unfocused = ratio == 1 ? groupsOneX : groupsTwoX;
        const QRect button = placeOf(*results.keepOldestButton, ratio);
        int differing = 0;
        for (int y = button.top(); y <= button.bottom(); ++y) {
            for (int x = button.left(); x <= button.right(); ++x)
                differing += near(image.pixelColor(x, y), unfocused.pixelColor(x, y), 12) ? 0 : 1;
        }
        // More than width plus height pixels must differ: an 80x24 button needs over 104 at 1x.
        EXPECT_GT(differing, button.width() + button.height()) << "no focus mark on Keep Oldest";
    });
}

// Every control that Tab reaches, at the first step and in the results, looks different while it
// has the focus, at both scales: the window is shot with the focus on it and on the stop before.
TEST_F(MainWindowScreensTest, EveryTabStopShowsTheFocus)
{
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const auto expectFocusShown = [this](QWidget *start) {
        const QList<QWidget *> stops = tabStops(start);
        // At least two stops are needed, because each stop is compared with the one before it.
        ASSERT_GE(stops.size(), 2);
        for (qsizetype index = 0; index < stops.size(); ++index) {
            QWidget *stop = stops[index];
            // The previous stop wraps around: with 5 stops, index 0 pairs with (0+5-1)%5 = 4.
            QWidget *previous = stops[(index + stops.size() - 1) % stops.size()];
            SCOPED_TRACE(stop->objectName().isEmpty() ? stop->metaObject()->className()
                                                      : stop->objectName().toStdString());
            // The previous stop is focused first, so the before images show this stop without the
            // focus. The tab reason matters to widgets that show focus only when it comes from the
            // keyboard.
            previous->setFocus(Qt::TabFocusReason);
            finishTransitions();
            // render captures the window at each ratio for comparison.
            const QImage before[] = {ScreenCapture::render(window(), 1), ScreenCapture::render(window(), 2)};
            stop->setFocus(Qt::TabFocusReason);
            for (const int ratio : {1, 2}) {
                const QImage after = ScreenCapture::render(window(), ratio);
                // Where the stop lies, less where the stop before it does, which changes too
                // (unless that one holds the stop).
                QRegion place(placeOf(*stop, ratio));
                // The previous stop's rectangle, grown by 3 px, is removed because losing the
                // focus changes its pixels too. It is kept when the previous stop contains this
                // one, since removing it would remove this stop's whole area.
                if (!previous->isAncestorOf(stop))
                    place -= placeOf(*previous, ratio).adjusted(-3 * ratio, -3 * ratio, 3 * ratio, 3 * ratio);
                int differing = 0;
                for (const QRect &part : place) {
                    for (int y = part.top(); y <= part.bottom(); ++y) {
                        for (int x = part.left(); x <= part.right(); ++x)
                            differing += before[ratio - 1].pixel(x, y) == after.pixel(x, y) ? 0 : 1;
                    }
                }
                EXPECT_GT(differing, 0) << "no focus shown at " << ratio << "x";
            }
        }
    };
    choose({treeWithDuplicates()});
    expectFocusShown(form().contentView);
    scan({treeWithDuplicates()});
    controller().goNext();
    processEventsFor(300);
    // The scan's windows took the activation; the user comes back to the window.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    expectFocusShown(controller().duplicatesViewController()->form()->filesTableView);
}

TEST_F(MainWindowScreensTest, BackAndQuitAlerts)
{
    scan({treeWithDuplicates()});
    QTest::mouseClick(form().backButton, Qt::LeftButton);
    // The Back click should raise an alert; the assert below stops the test if none appears.
    QMessageBox *back = waitForAlert();
    ASSERT_NE(back, nullptr);
    // The shot is of the alert itself, so ink is counted over the whole image, and the image size
    // must be the alert's size times the ratio.
    auto alertInk = [](QMessageBox *alert) {
        return [alert](const QImage &image, qreal ratio) {
            int ink = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    ink += isInk(image.pixelColor(x, y)) ? 1 : 0;
            }
            EXPECT_GT(ink, 200 * ratio * ratio);
            EXPECT_EQ(image.size(), alert->size() * ratio);
        };
    };
    shoot(u"main-window-back-alert"_s, alertInk(back), back);
    press(*back, u"Cancel"_s);
    // The alert is given up to 2000 ms to close. The result is not asserted.
    processEventsUntil([] { return shownAlert() == nullptr; }, 2000);

    window().close();
    // The Quit alert is read right after close, without the wait used for the Back alert.
    QMessageBox *quit = shownAlert();
    ASSERT_NE(quit, nullptr);
    shoot(u"main-window-quit-alert"_s, alertInk(quit), quit);
    press(*quit, u"Cancel"_s);
}
