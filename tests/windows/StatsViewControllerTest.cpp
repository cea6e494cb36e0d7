/*
 * Tests drive a StatsViewController through its setters, theme changes and pulse calls, then check
 * its labels, fonts, colours, animations and accessibility names. Animations are never waited on:
 * each test jumps a running QPropertyAnimation or QVariantAnimation to its duration so the end
 * state can be read at once. The StatsPanelTest fixture sizes and shows one panel per test.
 * StartsAndStopsOfThePulse and the destruction test build controllers of their own, and
 * StatThemeTest needs no panel. Themes are table-driven through themeCases, which ties each change
 * method to its expected description, colours and divider name.
 */
#include "windows/StatsViewController.h"

#include "controls/MWLinedBackgroundView.h"
#include "controls/MWSpaceLabel.h"
#include "support/ScreenCapture.h"
#include "support/ScreenContrast.h"
#include "windows/StatTheme.h"
#include "windows/StatThemeBlue.h"
#include "windows/StatThemeDefault.h"
#include "windows/StatThemeGreen.h"
#include "windows/StatThemeOrange.h"
#include "windows/StatThemeRed.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QVariantAnimation>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// m_panel points at the controller's own view, so geometry and child lookups act on the widget the
// controller updates.
class StatsPanelTest : public ::testing::Test
{
protected:
    // The panel is shown at a fixed 600 by 150 so its labels have real sizes, which the
    // font-fitting, title-height and screenshot tests measure.
    void SetUp() override
    {
        m_panel = m_stats.view();
        m_panel->resize(600, 150);
        m_panel->show();
    }

    // Asserting Running first makes a stopped pulse fail here instead of quietly setting the time
    // on an idle animation. Jumping to the duration completes the current fade step.
    void endPulseStep()
    {
        QPropertyAnimation *pulse = m_stats.pulse();
        ASSERT_EQ(pulse->state(), QAbstractAnimation::Running);
        pulse->setCurrentTime(pulse->duration());
    }
    bool pulseRuns() const { return m_stats.pulse()->state() == QAbstractAnimation::Running; }
    qreal alpha() { return m_stats.usedSpaceLabel()->alphaValue(); }

    StatsViewController m_stats;
    QWidget *m_panel = nullptr;
};

TEST_F(StatsPanelTest, TheSizeCounterShowsKilobytesAndUp)
{
    // Byte totals always show with one decimal in KB or larger: 500 bytes reads 0.5KB, not bytes,
    // and 12.3e9 reads 12.3GB.
    const std::pair<double, QString> cases[] = {
        {1500, u"1.5KB"_s}, {500, u"0.5KB"_s}, {0, u"0.0KB"_s}, {12.3e9, u"12.3GB"_s}};
    for (const auto &[bytes, title] : cases) {
        m_stats.setTotalSpaceBytes(bytes);
        EXPECT_EQ(m_stats.totalSpaceLabel()->text(), title);
        // The total is set without an animation, so its text is final as soon as the setter
        // returns.
        EXPECT_FALSE(m_stats.totalSpaceLabel()->isAnimating());
    }
}

TEST_F(StatsPanelTest, CountsShowWholeAndFitTheLabelLessFivePoints)
{
    MWSpaceLabel &label = *m_stats.freeSpaceLabel();
    // The counts run from 1 to 15 digits, so the largest forces the font to shrink to fit.
    for (const qint64 count : {qint64(7), qint64(123456), qint64(123456789012345)}) {
        m_stats.setTotalFilesScanned(count);
        EXPECT_EQ(label.text(), QLocale().toString(count));
        const QFontMetricsF metrics(label.font());
        // The font is scaled from one measured at 12 pixels, which text widths follow only
        // roughly.
        EXPECT_LE(metrics.horizontalAdvance(label.text()), (label.width() - 5) * 1.02) << count;
        EXPECT_LE(metrics.height(), label.height() + 1) << count;
    }
    // The size is read in pixels when the font has one, else in points, so both readings compare
    // like with like.
    const qreal largeSize = label.font().pixelSize() > 0 ? label.font().pixelSize()
                                                         : label.font().pointSizeF();
    m_stats.setTotalFilesScanned(7);
    const qreal smallSize = label.font().pixelSize() > 0 ? label.font().pixelSize()
                                                         : label.font().pointSizeF();
    // The 15-digit count must have left a smaller font than the 7 that follows it.
    EXPECT_LT(largeSize, smallSize) << "a large count shrinks the font";

    m_stats.setTotalDuplicatesFound(42);
    EXPECT_EQ(m_stats.usedSpaceLabel()->text(), u"42"_s);
}

// A count as large as a big scan's reads with the group separators of the user's locale.
TEST_F(StatsPanelTest, CountsCarryTheLocalesGroupSeparators)
{
    // The locale is set only around the setters and restored before asserting. The texts keep
    // their separators because formatting happens when a count is set, and later tests see the old
    // default.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_stats.setTotalFilesScanned(1000000);
    m_stats.setTotalDuplicatesFound(100000);
    QLocale::setDefault(before);
    EXPECT_EQ(m_stats.freeSpaceLabel()->text(), u"1,000,000"_s);
    EXPECT_EQ(m_stats.usedSpaceLabel()->text(), u"100,000"_s);
}

TEST_F(StatsPanelTest, ALabelTooNarrowToFitKeepsItsFont)
{
    MWSpaceLabel &label = *m_stats.usedSpaceLabel();
    // Four pixels cannot hold even one digit, so the fitting must leave the font as it was rather
    // than shrink it toward nothing.
    label.setFixedSize(4, 56);
    const QFont before = label.font();
    m_stats.setTotalDuplicatesFound(3);
    EXPECT_EQ(label.font(), before);
}

TEST_F(StatsPanelTest, CountingRelaysNothingOut)
{
    // The filter counts LayoutRequest events reaching the panel. It returns false so every event
    // still passes on.
    struct LayoutRequests : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    // Flushing first keeps layout requests from showing the panel in SetUp out of the count.
    QCoreApplication::processEvents();
    m_panel->installEventFilter(&requests);
    // Four rounds, with counts 1, 7, 49 and 343; the next value, 2401, ends the loop.
    for (qint64 count = 1; count < 2000; count *= 7) {
        m_stats.setTotalFilesScanned(count);
        m_stats.setTotalDuplicatesFound(count);
        m_stats.setTotalSpaceBytes(count * 1000.0);
    }
    // This lets any posted layout request reach the filter before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 0);
}

TEST_F(StatsPanelTest, ThePulseFadesToHalfAndBack)
{
    m_stats.startFlashingTotalDuplicates();
    EXPECT_TRUE(m_stats.isPulsing());
    // The first step fades the duplicates label to half alpha and the second brings it back to
    // 1.0. The pulse then keeps running, so it loops.
    endPulseStep();
    EXPECT_EQ(alpha(), 0.5);
    endPulseStep();
    EXPECT_EQ(alpha(), 1.0);
    EXPECT_TRUE(pulseRuns());
}

TEST_F(StatsPanelTest, StartsAndStopsOfThePulse)
{
    struct Case
    {
        const char *name;
        std::function<void(StatsViewController &)> calls;
        bool pulsing; // after the fade under way has ended
    };
    // In every case a fade is still under way after the calls, because a stop only takes effect
    // when the current fade ends.
    const Case cases[] = {
        {"a stop mid-fade ends it opaque",
         [](StatsViewController &stats) {
             stats.startFlashingTotalDuplicates();
             stats.pulse()->setCurrentTime(400);
             stats.stopFlashingTotalDuplicates();
         },
         false},
        {"a double start then a stop ends it",
         [](StatsViewController &stats) {
             stats.startFlashingTotalDuplicates();
             stats.startFlashingTotalDuplicates();
             stats.stopFlashingTotalDuplicates();
         },
         false},
        {"a stop then a start within one fade keeps it pulsing",
         [](StatsViewController &stats) {
             stats.startFlashingTotalDuplicates();
             stats.stopFlashingTotalDuplicates();
             stats.startFlashingTotalDuplicates();
         },
         true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        StatsViewController stats;
        stats.view()->show();
        test.calls(stats);
        EXPECT_TRUE(stats.isPulsing()) << "the fade under way goes on";
        QPropertyAnimation *pulse = stats.pulse();
        ASSERT_EQ(pulse->state(), QAbstractAnimation::Running);
        // Ending the fade under way is the point at which a pending stop or restart decides
        // whether the pulse goes on.
        pulse->setCurrentTime(pulse->duration());
        EXPECT_EQ(stats.isPulsing(), test.pulsing);
        EXPECT_EQ(pulse->state() == QAbstractAnimation::Running, test.pulsing);
        // A pulse that ended leaves the label fully opaque and must accept a new start.
        if (!test.pulsing) {
            EXPECT_EQ(stats.usedSpaceLabel()->alphaValue(), 1.0);
            stats.startFlashingTotalDuplicates();
            EXPECT_TRUE(stats.isPulsing()) << "a stopped pulse can start again";
        }
    }
}

TEST_F(StatsPanelTest, APanelDestroyedMidFadeRunsNoCompletion)
{
    // A controller is destroyed while its pulse and a red theme fade run, then queued events are
    // processed. The test passes if that finishes without a crash.
    auto stats = std::make_unique<StatsViewController>();
    stats->view()->show();
    stats->startFlashingTotalDuplicates();
    stats->changeToRed();
    stats.reset();
    QCoreApplication::processEvents();
}

// change applies the theme to a controller, describe returns a fresh theme's description, and the
// rest are the expected end colours and divider image name.
struct ThemeCase
{
    const char *name;
    std::function<void(StatsViewController &)> change;
    std::function<QString()> describe;
    QColor background;
    QColor text;
    QString divider;
};

// The theme is default-constructed, so one template gives each row a plain function returning that
// theme's description.
template <typename Theme>
QString describeTheme()
{
    return Theme().description();
}

const ThemeCase themeCases[] = {
    {"StatThemeDefault", &StatsViewController::changeToDefault, describeTheme<StatThemeDefault>,
     QColor(233, 237, 247), QColor(98, 103, 128), u"default-divider"_s},
    {"StatThemeBlue", &StatsViewController::changeToBlue, describeTheme<StatThemeBlue>,
     QColor(200, 233, 250), QColor(48, 102, 128), u"blue-divider"_s},
    {"StatThemeGreen", &StatsViewController::changeToGreen, describeTheme<StatThemeGreen>,
     QColor(215, 250, 225), QColor(82, 112, 87), u"green-divider"_s},
    {"StatThemeOrange", &StatsViewController::changeToOrange, describeTheme<StatThemeOrange>,
     QColor(250, 216, 175), QColor(117, 88, 68), u"orange-divider"_s},
    {"StatThemeRed", &StatsViewController::changeToRed, describeTheme<StatThemeRed>,
     QColor(255, 219, 219), QColor(128, 84, 84), u"red-divider"_s},
};

// Colours may differ by at most 1 in each channel, which allows for rounding in fades and
// captures.
bool near(const QColor &actual, const QColor &expected)
{
    return std::abs(actual.red() - expected.red()) <= 1
           && std::abs(actual.green() - expected.green()) <= 1
           && std::abs(actual.blue() - expected.blue()) <= 1;
}

TEST(StatThemeTest, EachThemeDescribesItsColoursAndDivider)
{
    for (const ThemeCase &theme : themeCases) {
        // QColor::name gives lowercase #rrggbb, so Blue's background 200, 233, 250 is expected as
        // #c8e9fa. The pattern is anchored at both ends so no extra text passes.
        const QString expected = u"<%1: 0x[0-9a-f]+, backgroundColor=%2, textColor=%3, "
                                 "separatorImageName=%4>"_s.arg(QString::fromLatin1(theme.name),
                                                                theme.background.name(),
                                                                theme.text.name(), theme.divider);
        const QString description = theme.describe();
        EXPECT_TRUE(QRegularExpression(u'^' + expected + u'$').match(description).hasMatch())
            << description.toStdString() << " against " << expected.toStdString();
    }
    // A base StatTheme without colours or divider describes each of the three as (null).
    EXPECT_TRUE(StatTheme().description().contains(
        u"backgroundColor=(null), textColor=(null), separatorImageName=(null)>"_s));
}

TEST_F(StatsPanelTest, AThemeFadesTheTextAndColoursTheRest)
{
    for (const ThemeCase &theme : themeCases) {
        SCOPED_TRACE(theme.name);
        theme.change(m_stats);
        QVariantAnimation *fade = m_stats.textColourFade();
        // A theme change starts the text colour fade. Jumping it to its end gives the final label
        // colours, while background and divider are checked as set.
        ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
        fade->setCurrentTime(fade->duration());
        EXPECT_TRUE(near(m_stats.backgroundView()->backgroundColor(), theme.background));
        for (QLabel *label : {static_cast<QLabel *>(m_stats.freeSpaceLabel()),
                              static_cast<QLabel *>(m_stats.totalSpaceLabel())})
            EXPECT_TRUE(near(label->palette().color(QPalette::WindowText), theme.text));
        EXPECT_FALSE(m_stats.divider1()->pixmap().isNull());
    }
}

TEST_F(StatsPanelTest, CountersSayWhatTheyCount)
{
    // Each counter must carry a screen-reader name that says what it counts, whatever number it
    // shows.
    const std::pair<QWidget *, QString> counters[] = {
        {m_stats.freeSpaceLabel(), u"Items Scanned"_s},
        {m_stats.usedSpaceLabel(), u"Duplicates Found"_s},
        {m_stats.totalSpaceLabel(), u"Duplicate Size"_s}};
    for (const auto &[counter, name] : counters) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(counter);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), name);
    }
}

TEST_F(StatsPanelTest, ScreensOfEachTheme)
{
    // Sample values give every counter text, so each contrast check below has something to
    // measure.
    m_stats.setTotalFilesScanned(48213);
    m_stats.setTotalDuplicatesFound(317);
    m_stats.setTotalSpaceBytes(12.3e9);
    for (const ThemeCase &theme : themeCases) {
        SCOPED_TRACE(theme.name);
        theme.change(m_stats);
        m_stats.textColourFade()->setCurrentTime(m_stats.textColourFade()->duration());
        // Each theme yields two captures, single and double scale. The probe point is scaled by
        // each image's own pixel ratio.
        const auto [single, twice] =
            ScreenCapture::save(*m_panel, u"stats-"_s + QString::fromLatin1(theme.name));
        for (const QImage &image : {single, twice}) {
            const qreal ratio = image.devicePixelRatio();
            // An odd column holds no line; the top rows hold no counter.
            EXPECT_TRUE(near(image.pixelColor(QPoint(1, 4) * ratio), theme.background))
                << image.pixelColor(QPoint(1, 4) * ratio).name().toStdString();
        }
        // Every counter and title reads at 4.5:1 or more on the panel.
        for (const QLabel *label : m_panel->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            // The area is doubled from panel coordinates because twice is the double-scale
            // capture.
            const QRect area(label->mapTo(m_panel, QPoint()) * 2, label->size() * 2);
            EXPECT_GE(ScreenContrast::ofTextIn(twice, area), 4.5) << label->text().toStdString();
        }
    }
}

} // namespace

// The two sets of titles: the default one, which the panel starts with, and that of a clean-up
// to come, whose last title takes two lines.
TEST_F(StatsPanelTest, TheTitlesChangeBetweenTheirTwoSets)
{
    // A new panel starts with the default titles.
    EXPECT_TRUE(m_stats.showingDefault());
    const auto titles = [this] {
        QStringList texts;
        for (const char *name : {"freeSpaceTitleLabel", "usedSpaceTitleLabel", "totalSpaceTitleLabel"})
            texts.append(m_panel->findChild<QLabel *>(QString::fromLatin1(name))->text());
        return texts;
    };
    QLabel *total = m_panel->findChild<QLabel *>(u"totalSpaceTitleLabel"_s);
    m_stats.changeToFreeLabels();
    EXPECT_FALSE(m_stats.showingDefault());
    EXPECT_EQ(titles(), (QStringList{u"Current Free Space"_s, u"Amount To Be Freed"_s,
                                     u"Your new free disk space will be"_s}));
    // The last title of the clean-up set takes two lines, 28 pixels high, against 14 for its
    // one-line default.
    EXPECT_EQ(total->height(), 28);
    m_stats.changeToDefaultLabels();
    EXPECT_TRUE(m_stats.showingDefault());
    EXPECT_EQ(titles(), (QStringList{u"Free Space"_s, u"Used Space"_s, u"Total Capacity"_s}));
    EXPECT_EQ(total->height(), 14);
}
