/*
 * Checks the result-table widgets: the band geometry of VXTableView, the badge capsule geometry
 * and colours of NUVBadgeTextFieldCell, and how the group-row delegate HSTableCellView and the
 * file-row delegate HSFileCellView paint, hit-test, elide and wrap. Helpers in the anonymous
 * namespace build QStandardItemModel rows that carry the custom roles the delegates read. Other
 * helpers lay out a table, give it an active window and measure pixels of grabbed images. Painting
 * tests sample captured pixels at rectangles and colours taken from the same classes, so the
 * expectations follow the real geometry. Interaction tests click at rectangles the delegates
 * report, then inspect the model and the default notification center.
 */
#include "controls/HSFileCellView.h"
#include "controls/HSTableCellView.h"
#include "controls/NUVBadgeTextFieldCell.h"
#include "controls/ResultRoles.h"
#include "controls/ResultRowStyle.h"
#include "controls/ResultsNotifications.h"
#include "controls/ResultsTableColors.h"
#include "controls/VXTableView.h"
#include "platform/NotificationCenter.h"

#include "support/ColorPrinter.h"
#include "support/ScreenCapture.h"
#include "support/ScreenContrast.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Compares only red, green and blue, ignoring alpha, each within the tolerance, so antialiasing
// and gradient rounding don't fail colour checks; e.g. (200,100,50) against (202,97,50) differs by
// 2, 3 and 0, all within 3, so the colours count as near.
bool near(const QColor &actual, const QColor &expected)
{
    // Inclusive per-channel bound: a difference of exactly 3 still matches.
    constexpr int tolerance = 3;
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The darkest pixel of a rectangle of the image, by lightness.
int darkestLightness(const QImage &image, const QRect &rect)
{
    // Starts at the highest lightness, so an empty rectangle returns 255 and reads as "no dark
    // ink"; the loops include bottom() and right() because QRect's edges are inclusive.
    int darkest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    }
    return darkest;
}

// One-column group row with all its data on a single item; count and selected feed the "selected
// of count" badge and bytes the subtitle, and the model takes the item once the row is appended.
QList<QStandardItem *> groupRow(const QString &name, qint64 count, qint64 selected, double bytes)
{
    auto *item = new QStandardItem();
    item->setData(name, GroupRowRoles::FileNameRole);
    item->setData(count, GroupRowRoles::CountRole);
    item->setData(selected, GroupRowRoles::SelectedCountRole);
    item->setData(bytes, GroupRowRoles::TotalSizeRole);
    item->setData(QApplication::style()->standardIcon(QStyle::SP_FileIcon), Qt::DecorationRole);
    return {item};
}

// Column 0 is the checkable tick item and column 1 the file item; both carry the same role data,
// so a delegate reads the same values whichever column it paints. ticked sets both the check state
// and IsSelectedRole, and hasIssue marks a row that takes no tick.
QList<QStandardItem *> fileRow(const QString &name, bool ticked, bool hasIssue)
{
    auto *tick = new QStandardItem();
    tick->setCheckable(true);
    tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    auto *fileItem = new QStandardItem();
    for (QStandardItem *item : {tick, fileItem}) {
        item->setData(ticked, FileRowRoles::IsSelectedRole);
        item->setData(hasIssue, FileRowRoles::HasIssueRole);
        item->setData(name, FileRowRoles::FileNameRole);
        item->setData(u"Mar 3, 2021 4:05:06 PM"_s, FileRowRoles::CreationDateTextRole);
        item->setData(u"/home/ann/Pictures/2021"_s, FileRowRoles::FolderPathRole);
        item->setData(1'500'000.0, FileRowRoles::FileSizeRole);
        // FileRole holds the name as well; the reveal click later reads it back from the
        // notification's user info.
        item->setData(name, FileRowRoles::FileRole);
    }
    return {tick, fileItem};
}

// A picture, its copy (ticked when asked) and a locked copy that cannot be removed.
void appendCopies(QStandardItemModel &model, bool copyTicked)
{
    // Row order matters to callers: 0 is plain, 1 the copy, 2 the row with an issue.
    model.appendRow(fileRow(u"IMG_2041.jpg"_s, false, false));
    model.appendRow(fileRow(u"IMG_2041 copy.jpg"_s, copyTicked, false));
    model.appendRow(fileRow(u"IMG_2041 (locked).jpg"_s, false, true));
}

// The file rows of the model, two rows high, in their texts' column alone, whole rows selected.
void showFileTexts(QTableView &table, QStandardItemModel &model, HSFileCellView &fileDelegate)
{
    // The delegate serves every column, but column 0 is hidden, so only the texts of column 1 show
    // and fill the width through the stretched last section.
    table.setItemDelegate(&fileDelegate);
    table.setModel(&model);
    table.setColumnHidden(0, true);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows must be exactly the delegate's rowHeight, because the delegate's text rectangles are
    // derived from the cell rectangle.
    table.verticalHeader()->setDefaultSectionSize(HSFileCellView::rowHeight);
    table.horizontalHeader()->setStretchLastSection(true);
    // Room for two rows plus 4 pixels of frame; callers with three rows resize again.
    table.resize(460, 2 * HSFileCellView::rowHeight + 4);
}

// A table in a shown, active window with the focus, so selected rows take the dark style.
void showFocused(QTableView &table)
{
    table.show();
    table.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    // Focus is set after the window is active, so the table paints with the Active palette group
    // and the focused selection style.
    table.setFocus();
}

} // namespace

// Each case gives rowsBottom, clipBottom, rowHeight and the expected tops; e.g. rows ending at 40
// in a clip to 100 with rows of 20 expect 20, 40, 60. Every list starts one row height above
// rowsBottom, and a clip that ends at the rows' bottom or a zero row height expects none.
TEST(VXTableViewTest, BandsContinueTheRowsBelowTheLastRow)
{
    struct Case
    {
        int rowsBottom;
        int clipBottom;
        int rowHeight;
        std::vector<int> tops;
    };
    const Case cases[] = {
        {40, 100, 20, {20, 40, 60}},
        {0, 50, 20, {-20, 0, 20}},
        {100, 100, 20, {}},
        {40, 100, 0, {}},
    };
    // Two rows of 20 in a clip from 0 to 100.
    EXPECT_EQ(VXTableView::backgroundBandTops(100, 20), (std::vector<int>{20, 40, 60, 80, 100}));
    // A clip of zero height gives no band tops at all.
    EXPECT_EQ(VXTableView::backgroundBandTops(0, 20), std::vector<int>{});
    for (const Case &testCase : cases) {
        EXPECT_EQ(VXTableView::gridBandTops(testCase.rowsBottom, testCase.clipBottom, testCase.rowHeight),
                  testCase.tops);
    }
}

// The bounds are the frame inset by one point on each side: (10,5,100,20) becomes (11,6,98,18).
// The capsule's right edge is pinned at frame.right()-1 = 109 whatever the text, so longer text
// moves only its left edge. Its width is the text width plus the bounds height (18), and the text
// starts half the capsule's height in from its left edge.
TEST(NUVBadgeTextFieldCellTest, TheCapsuleGrowsLeftwardsFromOnePointInside)
{
    const QRectF frame(10, 5, 100, 20);
    const QRectF bounds = NUVBadgeTextFieldCell::resultingBoundsWithCellFrame(frame);
    EXPECT_EQ(bounds, QRectF(11, 6, 98, 18));
    const QRectF shortCapsule = NUVBadgeTextFieldCell::badgeBackgroundRectWithResultingBounds(bounds, u"1 of 2"_s);
    const QRectF longCapsule = NUVBadgeTextFieldCell::badgeBackgroundRectWithResultingBounds(bounds, u"12 of 200"_s);
    EXPECT_EQ(shortCapsule.right(), frame.right() - 1);
    EXPECT_EQ(longCapsule.right(), frame.right() - 1);
    EXPECT_LT(longCapsule.left(), shortCapsule.left());
    EXPECT_EQ(shortCapsule.width(), NUVBadgeTextFieldCell::badgeValueSize(u"1 of 2"_s).width() + bounds.height());
    const QRectF text = NUVBadgeTextFieldCell::badgeValueRectWithResultingBounds(bounds, u"1 of 2"_s);
    EXPECT_EQ(text.left(), shortCapsule.left() + shortCapsule.height() / 2);

    // The colour is state on the instance: it starts at the default and toggles through
    // setHighlightColor and restoreDefaultColor.
    NUVBadgeTextFieldCell badge;
    EXPECT_EQ(badge.bgColor(), NUVBadgeTextFieldCell::defaultColor());
    badge.setHighlightColor();
    EXPECT_EQ(badge.bgColor(), NUVBadgeTextFieldCell::highlightColor());
    badge.restoreDefaultColor();
    EXPECT_EQ(badge.bgColor(), NUVBadgeTextFieldCell::defaultColor());
}

TEST(HSTableCellViewTest, GroupRowsPaintTheirBadgeSelectionAndBands)
{
    // The badge reads "selected of count", selected first.
    EXPECT_EQ(HSTableCellView::badgeText(2, 3), u"2 of 3"_s);
    EXPECT_TRUE(HSTableCellView::subtitleText(3, 1'500'000).startsWith(u"3 items, "_s));

    QStandardItemModel model;
    // Three badge states: none ticked (0 of 3), some (2 of 3) and all (3 of 3).
    model.appendRow(groupRow(u"Holiday photo.jpg"_s, 3, 0, 1'500'000));
    model.appendRow(groupRow(u"Quarterly report.pdf"_s, 3, 2, 420'000));
    model.appendRow(groupRow(u"Backup archive.zip"_s, 3, 3, 9'000'000'000.0));
    VXTableView table;
    HSTableCellView delegate;
    table.setItemDelegate(&delegate);
    table.setModel(&model);
    table.horizontalHeader()->hide();
    table.verticalHeader()->setDefaultSectionSize(HSTableCellView::rowHeight);
    // Five rows of height for three model rows, so two empty bands show below the last row.
    table.resize(360, 5 * HSTableCellView::rowHeight);
    showFocused(table);
    table.selectRow(0);

    // save returns the capture at single and at double pixel density; the second must be exactly
    // twice the size.
    const auto [single, twice] = ScreenCapture::save(table, u"group-rows"_s);
    EXPECT_EQ(twice.size(), single.size() * 2);
    const int h = HSTableCellView::rowHeight;
    // The capture covers the whole table with its frame, so cell rectangles are shifted by the
    // viewport's offset inside the table.
    const QPoint origin = table.viewport()->mapTo(&table, QPoint(0, 0));
    const QRect rows[] = {QRect(0, 0, table.viewport()->width(), h).translated(origin),
                          QRect(0, h, table.viewport()->width(), h).translated(origin),
                          QRect(0, 2 * h, table.viewport()->width(), h).translated(origin)};

    // The selected row is in the blue selection gradient, its name in white.
    const QColor selected = single.pixelColor(rows[0].x() + 2, rows[0].center().y());
    // Loose blueness test for a gradient: blue must exceed red by more than 60 and be above 180 at
    // two pixels in from the left.
    EXPECT_TRUE(selected.blue() > selected.red() + 60 && selected.blue() > 180) << selected.name().toStdString();
    // The selected row's topmost pixel line must carry the selection's top border colour.
    EXPECT_TRUE(near(single.pixelColor(rows[0].x() + 2, rows[0].y()), vxTableViewColor_selectionBorderTop()));
    // Dark text in the name of a plain row.
    EXPECT_LT(darkestLightness(single, HSTableCellView::nameRect(rows[1])), 100);
    // Every copy ticked: the badge is red; two of three: the default grey-blue.
    const QRect allBadge = HSTableCellView::badgeFrame(rows[2]);
    const QRect someBadge = HSTableCellView::badgeFrame(rows[1]);
    // Capsules are recomputed through the production chain badgeFrame, resulting bounds, then
    // background rect, and each is sampled 4 pixels in from its left edge at mid-height, inside
    // the fill but clear of the text.
    const QRectF allCapsule = NUVBadgeTextFieldCell::badgeBackgroundRectWithResultingBounds(
        NUVBadgeTextFieldCell::resultingBoundsWithCellFrame(allBadge), u"3 of 3"_s);
    const QRectF someCapsule = NUVBadgeTextFieldCell::badgeBackgroundRectWithResultingBounds(
        NUVBadgeTextFieldCell::resultingBoundsWithCellFrame(someBadge), u"2 of 3"_s);
    EXPECT_PRED2(near, single.pixelColor(QPointF(allCapsule.left() + 4, allCapsule.center().y()).toPoint()),
                 NUVBadgeTextFieldCell::highlightColor());
    EXPECT_PRED2(near, single.pixelColor(QPointF(someCapsule.left() + 4, someCapsule.center().y()).toPoint()),
                 NUVBadgeTextFieldCell::defaultColor());
    // No badge without ticks: the row's band shows there.
    EXPECT_GT(single.pixelColor(HSTableCellView::badgeFrame(rows[0].translated(0, 3 * h)).center()).lightness(), 230);
    // Below the rows the bands go on, each with its light top line.
    const int bandTop = origin.y() + 4 * h;
    // The band starting at 4h is the second one below the rows; its first line must be the light
    // top colour and the pixel just above, the previous band's bottom colour.
    EXPECT_PRED2(near, single.pixelColor(origin.x() + 10, bandTop), vxTableViewColor_borderTop());
    EXPECT_PRED2(near, single.pixelColor(origin.x() + 10, bandTop - 1), vxTableViewColor_borderBottom());
    // The same screen at twice the pixels: the badge is red there too.
    EXPECT_PRED2(near, twice.pixelColor((QPointF(allCapsule.left() + 4, allCapsule.center().y()) * 2).toPoint()),
                 NUVBadgeTextFieldCell::highlightColor());
}

TEST(HSFileCellViewTest, FileRowsTickAndRevealThroughTheirModel)
{
    QStandardItemModel model;
    appendCopies(model, true);
    QTableView table;
    // One delegate class, its parts chosen by flags: column 0 paints only the check box, column 1
    // the texts and the reveal button.
    HSFileCellView tickDelegate(HSFileCellView::CheckBox);
    HSFileCellView fileDelegate(HSFileCellView::Texts | HSFileCellView::RevealButton);
    table.setItemDelegateForColumn(0, &tickDelegate);
    table.setItemDelegateForColumn(1, &fileDelegate);
    table.setModel(&model);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.setShowGrid(false);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.verticalHeader()->setDefaultSectionSize(HSFileCellView::rowHeight);
    table.setColumnWidth(0, 32);
    table.horizontalHeader()->setStretchLastSection(true);
    table.resize(460, 3 * HSFileCellView::rowHeight + 4);
    showFocused(table);
    table.selectRow(1);

    const auto [single, twice] = ScreenCapture::save(table, u"file-rows"_s);
    EXPECT_EQ(twice.size(), single.size() * 2);
    // visualRect is in viewport coordinates, so it is shifted by the viewport's position to match
    // the captured table.
    const QRect plainRow = table.visualRect(model.index(0, 1)).translated(table.viewport()->pos());
    const QRect selectedRow = table.visualRect(model.index(1, 1)).translated(table.viewport()->pos());
    EXPECT_LT(darkestLightness(single, fileDelegate.nameRect(plainRow)), 100);
    // On the selected row the name is white on the selection colour.
    EXPECT_EQ(single.pixelColor(selectedRow.x() + 2, selectedRow.center().y()),
              table.palette().color(QPalette::Active, QPalette::Highlight));

    std::vector<QVariant> revealed;
    QObject context;
    // Records the file value of each reveal notification, so the test can count them and read
    // which file was asked for.
    NotificationCenter::defaultCenter().addObserver(RQShowInFinderNotification, nullptr, &context,
                                                    [&](const Notification &notification) {
                                                        revealed.push_back(notification.userInfo.value(RQShowInFinderFileKey));
                                                    });
    struct Case
    {
        const char *what;
        int row;
        Qt::CheckState after;
    };
    // Cases run in order on one model: row 1 starts ticked because appendCopies got true, so its
    // click unticks it; row 2 has an issue and stays unticked.
    const Case cases[] = {
        {"ticking a plain row", 0, Qt::Checked},
        {"unticking a ticked row", 1, Qt::Unchecked},
        {"a row with an issue takes no tick", 2, Qt::Unchecked},
    };
    for (const Case &testCase : cases) {
        // Clicks land on the viewport, in whose coordinates visualRect already is, so no shift is
        // needed here.
        const QRect box = tickDelegate.checkBoxRect(table.visualRect(model.index(testCase.row, 0)));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, box.center());
        EXPECT_EQ(model.item(testCase.row, 0)->checkState(), testCase.after) << testCase.what;
    }
    // Clicking the box does not choose the row.
    EXPECT_EQ(table.currentIndex().row(), 1);

    const QRect button = fileDelegate.revealButtonRect(table.visualRect(model.index(2, 1)));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, button.center());
    // Exactly one notification: none of the three tick clicks may post one.
    ASSERT_EQ(revealed.size(), 1U);
    EXPECT_EQ(revealed[0].toString(), u"IMG_2041 (locked).jpg"_s);
}

// A row with an issue keeps the disabled grey when it is selected, where a plain row turns
// white: its texts never look like those of a file that can be ticked.
TEST(HSFileCellViewTest, ASelectedRowWithAnIssueStaysGrey)
{
    QStandardItemModel model;
    model.appendRow(fileRow(u"IMG_2041.jpg"_s, false, false));
    model.appendRow(fileRow(u"IMG_2041 (locked).jpg"_s, false, true));
    QTableView table;
    HSFileCellView fileDelegate(HSFileCellView::Texts);
    showFileTexts(table, model, fileDelegate);
    showFocused(table);
    const QColor white(Qt::white);
    const QColor grey = vx_resultRowIssueColor(true);
    // Guards the counting below: if the issue grey were near white, the white and grey counts
    // could not tell the rows apart.
    ASSERT_FALSE(near(grey, white));

    // Each row is selected in turn and grabbed. The plain row needs more than 20 near-white pixels
    // in its name; the issue row needs none near white and more than 20 near the grey.
    for (const int row : {0, 1}) {
        table.selectRow(row);
        const QImage image = table.grab().toImage();
        const QRect cell = table.visualRect(model.index(row, 1)).translated(table.viewport()->pos());
        const QRect name = fileDelegate.nameRect(cell);
        int whitePixels = 0;
        int greyPixels = 0;
        for (int y = name.top(); y <= name.bottom(); ++y) {
            for (int x = name.left(); x <= name.right(); ++x) {
                whitePixels += near(image.pixelColor(x, y), white) ? 1 : 0;
                greyPixels += near(image.pixelColor(x, y), grey) ? 1 : 0;
            }
        }
        if (row == 0) {
            EXPECT_GT(whitePixels, 20) << "a selected plain row is white";
        } else {
            EXPECT_EQ(whitePixels, 0) << "a selected row with an issue is not white";
            EXPECT_GT(greyPixels, 20) << "a selected row with an issue is grey";
        }
    }
    // Saved after the loop, so the capture shows row 1 selected.
    ScreenCapture::save(table, u"file-row-issue-selected"_s);
}

// Every text of a file row reads at 4.5:1 or more: on a plain row, on a row selected while
// the table has no focus, and greyed on a row with an issue.
TEST(HSFileCellViewTest, EveryTextOfARowReadsOnItsBackground)
{
    QStandardItemModel model;
    appendCopies(model, false);
    QTableView table;
    HSFileCellView fileDelegate(HSFileCellView::Texts);
    showFileTexts(table, model, fileDelegate);
    // showFileTexts sized the table for two rows; the third needs more height.
    table.resize(460, 3 * HSFileCellView::rowHeight + 4);
    // Without focus, the selected row 1 is painted in the unfocused selection style, the case the
    // contrast check covers.
    table.setFocusPolicy(Qt::NoFocus);
    table.show();
    table.selectRow(1);
    const QImage twice = ScreenCapture::render(table, 2);
    for (int row = 0; row < 3; ++row) {
        const QRect cell = table.visualRect(model.index(row, 1)).translated(table.viewport()->pos());
        for (const QRect &text : {fileDelegate.nameRect(cell), fileDelegate.subtitleRect(cell), fileDelegate.pathRect(cell),
                                  fileDelegate.sizeRect(cell)}) {
            // The render is at double density, so each logical text rectangle is scaled by 2; the
            // message names the row and the text's offset within its cell.
            EXPECT_GE(ScreenContrast::ofTextIn(twice, QRect(text.topLeft() * 2, text.size() * 2)), 4.5)
                << "row " << row << " at " << text.y() - cell.y();
        }
    }
}

// A long path loses letters of its folders, never of its file name, which tells the copies
// apart; a name alone wider than the row is elided in its middle.
TEST(HSFileCellViewTest, APathIsElidedInItsFoldersOnly)
{
    const QFontMetrics metrics(QFont(u"DejaVu Sans"_s, 10));
    const QString path = u"/home/someone/Pictures/Holidays 2019/birthday-photo.jpg"_s;
    const QString name = u"/birthday-photo.jpg"_s;
    const struct {
        const char *what;
        int width;
    } cases[] = {
        {"a little short", metrics.horizontalAdvance(path) - 10},
        {"room for the name and a few letters", metrics.horizontalAdvance(u"/ho\u2026ys"_s + name)},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        const QString shown = HSFileCellView::elidedPath(path, metrics, test.width);
        EXPECT_TRUE(shown.endsWith(name)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), test.width);
    }
    // A width equal to the path's advance is enough: the path comes back unchanged.
    EXPECT_EQ(HSFileCellView::elidedPath(path, metrics, metrics.horizontalAdvance(path)), path);
    // 20 pixels narrower than "/" plus the name: every folder and the slash are dropped, and the
    // name keeps its start "birth", so it is cut inside.
    const QString narrow = HSFileCellView::elidedPath(path, metrics, metrics.horizontalAdvance(name) - 20);
    EXPECT_FALSE(narrow.contains(u'/')) << narrow.toStdString();
    EXPECT_TRUE(narrow.startsWith(u"birth"_s)) << narrow.toStdString();
}

// A failure's reason takes two lines before it is cut.
TEST(HSFileCellViewTest, AReasonWrapsToTwoLinesBeforeItIsCut)
{
    const QFontMetrics metrics(QFont(u"DejaVu Sans"_s, 10));
    const QString reason = u"Could not remove this file because of a permissions issue. Delete using the file "
                           u"manager by right clicking and selecting 'Show in File Manager'."_s;
    // A third of the full advance forces at least three lines, so a limit of 2 must cut the second
    // line and end it with an ellipsis.
    const int width = metrics.horizontalAdvance(reason) / 3;
    const QStringList lines = HSFileCellView::wrappedLines(reason, metrics, width, 2);
    ASSERT_EQ(lines.size(), 2);
    // The first line must be a prefix followed by a space, so it breaks between words.
    EXPECT_TRUE(reason.startsWith(lines[0] + u' ')) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), width);
    EXPECT_EQ(HSFileCellView::wrappedLines(u"Short."_s, metrics, width, 2), QStringList{u"Short."_s});
    // A limit of 1 returns a single line.
    EXPECT_EQ(HSFileCellView::wrappedLines(reason, metrics, width, 1).size(), 1);
}

// A group's name takes the room its row has: past where a badge would be when none shows, and
// up to the capsule, no further, when one does.
TEST(HSTableCellViewTest, ANameTakesTheRoomBesideItsBadge)
{
    QStandardItemModel model;
    model.appendRow(groupRow(u"Source backup of the old laptop.zip"_s, 3, 0, 1000));
    // Same long name twice: row 0 has no ticks and so no badge, row 1 shows "2 of 3".
    model.appendRow(groupRow(u"Source backup of the old laptop.zip"_s, 3, 2, 1000));
    VXTableView table;
    HSTableCellView delegate;
    table.setItemDelegate(&delegate);
    table.setModel(&model);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.horizontalHeader()->setStretchLastSection(true);
    table.verticalHeader()->setDefaultSectionSize(HSTableCellView::rowHeight);
    table.resize(300, 3 * HSTableCellView::rowHeight);
    showFocused(table);
    // Only the viewport is grabbed, so cell rectangles need no shift.
    const QImage shown = table.viewport()->grab().toImage();
    const int h = HSTableCellView::rowHeight;
    const QRect plain(0, 0, table.viewport()->width(), h);
    const QRect ticked = plain.translated(0, h);

    const QRect badgeRoom = HSTableCellView::badgeFrame(plain);
    // On the unbadged row, name ink (lightness below 100) appears in the left half of the badge's
    // room, from 5 pixels below the row's top for 18 lines.
    EXPECT_LT(darkestLightness(shown, QRect(badgeRoom.x(), plain.y() + 5, badgeRoom.width() / 2, 18)), 100);
    const QRectF capsule = NUVBadgeTextFieldCell::badgeBackgroundRectWithResultingBounds(
        NUVBadgeTextFieldCell::resultingBoundsWithCellFrame(HSTableCellView::badgeFrame(ticked)), u"2 of 3"_s);
    // A 5-pixel strip ending just left of the capsule stays light (above 200): the name stops
    // short of the badge.
    EXPECT_GT(darkestLightness(shown, QRect(int(capsule.left()) - 6, ticked.y() + 5, 5, 18)), 200);
}

// A failed row's name is struck through: one line of ink runs along most of the name, where the
// letters of a plain name leave gaps on every line.
TEST(HSFileCellViewTest, AFailedRowsNameIsStruckThrough)
{
    QStandardItemModel model;
    const QString name = u"IMG_2041 holiday.jpg"_s;
    model.appendRow(fileRow(name, false, false));
    model.appendRow(fileRow(name, false, true));
    QTableView table;
    HSFileCellView fileDelegate(HSFileCellView::Texts);
    showFileTexts(table, model, fileDelegate);
    // No focus mark crosses the names.
    table.setFocusPolicy(Qt::NoFocus);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const QImage image = table.grab().toImage();
    // The longest run is measured against the name's own width: under a third for the plain row,
    // over two thirds for the failed one.
    const int textWidth = QFontMetrics(vx_resultRowFont(12, true)).horizontalAdvance(name);

    // The longest run of pixels unlike the row's background on any line of the name's area.
    const auto longestInkRun = [&](int row) {
        const QRect cell = table.visualRect(model.index(row, 1)).translated(table.viewport()->pos());
        const QRect area = fileDelegate.nameRect(cell);
        // The background is sampled just inside the area's top-right corner.
        const QColor background = image.pixelColor(area.right() - 1, area.top() + 1);
        int longest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int run = 0;
            for (int x = area.left(); x <= area.right(); ++x) {
                // A pixel near the background ends the current run, so only unbroken ink on one
                // line counts.
                run = near(image.pixelColor(x, y), background) ? 0 : run + 1;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    EXPECT_LT(longestInkRun(0), textWidth / 3) << "a plain name is struck through";
    EXPECT_GT(longestInkRun(1), textWidth * 2 / 3) << "a failed row's name is not struck through";
}

// Mend: a row with the keyboard's focus looked like any other, so Control-Space ticked a row the
// user could not see. The focused view's current row, when not selected (a selected one wears
// the focused view's dark selection), marks the focus, at both scales.
TEST(ResultRowFocusTest, EachRowMarksTheKeyboardFocus)
{
    QStandardItemModel model;
    model.appendRow(groupRow(u"IMG_2041.jpg"_s, 3, 1, 4'500'000));
    model.appendRow(fileRow(u"IMG_2041.jpg"_s, true, false));
    QTableView table;
    table.setModel(&model);
    HSTableCellView groupDelegate;
    HSFileCellView fileDelegate(HSFileCellView::CheckBox | HSFileCellView::Texts);
    // Label, delegate and row for each case; both paint column 0, which for the file row is the
    // tick item.
    const std::tuple<const char *, QStyledItemDelegate *, int> rows[] = {{"group row", &groupDelegate, 0},
                                                                        {"file row", &fileDelegate, 1}};
    for (const auto &[what, delegate, row] : rows) {
        for (const qreal scale : {1.0, 2.0}) {
            SCOPED_TRACE(what);
            SCOPED_TRACE(scale);
            // delegate and row are copied in through init-captures, because a lambda could not
            // capture structured bindings before C++20.
            const auto painted = [&, delegate = delegate, row = row](bool focused) {
                QStyleOptionViewItem option;
                option.initFrom(&table);
                option.rect = QRect(0, 0, 400, HSFileCellView::rowHeight);
                option.widget = &table;
                option.state = QStyle::State_Enabled | QStyle::State_Active;
                // The two paints differ only in State_HasFocus; State_Selected is never set, so
                // this is the unselected focused row.
                option.state.setFlag(QStyle::State_HasFocus, focused);
                // The image is sized in device pixels and tagged with the ratio, so the delegate
                // paints in logical coordinates at either scale.
                QImage image(option.rect.size() * scale, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(scale);
                image.fill(Qt::white);
                QPainter painter(&image);
                delegate->paint(&painter, option, model.index(row, 0));
                return image;
            };
            // QImage comparison is pixel by pixel: any visible mark from the focus state makes the
            // images differ.
            EXPECT_NE(painted(true), painted(false));
        }
    }
}
