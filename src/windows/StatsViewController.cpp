/*
 * Drives the scan statistics panel: three large counters with their titles, two divider images and
 * a lined background, all reached through the form that loadView builds. The counters show the
 * files scanned, the duplicates found and a byte total, and each count is sized to fit its label.
 * The duplicates counter can pulse its opacity in a chain of fades, and a stop flag ends that
 * chain at the end of a fade. A theme switch sets the background at once and fades every label's
 * text to the theme's colour.
 */
#include "windows/StatsViewController.h"

#include "platform/gui/DecorativePictureAccessible.h"

#include "ui_StatsViewController.h"

#include "controls/MWLinedBackgroundView.h"
#include "controls/MWSpaceLabel.h"
#include "controls/StringFontSize.h"
#include "platform/gui/ImageLoader.h"
#include "windows/StatTheme.h"
#include "windows/StatThemeBlue.h"
#include "windows/StatThemeDefault.h"
#include "windows/StatThemeGreen.h"
#include "windows/StatThemeOrange.h"
#include "windows/StatThemeRed.h"

#include <QGraphicsDropShadowEffect>
#include <QPropertyAnimation>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

// Length of a theme's text fade, and of each single fade of the pulse, from full opacity to low or
// back.
constexpr int textColourFadeMilliseconds = 400;
constexpr int pulseMilliseconds = 800;
// The opacity the duplicates counter dims to at the low point of each pulse.
constexpr qreal pulseLow = 0.5;
// The counters' text keeps this much of the label's width free.
constexpr qreal counterWidthMargin = 5.0;
// Fixed heights of the capacity title: one line for the default wording, two with word wrap for
// the longer free-space wording.
constexpr int defaultTotalTitleHeight = 14;
constexpr int freeTotalTitleHeight = 28;

} // namespace

StatsViewController::StatsViewController(QObject *parent)
    : RQViewController(parent)
{
    m_memoryFormatter.setMinimumUnit(1); // nothing below KB
}

StatsViewController::~StatsViewController() = default;

QWidget *StatsViewController::loadView()
{
    return loadInterfaceForm<MWLinedBackgroundView>(m_form);
}

void StatsViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    // setupLabels must run before changeToDefault, because the theme change stops and starts the
    // text fade that setupLabels creates.
    setupLabels();
    changeToDefault();
    m_showingDefault = true;
    m_shouldAnimate = true;
    m_animating = false;
}

void StatsViewController::setupLabels()
{
    Ui::StatsViewController &outlets = form();
    // The dividers are only ornament, so assistive tools are told to pass over them.
    for (QLabel *divider : {outlets.divider1, outlets.divider2})
        DecorativePictureAccessible::markDecorative(*divider);
    // Children of the panel: a panel destroyed mid-fade runs no completion.
    m_textColourFade = new QVariantAnimation(view());
    m_textColourFade->setDuration(textColourFadeMilliseconds);
    connect(m_textColourFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &colour) { setTextColour(colour.value<QColor>()); });

    // The pulse animates the used-space counter's alphaValue property and is owned by that label.
    m_pulse = new QPropertyAnimation(outlets.usedSpaceLabel, "alphaValue", outlets.usedSpaceLabel);
    m_pulse->setDuration(pulseMilliseconds);
    // Each finished fade calls continuePulse, which either starts the opposite fade or, after a
    // stop, ends the chain.
    connect(m_pulse, &QAbstractAnimation::finished, this, &StatsViewController::continuePulse);

    for (QLabel *title : {outlets.freeSpaceTitleLabel, outlets.usedSpaceTitleLabel,
                          outlets.totalSpaceTitleLabel}) {
        // A white, unblurred shadow one pixel below each title.
        auto *engraving = new QGraphicsDropShadowEffect(title);
        engraving->setColor(Qt::white);
        engraving->setBlurRadius(0);
        engraving->setOffset(0, 1);
        title->setGraphicsEffect(engraving);
    }
}

void StatsViewController::setTotalFilesScanned(qint64 count)
{
    // The free-space counter is reused for the number of files scanned, and the used-space counter
    // for the duplicates found.
    showCount(*freeSpaceLabel(), count);
}

void StatsViewController::setTotalDuplicatesFound(qint64 count)
{
    showCount(*usedSpaceLabel(), count);
}

void StatsViewController::showCount(MWSpaceLabel &label, qint64 count)
{
    label.setIntegerValue(count);
    // The text must fit the label less 5 pixels of width: a 120-pixel label gives a 115-pixel box
    // at full height.
    const QSizeF box(label.width() - counterWidthMargin, label.height());
    // No answer (a box too small to hold anything) keeps the font.
    if (const std::optional<QFont> fitted = rq_fontToFitSize(label.text(), box, label.font()))
        label.setFont(*fitted);
}

void StatsViewController::setTotalSpaceBytes(double bytes)
{
    // The formatter answers with the number at index 0 and the unit name at index 1.
    const QVariantList numberAndUnit = m_memoryFormatter.arrayFromBytes(bytes);
    totalSpaceLabel()->setSizeUnitAnimated(static_cast<float>(numberAndUnit.at(0).toDouble()),
                                           numberAndUnit.at(1).toString(), false);
}

void StatsViewController::startFlashingTotalDuplicates()
{
    // A start during a fade only lets the pulse go on: the fade's end continues it. A second
    // fade would make a second chain that a stop could not end.
    if (m_pulse->state() == QAbstractAnimation::Running) {
        m_shouldAnimate = true;
        m_animating = true;
        return;
    }
    continuePulse();
}

void StatsViewController::continuePulse()
{
    MWSpaceLabel &label = *usedSpaceLabel();
    // A stop asked for while the chain runs ends it here, at the end of a fade, and puts the
    // counter back to full opacity.
    if (!m_shouldAnimate && m_animating) {
        label.setAlphaValue(1.0);
        m_animating = false;
        return;
    }
    // Reaching this point runs the chain again, so a start made after a stop clears the stop.
    m_shouldAnimate = true;
    m_animating = true;
    m_pulse->setStartValue(label.alphaValue());
    // The direction follows where the last fade left the opacity: exactly 1.0 fades down to 0.5,
    // and any other value fades back up to 1.0.
    m_pulse->setEndValue(label.alphaValue() == 1.0 ? pulseLow : 1.0);
    m_pulse->start();
}

// Only lowers the flag; the running fade finishes, and continuePulse then restores full opacity.
void StatsViewController::stopFlashingTotalDuplicates()
{
    m_shouldAnimate = false;
}

void StatsViewController::changeToTheme(const StatTheme &theme)
{
    backgroundView()->setBackgroundColor(theme.backgroundColor());
    const QColor text = theme.textColor();
    // A fade still running from an earlier theme is stopped first, so it cannot keep writing its
    // old colour over the new one.
    m_textColourFade->stop();
    if (view()->isVisible()) {
        // The fade starts from the free-space counter's current colour, which setTextColour gives
        // to every label alike.
        m_textColourFade->setStartValue(freeSpaceLabel()->palette().color(QPalette::WindowText));
        m_textColourFade->setEndValue(text);
        m_textColourFade->start();
    } else {
        // Nobody would see the fade: the panel takes the colour at once.
        setTextColour(text);
    }
    // Both dividers get the same image, drawn at each label's device pixel ratio.
    const NamedImage divider = ImageLoader::imageNamed(theme.separatorImageName());
    for (QLabel *image : {divider1(), divider2()})
        image->setPixmap(divider.pixmap(divider.size(), image->devicePixelRatioF()));
}

void StatsViewController::setTextColour(const QColor &colour)
{
    for (QLabel *label : allLabels()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
}

void StatsViewController::changeToDefault()
{
    changeToTheme(StatThemeDefault());
}

void StatsViewController::changeToDefaultLabels()
{
    m_showingDefault = true;
    showTitles({u"Free Space"_s, u"Used Space"_s, u"Total Capacity"_s}, defaultTotalTitleHeight);
}

void StatsViewController::changeToFreeLabels()
{
    m_showingDefault = false;
    showTitles({u"Current Free Space"_s, u"Amount To Be Freed"_s, u"Your new free disk space will be"_s},
               freeTotalTitleHeight);
}

void StatsViewController::showTitles(const std::array<QString, 3> &titles, int totalTitleHeight)
{
    Ui::StatsViewController &outlets = form();
    outlets.freeSpaceTitleLabel->setText(titles[0]);
    outlets.usedSpaceTitleLabel->setText(titles[1]);
    outlets.totalSpaceTitleLabel->setText(titles[2]);
    // The layout places the title; only its height changes, to one line or two.
    outlets.totalSpaceTitleLabel->setWordWrap(totalTitleHeight > defaultTotalTitleHeight);
    outlets.totalSpaceTitleLabel->setFixedHeight(totalTitleHeight);
    updateUI();
}

void StatsViewController::changeToRed()
{
    changeToTheme(StatThemeRed());
}

void StatsViewController::changeToBlue()
{
    changeToTheme(StatThemeBlue());
}

void StatsViewController::changeToGreen()
{
    changeToTheme(StatThemeGreen());
}

void StatsViewController::changeToOrange()
{
    changeToTheme(StatThemeOrange());
}

// The counters and their titles take the theme's text colour; the dividers are left out.
QList<QLabel *> StatsViewController::allLabels()
{
    Ui::StatsViewController &outlets = form();
    return {outlets.freeSpaceLabel,      outlets.usedSpaceLabel,      outlets.totalSpaceLabel,
            outlets.freeSpaceTitleLabel, outlets.usedSpaceTitleLabel, outlets.totalSpaceTitleLabel};
}

Ui::StatsViewController &StatsViewController::form()
{
    // view() is called only for its effect: it loads the panel when needed, so the form exists
    // before its outlets are read.
    view();
    return *m_form;
}

// The root view is the MWLinedBackgroundView that loadView builds.
MWLinedBackgroundView *StatsViewController::backgroundView()
{
    return static_cast<MWLinedBackgroundView *>(view());
}

MWSpaceLabel *StatsViewController::freeSpaceLabel()
{
    return form().freeSpaceLabel;
}

MWSpaceLabel *StatsViewController::usedSpaceLabel()
{
    return form().usedSpaceLabel;
}

MWSpaceLabel *StatsViewController::totalSpaceLabel()
{
    return form().totalSpaceLabel;
}

QLabel *StatsViewController::divider1()
{
    return form().divider1;
}

QLabel *StatsViewController::divider2()
{
    return form().divider2;
}
