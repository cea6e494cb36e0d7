/*
 * Builds the screen shown after duplicates are removed. The factory stores the freed size, the
 * removed count and whether photo-library copies were involved, and viewDidLoad styles the view,
 * writes the title and freed size, and connects the buttons. Half a second later
 * showPhotosHelpIfNeeded either opens a deletion sheet for the current photo library and waits for
 * it to close, or goes straight to closingStep. closingStep restores this screen's touch bar view
 * and starts the happiness manager for large enough sizes. The share methods build a message and a
 * web address for the chosen service and pass the address to the desktop opener.
 */
#include "windows/FinishedViewController.h"

#include "controls/MWLinedBackgroundView.h"
#include "controls/MWSpaceLabel.h"
#include "controls/VXView.h"
#include "foundation/ApplicationConstants.h"
#include "korrim/RQCHappinessManager.h"
#include "korrim/RQCore.h"
#include "photolibraries/RQPhotosLibrary.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/UrlOpener.h"
#include "windows/MWPhotosDeleteWindowController.h"
#include "windows/RQTouchBarController.h"

#include "ui_FinishedViewController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Both colours are greys with no hue or saturation; the lighter fill is shared by the background
// and the framed container, and the darker one draws the container's border.
const QColor fillColor = QColor::fromHsvF(0, 0, 0.95f);
const QColor borderColor = QColor::fromHsvF(0, 0, 0.80f);

// QUrl::toPercentEncoding encodes the UTF-8 bytes, and its output holds only ASCII, so reading it
// back as Latin-1 loses nothing.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// Only stores the three values; viewDidLoad reads them when the view is first loaded, so they must
// be set before that happens.
std::unique_ptr<FinishedViewController> FinishedViewController::controllerWithTotalFreed(double totalFreed,
                                                                                         qint64 totalDuplicates,
                                                                                         bool hasPhotosDupes)
{
    std::unique_ptr<FinishedViewController> controller(new FinishedViewController);
    controller->m_totalFreed = totalFreed;
    controller->m_totalDuplicates = totalDuplicates;
    controller->m_hasPhotosDupes = hasPhotosDupes;
    return controller;
}

FinishedViewController::~FinishedViewController() = default;

QWidget *FinishedViewController::loadView()
{
    // m_ui is filled here and stays empty until then, which is why titleLabel checks it.
    return loadForm(m_ui);
}

QLabel *FinishedViewController::titleLabel() const
{
    // Returns null before the view has been loaded.
    return m_ui ? m_ui->titleLabel : nullptr;
}

// Worked example: 0 gives the fixed sentence, 1 gives "1 duplicate has been removed!", and 1234
// with an English locale gives "1,234 duplicates have been removed!".
QString FinishedViewController::titleForCount(qint64 totalDuplicates, const QLocale &locale)
{
    if (totalDuplicates == 0)
        return u"No duplicates were removed."_s;
    const bool one = totalDuplicates == 1;
    return u"%1 %2 %3 been removed!"_s.arg(locale.toString(totalDuplicates),
                                            one ? u"duplicate"_s : u"duplicates"_s, one ? u"has"_s : u"have"_s);
}

void FinishedViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    m_ui->backgroundView->setBackgroundImageName(u"background-icons"_s);
    m_ui->backgroundView->setBackgroundColor(fillColor);
    m_ui->linedBackgroundView->setBackgroundColor(Qt::transparent);
    m_ui->containerView->setCornerRadius(4);
    m_ui->containerView->setBorderWidth(1);
    m_ui->containerView->setBorderColor(borderColor);
    m_ui->containerView->setBackgroundColor(fillColor);

    m_memoryFormatter.setMinimumUnit(1);
    m_ui->titleLabel->setText(titleForCount(m_totalDuplicates));
    // When no duplicate was removed, the big label shows zero whatever m_totalFreed holds. Index 0
    // of the array is read as a number and index 1 as a unit string, both here and again in
    // shareMessage.
    m_memoryArray = m_memoryFormatter.arrayFromBytes(m_totalDuplicates != 0 ? m_totalFreed : 0);
    m_ui->totalFreedLabel->setSizeUnitAnimated(m_memoryArray.value(0).toFloat(), m_memoryArray.value(1).toString(),
                                               false);
    // This object owns the label through the unique pointer and only lends it to setTouchBarView;
    // closingStep later hands the same view to the shared touch bar controller.
    m_touchBarLabel = std::make_unique<QLabel>(
        u"Marrowick freed %1 from your computer!"_s.arg(m_memoryFormatter.stringFromBytes(m_totalFreed)));
    setTouchBarView(m_touchBarLabel.get());

    connect(m_ui->rateButton, &QPushButton::clicked, this, &FinishedViewController::rate);
    connect(m_ui->likeButton, &QPushButton::clicked, this, &FinishedViewController::like);
    connect(m_ui->tweetButton, &QPushButton::clicked, this, &FinishedViewController::tweet);
    connect(m_ui->quit, &QPushButton::clicked, this, &FinishedViewController::quit);
    connect(m_ui->scanAgainButton, &QPushButton::clicked, this, &FinishedViewController::scanAgain);
    // The timer belongs to this object, so it does not fire once the controller is gone.
    QTimer::singleShot(500, this, &FinishedViewController::showPhotosHelpIfNeeded);
}

void FinishedViewController::showPhotosHelpIfNeeded()
{
    // Without a library path, or when the removal touched no library copies, there is no sheet; on
    // either path closingStep runs once.
    if (RQPhotosLibrary::sharedInstance().currentLibraryPath().isEmpty() || !m_hasPhotosDupes) {
        closingStep();
        return;
    }
    m_photosDeleteWindowController = MWPhotosDeleteWindowController::controller();
    // The sheet's controller is not released inside its own close callback but 300 ms later from a
    // timer on this object, and closingStep follows the release.
    m_photosDeleteWindowController->setDidCloseBlock([this] {
        QTimer::singleShot(300, this, [this] {
            m_photosDeleteWindowController.reset();
            closingStep();
        });
    });
    m_photosDeleteWindowController->beginSheetInWindow(m_parentWindow);
}

void FinishedViewController::closingStep()
{
    // Makes this screen's view the only touch bar view again, replacing whatever a sheet may have
    // pushed.
    RQTouchBarController::sharedController().setTouchBarViews({touchBarView()});
    // A size that is not a number counts as below.
    if (m_totalFreed >= promptThreshold)
        RQCHappinessManager::sharedInstance().start();
}

void FinishedViewController::rate()
{
    RQCore::sharedInstance().rateApp();
}

QString FinishedViewController::shareMessage(qint64 service) const
{
    // Example: an array of 12.6 and "GB" gives "13 GB", because the 'f' format with zero decimals
    // rounds.
    const QString size = u"%1 %2"_s.arg(QString::number(m_memoryArray.value(0).toFloat(), 'f', 0),
                                        m_memoryArray.value(1).toString());
    QString message = u"I just cleared %1 using Marrowick for Linux. Check it out here: %2"_s.arg(
        size, ApplicationConstants::productShortAddress().toString());
    // Only the Twitter message gets the hashtags; every other service value gets the plain text.
    if (service == Twitter)
        message += u" #marrowick #rovaquin"_s;
    return message;
}

// Twitter gets a single text item. Every other value takes the feed dialog branch, with the
// application id, link, name and redirect address.
QUrl FinishedViewController::shareAddress(qint64 service, const QString &message)
{
    QUrlQuery query;
    QUrl address;
    if (service == Twitter) {
        address = ApplicationConstants::tweetPageAddress();
        query.addQueryItem(u"text"_s, encoded(message));
    } else {
        address = ApplicationConstants::feedDialogAddress();
        query.addQueryItem(u"app_id"_s, QString::number(ApplicationConstants::feedDialogApplicationIdentifier));
        query.addQueryItem(u"link"_s, encoded(ApplicationConstants::productShortAddress().toString()));
        query.addQueryItem(u"name"_s, encoded(message));
        query.addQueryItem(u"redirect_uri"_s, encoded(ApplicationConstants::makerAddress().toString()));
    }
    // setQuery replaces any query the constant address already carried.
    address.setQuery(query);
    return address;
}

void FinishedViewController::share(qint64 service)
{
    // The message and the address are built for the same service value, and the finished address
    // goes to the opener.
    desktopUrlOpener()(shareAddress(service, shareMessage(service)));
}

void FinishedViewController::quit()
{
    QCoreApplication::quit();
}

void FinishedViewController::scanAgain()
{
    // MainWindowController observes this name and starts the flow over when it arrives.
    NotificationCenter::defaultCenter().post(u"ScanAgain"_s);
}
