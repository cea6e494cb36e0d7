/*
 * Captures the removal sheet, the finished screen and the Photos help sheet at 1x and 2x through
 * ScreenCapture::save, then checks the pictures pixel by pixel. The checks are counts of pixels
 * that pass a colour test inside a widget's rectangle, button colours looked up in the art
 * palette, and text contrast measured by ScreenContrast. The fixture builds on RemovalFixture's
 * files and folders. It opens a FinalizeWindowController sheet over a parent window of its own and
 * steps it through its states by clicking its buttons and pumping events until the controller
 * reports the state wanted.
 */
#include "windows/FinalizeWindowController.h"
#include "controls/HSFileCellView.h"
#include "controls/ResultRoles.h"
#include "controls/ResultRowStyle.h"
#include "windows/FinishedViewController.h"
#include "windows/MWPhotosDeleteWindowController.h"

#include "photolibraries/RQPhotosLibrary.h"
#include "support/ArtPalette.h"
#include "support/EventLoop.h"
#include "support/FakeScriptingBridge.h"
#include "support/RemovalFixture.h"
#include "support/ScreenCapture.h"
#include "support/ScreenContrast.h"
#include "windows/RemovalListModel.h"
#include "windows/RemovalRowDelegate.h"
#include "windows/SheetDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The area is in the image's own pixels and its edges are inclusive, as QRect's bottom and right
// are. Callers double the rectangle themselves before counting on the 2x shot.
int countPixels(const QImage &image, const QRect &area, const std::function<bool(const QColor &)> &test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

void expectDoubleSize(const std::pair<QImage, QImage> &shots)
{
    // The 2x shot must be exactly twice as wide and as tall, for example 400x300 against 800x600.
    EXPECT_EQ(shots.second.size(), shots.first.size() * 2);
}

bool near(const QColor &colour, const QColor &wanted)
{
    // Each of red, green and blue must be within 8 of the wanted value, and alpha is ignored. For
    // example, (6, 118, 250) is near (0, 122, 255).
    return std::abs(colour.red() - wanted.red()) <= 8 && std::abs(colour.green() - wanted.green()) <= 8
        && std::abs(colour.blue() - wanted.blue()) <= 8;
}

// Pixels of the palette colour inside the named button, at 1x and at 2x.
std::pair<int, int> buttonPixels(const std::pair<QImage, QImage> &shots, const QWidget &window, const char *button,
                                 const QString &paletteName)
{
    const auto *widget = window.findChild<QWidget *>(QString::fromLatin1(button));
    // A missing button answers -1 for both counts, so every expectation on it fails instead of
    // crashing.
    if (!widget)
        return {-1, -1};
    const QRect area(widget->mapTo(&window, QPoint()), widget->size());
    const QColor wanted = artPaletteColour(paletteName);
    const auto test = [&wanted](const QColor &colour) { return near(colour, wanted); };
    // Both the corner and the size are doubled, so (10, 20, 80x24) becomes (20, 40, 160x48). That
    // rectangle holds four times the pixels, hence the 4 × 300 threshold below.
    const QRect twice(area.topLeft() * 2, area.size() * 2);
    return {countPixels(shots.first, area, test), countPixels(shots.second, twice, test)};
}

// The default button wears the blue pill; another button the push look's grey outline.
void expectThemedButtons(const std::pair<QImage, QImage> &shots, const QWidget &window, const char *defaultButton,
                         const char *otherButton)
{
    const auto [blue, blueTwice] = buttonPixels(shots, window, defaultButton, u"accent"_s);
    EXPECT_GT(blue, 300) << defaultButton;
    EXPECT_GT(blueTwice, 4 * 300) << defaultButton;
    // A null name skips the second button, for screens where only the default button is checked.
    if (otherButton) {
        EXPECT_GT(buttonPixels(shots, window, otherButton, u"stroke-push"_s).first, 40) << otherButton;
        // No accent pixels at all may appear on the other button, so only the default button
        // carries the blue.
        EXPECT_EQ(buttonPixels(shots, window, otherButton, u"accent"_s).first, 0) << otherButton;
    }
}

} // namespace

// The sheets and the finished screen as a user sees them, kept as PNG files under
// build/screens for review.
class RemovalScreensTest : public RemovalFixture
{
protected:
    // The sheet is dropped and the shared Photos library reset before the base teardown, so a
    // library path set by one test does not carry over into the next.
    void TearDown() override
    {
        m_sheet.reset();
        RQPhotosLibrary::sharedInstance().reset();
        RemovalFixture::TearDown();
    }

    // The sheet opened over a window of its own on the files; its window.
    SheetDialog &openSheet(const RemovalHandOff &handOff)
    {
        // A shown 800x600 parent gives the sheet a visible window to open over.
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(800, 600);
        m_parent->show();
        m_sheet = FinalizeWindowController::controllerWithSelectedFiles(handOff);
        m_sheet->setParentWindow(m_parent.get());
        // The cancel block is set to do nothing.
        m_sheet->setDidCancelBlock([] {});
        m_sheet->beginSheet();
        return *m_sheet->sheet();
    }

    // Presses Clean, waits for the list of what could not be removed and saves its screens.
    std::pair<QImage, QImage> failuresShown(SheetDialog &window, const QString &screenName)
    {
        // Pumps events for up to 60000 ms until the controller reports Failures, then until
        // animations end, so the shot is not taken mid-transition. EXPECT is used rather than
        // ASSERT, so the screens are still saved if the wait fails.
        window.findChild<QPushButton *>(u"cleanButton"_s)->click();
        EXPECT_TRUE(processEventsUntil([&] { return m_sheet->state() == FinalizeWindowController::State::Failures; },
                                       60000));
        EXPECT_TRUE(processEventsUntilAnimationsEnd(window));
        const auto shots = ScreenCapture::save(window, screenName);
        expectDoubleSize(shots);
        return shots;
    }

    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<FinalizeWindowController> m_sheet;
};

TEST_F(RemovalScreensTest, RemovalSheetInEachState)
{
    KMHSFileRemover::FileList files;
    // The last one's folders are too long for its row: they are elided, its name is not.
    for (const QString &name : {u"Holiday/IMG_0042.jpg"_s, u"Holiday copy/IMG_0042.jpg"_s, u"Reports/q3.pdf"_s,
                                u"Pictures/Holidays in the mountains, summer 2019/Family and friends/birthday-photo.jpg"_s}) {
        // Each file's contents is its own name repeated 2000 times, so every file differs in
        // contents.
        files.push_back(file(name, name.toUtf8().repeated(2000)));
        files.back()->setSelected(true);
    }
    files.push_back(folder(u"Old backup/"_s));
    files.back()->setSelected(true);
    files[0]->setInPhotosLibrary(true);
    // The failures state needs a folder that refuses removal; without one the test is skipped.
    if (!sealFolder(u"Reports"_s))
        GTEST_SKIP() << "no folder here can refuse a removal";
    RQPhotosLibrary::sharedInstance().setCurrentLibraryPath(dataPath(u"Pictures.photoslibrary"_s));
    // A fake Photos that reports itself as running stands in for the scripting bridge while the
    // sheet works.
    FakeScriptingBridge bridge;
    bridge.photos = std::make_shared<FakePhotos>();
    bridge.photos->running = true;
    files[0]->setSelected(false);

    SheetDialog &window = openSheet({files, false, false});
    FinalizeWindowController *sheet = m_sheet.get();
    const auto listShots = ScreenCapture::save(window, u"removal-sheet-list"_s);
    expectDoubleSize(listShots);
    expectThemedButtons(listShots, window, "cleanButton", "backButton");

    window.findChild<QPushButton *>(u"cleanButton"_s)->click();
    // Clean moves the sheet to the Photos step first, and the step's animations are allowed to
    // finish before the shot.
    ASSERT_EQ(sheet->state(), FinalizeWindowController::State::PhotosStep);
    ASSERT_TRUE(processEventsUntilAnimationsEnd(window));
    const auto photosShots = ScreenCapture::save(window, u"removal-sheet-photos"_s);
    expectDoubleSize(photosShots);
    expectThemedButtons(photosShots, window, "photosButton", "openPhotosButton");

    window.findChild<QPushButton *>(u"photosButton"_s)->click();
    // Pressing the Photos button starts the removal.
    ASSERT_EQ(sheet->state(), FinalizeWindowController::State::Removing);
    // At once: the removal must not end before its shot.
    finishAnimations(window);
    expectDoubleSize(ScreenCapture::save(window, u"removal-sheet-removing"_s));

    // The removal may take up to 60000 ms to reach the failures list.
    ASSERT_TRUE(processEventsUntil([&] { return sheet->state() == FinalizeWindowController::State::Failures; }, 60000));
    ASSERT_TRUE(processEventsUntilAnimationsEnd(window));
    const auto shots = ScreenCapture::save(window, u"removal-sheet-failures"_s);
    expectDoubleSize(shots);
    expectThemedButtons(shots, window, "cleanButton", nullptr);
    // The failed row wears the caution icon: warm, saturated pixels where the icon goes.
    auto *list = window.findChild<QListView *>(u"tableView"_s);
    // Exactly one row remains in the failures list.
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    const QRect icon = RemovalRowDelegate::iconRect(row).translated(list->viewport()->mapTo(&window, QPoint()));
    // Counts pixels with saturation above 0.5 and hue from 0 to just under 0.2, that is reds
    // through oranges. hsvHueF answers -1 for greys, so the >= 0 test keeps them out.
    const int warm = countPixels(shots.first, icon, [](const QColor &colour) {
        return colour.hsvSaturationF() > 0.5 && colour.hsvHueF() >= 0 && colour.hsvHueF() < 0.2;
    });
    EXPECT_GT(warm, 20);
    // Its tick box is drawn disabled: no dark pixels of a live tick.
    const QRect box = HSFileCellView(HSFileCellView::CheckBox | HSFileCellView::Texts)
                          .checkBoxRect(RemovalRowDelegate::cellRect(row))
                          .translated(list->viewport()->mapTo(&window, QPoint()));
    // A value under 0.35 marks a dark pixel; none may appear inside the tick box.
    EXPECT_EQ(countPixels(shots.first, box, [](const QColor &colour) { return colour.valueF() < 0.35; }), 0);
}

// The sheet as it says where the ticked files go, in each of its three ways, over two long
// paths that differ only in a middle folder: each row keeps that folder and its name in sight,
// and the sentence above Clean is drawn whole.
TEST_F(RemovalScreensTest, RemovalSheetInEachWayWithALongPathPair)
{
    // The shared prefix makes the first two paths long and equal up to tex-base and tex-extra.
    const QString shared = u"Documentation copied from the old laptop before it went/share/doc/"_s;
    KMHSFileRemover::FileList files;
    for (const QString &name : QStringList{shared + u"tex-base/us-common/AUTHORS.gz"_s,
                                           shared + u"tex-extra/us-common/AUTHORS.gz"_s, u"Reports/q3.pdf"_s}) {
        files.push_back(file(name, name.toUtf8().repeated(500)));
        files.back()->setSelected(true);
        // Each file is paired with a copy under kept/ that holds the same contents.
        files.back()->setAliasDestinationFile(file(u"kept/"_s + QFileInfo(name).fileName(), name.toUtf8().repeated(500)));
    }
    const struct {
        const char *name;
        bool useTrash;
        bool useLinks;
    } ways[] = {{"trash", true, false}, {"delete", false, false}, {"links", true, true}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        SheetDialog &window = openSheet({files, way.useTrash, way.useLinks});
        // Each way saves its own screen, for example removal-sheet-trash.
        const auto shots = ScreenCapture::save(window, u"removal-sheet-%1"_s.arg(QLatin1StringView(way.name)));
        expectDoubleSize(shots);
        auto *summary = window.findChild<QLabel *>(u"removalSummaryLabel"_s);
        const QRect summaryArea(summary->mapTo(&window, QPoint()), summary->size());
        EXPECT_GT(countPixels(shots.first, summaryArea, [](const QColor &colour) { return colour.valueF() < 0.4; }), 150);
        // A label at least as tall as its heightForWidth at its current width holds every wrapped
        // line of the sentence.
        EXPECT_GE(summary->height(), summary->heightForWidth(summary->width())) << "the sentence is cut";
        // The two long rows' names are drawn differently: the folder that tells them apart shows.
        auto *list = window.findChild<QListView *>(u"tableView"_s);
        const auto nameOf = [&](int row) {
            const QRect rowRect = list->visualRect(list->model()->index(row, 0));
            const QRect name = HSFileCellView(HSFileCellView::CheckBox | HSFileCellView::Texts)
                                   .nameRect(RemovalRowDelegate::cellRect(rowRect))
                                   .translated(list->viewport()->mapTo(&window, QPoint()));
            // Copies the name area of the row from the 1x shot; different pixels mean different
            // text was drawn.
            return shots.first.copy(name);
        };
        EXPECT_NE(nameOf(0), nameOf(1));
    }
}

// Two ticked copies of one long name in two folders: each row keeps the folder that tells it
// apart in sight and elides inside the name instead, so the two rows read differently.
TEST_F(RemovalScreensTest, TwoLongEqualNamesInTwoFolders)
{
    const QString name = u"quarterly report for the board with all the appendices final.pdf"_s;
    KMHSFileRemover::FileList files;
    for (const QString &folder : {u"projects/alpha/"_s, u"projects/beta/"_s}) {
        files.push_back(file(folder + name, "the report"));
        files.back()->setSelected(true);
    }
    SheetDialog &window = openSheet({files, true, false});
    const auto shots = ScreenCapture::save(window, u"removal-sheet-long-equal-names"_s);
    expectDoubleSize(shots);
    auto *list = window.findChild<QListView *>(u"tableView"_s);
    const HSFileCellView cell(HSFileCellView::CheckBox | HSFileCellView::Texts);
    QList<QImage> drawn;
    for (const QString &folder : {u"alpha/"_s, u"beta/"_s}) {
        // The row index follows the number of images taken so far, so row 0 is checked for alpha/
        // and row 1 for beta/.
        const QModelIndex index = list->model()->index(int(drawn.size()), 0);
        const QRect nameArea = cell.nameRect(RemovalRowDelegate::cellRect(list->visualRect(index)));
        // Recomputes the row's elision with the same font, name width and shared-folder role as
        // the drawing. The result must keep the distinguishing folder and contain the ellipsis
        // U+2026, which proves the path was too long to fit.
        const QString shown = HSFileCellView::elidedPath(index.data(FileRowRoles::FileNameRole).toString(),
                                                         QFontMetrics(vx_resultRowFont(12, true)), nameArea.width(),
                                                         index.data(FileRowRoles::SharedFolderRole).toString());
        EXPECT_TRUE(shown.contains(folder)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << "the row is wide enough for the whole path";
        drawn.append(shots.first.copy(nameArea.translated(list->viewport()->mapTo(&window, QPoint()))));
    }
    EXPECT_NE(drawn[0], drawn[1]);
}

// A row that failed with a message longer than its line: the message takes two lines and the
// rest is in the row's tip.
TEST_F(RemovalScreensTest, AFailedRowWithALongMessage)
{
    // A Trash folder under share is bind-mounted read-only as read-only-share. XDG_DATA_HOME
    // points there, so moving to that Trash fails; without root privileges the mount is refused
    // and the test skips.
    m_folder.makeFolder(u"data/share/Trash"_s);
    if (!bindMount(u"share"_s, u"read-only-share"_s, true))
        GTEST_SKIP() << "this process may not mount a file system (needs root)";
    qputenv("XDG_DATA_HOME", dataPath(u"read-only-share"_s).toLocal8Bit());
    KMHSFileRemover::FileList files{file(u"Photos/Holiday in the mountains, the whole family together - panorama.tif"_s,
                                         "panorama")};
    files.back()->setSelected(true);
    SheetDialog &window = openSheet({files, true, false});
    const auto shots = failuresShown(window, u"removal-sheet-failed-long-message"_s);
    auto *list = window.findChild<QListView *>(u"tableView"_s);
    const QModelIndex index = list->model()->index(0, 0);
    const HSFileCellView cell(HSFileCellView::CheckBox | HSFileCellView::Texts);
    const QRect subtitle = cell.subtitleRect(RemovalRowDelegate::cellRect(list->visualRect(index)))
                               .translated(list->viewport()->mapTo(&window, QPoint()));
    const auto inked = [](const QColor &colour) { return colour.valueF() < 0.75; };
    EXPECT_GT(countPixels(shots.first, subtitle, inked), 30) << "the message's first line";
    // The second line of the message lies one subtitle height below the first.
    EXPECT_GT(countPixels(shots.first, subtitle.translated(0, subtitle.height()), inked), 30) << "its second line";
    // The whole message stays available in the row's tooltip.
    EXPECT_TRUE(index.data(Qt::ToolTipRole).toString().contains(u"The Trash could not be written"_s));
}

// The failures list with three reasons, one of them long: each reason is read whole in its
// row, the row of the long one grows to hold it, and every text of the list and its heading
// reads at 4.5:1 or more on its background.
TEST_F(RemovalScreensTest, FailuresListWithThreeReasons)
{
    const QStringList names{u"Linked/report.txt"_s, u"Changed/notes.txt"_s, u"Sealed/q3.pdf"_s};
    for (const QString &name : names)
        file(name, name.toUtf8().repeated(100));
    // Kept/report.txt has the same contents as Linked/report.txt, which is what makes it that
    // file's copy.
    file(u"Kept/report.txt"_s, names[0].toUtf8().repeated(100));
    scan();
    KMHSFileRemover::FileList files;
    for (const QString &name : names) {
        // Uses the scanner's own entries, so the sheet sees the files as they were when scanned.
        files.push_back(scanned(name));
        ASSERT_NE(files.back(), nullptr) << name.toStdString();
        files.back()->setSelected(true);
    }
    if (!sealFolder(u"Sealed"_s))
        GTEST_SKIP() << "no folder here can refuse a removal";
    // The copy that was to stay is gone, and another copy changed since the scan.
    files[0]->setAliasDestinationFile(scanned(u"Kept/report.txt"_s));
    ASSERT_TRUE(QFile::remove(dataPath(u"Kept/report.txt"_s)));
    m_folder.writeFile(u"data/Changed/notes.txt"_s, "written since the scan");

    SheetDialog &window = openSheet({files, true, true});
    const auto shots = failuresShown(window, u"removal-sheet-failures-three-reasons"_s);

    auto *list = window.findChild<QListView *>(u"tableView"_s);
    ASSERT_EQ(list->model()->rowCount(), 3);
    const HSFileCellView cell(HSFileCellView::CheckBox | HSFileCellView::Texts);
    const QPoint inWindow = list->viewport()->mapTo(&window, QPoint());
    int grownRows = 0;
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QRect rowRect = list->visualRect(index);
        const QRect texts = RemovalRowDelegate::cellRect(rowRect).translated(inWindow);
        // Each row's failure reason is read from the CreationDateTextRole.
        const QString reason = index.data(FileRowRoles::CreationDateTextRole).toString();
        SCOPED_TRACE(reason.toStdString());
        // Wraps the reason with the same font and subtitle width as the drawing, so the loop below
        // knows how many lines it takes.
        const QStringList lines = HSFileCellView::wrappedLines(reason, QFontMetrics(vx_resultRowFont(10, false)),
                                                               cell.subtitleRect(texts).width(), 100);
        EXPECT_FALSE(lines.last().endsWith(QChar(0x2026))) << "the reason is cut";
        // Each line of the reason is drawn inside the row.
        const QRect subtitle = cell.subtitleRect(texts);
        for (qsizetype line = 0; line < lines.size(); ++line) {
            const QRect area = subtitle.translated(0, int(line) * subtitle.height());
            EXPECT_LE(area.bottom(), texts.bottom()) << "line " << line << " lies past its row";
            // Contrast is measured on the 2x shot, so the rectangle's corner and size are doubled.
            EXPECT_GE(ScreenContrast::ofTextIn(shots.second, QRect(area.topLeft() * 2, area.size() * 2)), 4.5)
                << "line " << line;
        }
        const QRect name = cell.nameRect(texts);
        EXPECT_GE(ScreenContrast::ofTextIn(shots.second, QRect(name.topLeft() * 2, name.size() * 2)), 4.5);
        // A row taller than the standard row height has grown to hold more lines.
        grownRows += rowRect.height() > HSFileCellView::rowHeight ? 1 : 0;
    }
    EXPECT_EQ(grownRows, 1) << "only the long reason's row grows";
    for (const char *heading : {"tableTitleLabel", "tableSubtitleLabel"}) {
        auto *label = window.findChild<QLabel *>(QString::fromLatin1(heading));
        // Each heading's rectangle is doubled for the 2x shot.
        const QRect area(label->mapTo(&window, QPoint()) * 2, label->size() * 2);
        EXPECT_GE(ScreenContrast::ofTextIn(shots.second, area), 4.5) << heading;
    }
    EXPECT_EQ(window.findChild<QLabel *>(u"tableTitleLabel"_s)->text(), u"The following files could not be removed"_s);
}

TEST_F(RemovalScreensTest, FinishedScreen)
{
    QWidget parent;
    parent.show();
    auto screen = FinishedViewController::controllerWithTotalFreed(1.6e9, 1234, false);
    screen->setParentWindow(&parent);
    QWidget &view = *screen->view();
    // Resized to 640x420 so the captures have a fixed size.
    view.resize(640, 420);
    const auto shots = ScreenCapture::save(view, u"finished-screen"_s);
    expectDoubleSize(shots);

    auto *container = view.findChild<QWidget *>(u"containerView"_s);
    const QRect box(container->mapTo(&view, QPoint()), container->size());
    // The fill is sampled 6 pixels in and 3 pixels down from the box's corner, and the border on
    // its left edge halfway down. The fill must be an unsaturated grey near value 0.95, and the
    // border near value 0.80.
    const QColor fill = shots.first.pixelColor(box.left() + 6, box.top() + 3);
    const QColor border = shots.first.pixelColor(box.left(), box.center().y());
    EXPECT_NEAR(fill.valueF(), 0.95, 0.01);
    EXPECT_NEAR(fill.hsvSaturationF(), 0, 0.01);
    EXPECT_NEAR(border.valueF(), 0.80, 0.01);
    QLabel *title = screen->titleLabel();
    const QRect titleArea(title->mapTo(&view, QPoint()), title->size());
    EXPECT_GT(countPixels(shots.first, titleArea, [](const QColor &colour) { return colour.valueF() < 0.4; }), 50);
    // Scan Again must carry the accent, and quit the grey push outline.
    expectThemedButtons(shots, view, "scanAgainButton", "quit");
}

TEST_F(RemovalScreensTest, PhotosHelpSheet)
{
    QWidget parent;
    parent.show();
    auto sheet = MWPhotosDeleteWindowController::controller();
    sheet->beginSheetInWindow(&parent);
    const auto shots = ScreenCapture::save(*sheet->sheet(), u"photos-help-sheet"_s);
    expectDoubleSize(shots);
    // Done is the default button here, and Open Photos the other one.
    expectThemedButtons(shots, *sheet->sheet(), "doneButton", "openPhotosButton");
}
