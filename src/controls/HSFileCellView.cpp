/*
 * Paints each file row of a results view from the model's FileRowRoles and turns clicks on its
 * tick box and reveal button into model edits and notifications. The rect methods build on one
 * another: the name sits between the box and the size column, the subtitle lies under the name,
 * and the path lies under the subtitle and stops short of the button. paint draws with those rects
 * and editorEvent hit-tests with them, so the two stay in step. paint and sizeHint both measure
 * the subtitle through subtitleLines, so a row is always as tall as the lines drawn in it.
 */
#include "controls/HSFileCellView.h"

#include "controls/ResultRoles.h"
#include "controls/ResultRowStyle.h"
#include "controls/ResultsNotifications.h"
#include "controls/ResultsTableColors.h"
#include "foundation/RQMemoryFormatter.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/PlainText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// Pixel measures of the layout, shared by every rect method below.
constexpr int margin = 8;
constexpr int boxSize = 16;
constexpr int buttonSize = 16;
constexpr int sizeWidth = 90;
constexpr int subtitleLineHeight = 16;
// Lines a failure's message may take before the row grows: the subtitle's and the path's.
constexpr int issueLinesInARow = 2;

// True only when the row is selected in an active window and its view, if there is one, has focus.
// The row is then filled with the palette's highlight and its text drawn white; any other selected
// row gets the secondary selection colour.
bool isDark(const QStyleOptionViewItem &option)
{
    return option.state.testFlag(QStyle::State_Selected) && option.state.testFlag(QStyle::State_Active)
        && (!option.widget || option.widget->hasFocus());
}

} // namespace

HSFileCellView::HSFileCellView(Parts parts, QObject *parent)
    : QStyledItemDelegate(parent), m_parts(parts)
{
}

// An empty rect when the part is off, so contains() in editorEvent is always false for it. Beside
// the texts the box sits at the left margin; alone it is centred, e.g. x 0, width 32 gives x (32 -
// 16) / 2 = 8.
QRect HSFileCellView::checkBoxRect(const QRect &row) const
{
    if (!m_parts.testFlag(CheckBox))
        return {};
    const int x = m_parts.testFlag(Texts) ? row.x() + margin : row.x() + (row.width() - boxSize) / 2;
    return {x, row.y() + (row.height() - boxSize) / 2, boxSize, boxSize};
}

QRect HSFileCellView::revealButtonRect(const QRect &row) const
{
    if (!m_parts.testFlag(RevealButton))
        return {};
    // right() + 1 is the row's outer edge, so the button sits 8 px in from the right and the
    // bottom. With x 0 and width 300, right() is 299 and the button's x is 300 - 8 - 16 = 276.
    return {row.right() + 1 - margin - buttonSize, row.bottom() + 1 - 8 - buttonSize, buttonSize, buttonSize};
}

QRect HSFileCellView::sizeRect(const QRect &row) const
{
    // A fixed 90 px column at the right, on the name's line (top 4, height 18).
    return {row.right() + 1 - margin - sizeWidth, row.y() + 4, sizeWidth, 18};
}

QRect HSFileCellView::nameRect(const QRect &row) const
{
    // The name starts one margin after the box, or at the margin without a box, and ends one
    // margin before the size column.
    const int left = m_parts.testFlag(CheckBox) ? checkBoxRect(row).right() + 1 + margin : row.x() + margin;
    return {left, row.y() + 4, sizeRect(row).x() - margin - left, 18};
}

QRect HSFileCellView::subtitleRect(const QRect &row) const
{
    const QRect name = nameRect(row);
    // QRect::bottom() is y + height - 1, so +1 starts the next line flush. For a row at y 0 the
    // name takes 4..21, the subtitle 22..37 and the path 38..53, inside the 58 px row.
    return {name.x(), name.bottom() + 1, name.width(), subtitleLineHeight};
}

QRect HSFileCellView::pathRect(const QRect &row) const
{
    const QRect subtitle = subtitleRect(row);
    const int right = m_parts.testFlag(RevealButton) ? revealButtonRect(row).x() - margin : row.right() - margin;
    return {subtitle.x(), subtitle.bottom() + 1, right - subtitle.x(), subtitleLineHeight};
}

void HSFileCellView::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    // save/restore keep the font and pen changes of the parts from leaking to the view's next
    // item.
    painter->save();
    if (option.state.testFlag(QStyle::State_Selected)) {
        painter->fillRect(option.rect, isDark(option) ? option.palette.color(QPalette::Active, QPalette::Highlight)
                                                      : vxTableViewColor_secondarySelection());
    }
    if (m_parts.testFlag(CheckBox))
        paintCheckBox(*painter, option, index);
    if (m_parts.testFlag(Texts))
        paintTexts(*painter, option, index);
    if (m_parts.testFlag(RevealButton))
        paintRevealButton(*painter, revealButtonRect(option.rect), isDark(option));
    // Drawn last so the focus frame lies over the parts.
    vx_paintResultRowFocus(*painter, option, isDark(option));
    painter->restore();
}

void HSFileCellView::paintCheckBox(QPainter &painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const bool hasIssue = index.data(FileRowRoles::HasIssueRole).toBool();
    const bool covered = isCovered(index);
    QStyleOptionButton box;
    box.rect = checkBoxRect(option.rect);
    // The box of a file that cannot be removed, or that goes with its ticked folder, is drawn
    // in the disabled colours; the covered one half ticked, as the folder decides for it.
    box.palette = option.palette;
    if (hasIssue || covered)
        box.palette.setCurrentColorGroup(QPalette::Disabled);
    box.state = QStyle::State_Active;
    // Leaving out State_Enabled greys the box; State_NoChange draws the covered box half ticked,
    // whatever the row's own IsSelectedRole says.
    box.state |= hasIssue || covered ? QStyle::State_None : QStyle::State_Enabled;
    if (covered)
        box.state |= QStyle::State_NoChange;
    else
        box.state |= index.data(FileRowRoles::IsSelectedRole).toBool() ? QStyle::State_On : QStyle::State_Off;
    // The view's own style when there is a widget, so the box matches the view's other controls.
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_CheckBox, &box, &painter, option.widget);
}

void HSFileCellView::paintTexts(QPainter &painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // Built once and shared by every call.
    static const RQMemoryFormatter formatter;
    const bool hasIssue = index.data(FileRowRoles::HasIssueRole).toBool();
    // The issue's grey wins over the selected row's white.
    QColor name = isDark(option) ? QColor(Qt::white) : vx_resultRowNameColor();
    QColor other = isDark(option) ? QColor(Qt::white) : vx_resultRowSubtitleColor();
    if (hasIssue)
        name = other = vx_resultRowIssueColor(isDark(option));

    QFont nameFont = vx_resultRowFont(12, true);
    nameFont.setStrikeOut(hasIssue);
    painter.setFont(nameFont);
    painter.setPen(name);
    const QRect nameArea = nameRect(option.rect);
    painter.drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter,
                     elidedPath(index.data(FileRowRoles::FileNameRole).toString(), painter.fontMetrics(),
                                nameArea.width(), index.data(FileRowRoles::SharedFolderRole).toString()));

    painter.setFont(vx_resultRowFont(10, false));
    painter.setPen(other);
    const QRect subtitleArea = subtitleRect(option.rect);
    const QStringList subtitle = subtitleLines(option.rect, index);
    // Each subtitle line is drawn one subtitle line height lower than the one before it.
    for (qsizetype line = 0; line < subtitle.size(); ++line)
        painter.drawText(subtitleArea.translated(0, int(line) * subtitleArea.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         subtitle[line]);
    // The path moves down by the subtitle's lines past two, so a long message pushes it down the
    // taller row.
    const QRect pathArea = pathRect(option.rect).translated(0, extraLines(subtitle) * subtitleLineHeight);
    painter.drawText(pathArea, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(index.data(FileRowRoles::FolderPathRole).toString(),
                                                      Qt::ElideMiddle, pathArea.width()));
    painter.drawText(sizeRect(option.rect), Qt::AlignRight | Qt::AlignVCenter,
                     formatter.stringFromBytes(index.data(FileRowRoles::FileSizeRole).toDouble()));
}

QString HSFileCellView::elidedPath(const QString &path, const QFontMetrics &metrics, int width,
                                   const QString &sharedFolder)
{
    // Text that fits is returned untouched, so short paths never get an ellipsis.
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const QChar ellipsis(0x2026);
    // The shared folders get what is left after the whole own part, elided from their start. When
    // not even the ellipsis fits there, the own part is squeezed by elidedKeepingFolders behind a
    // single ellipsis.
    if (!sharedFolder.isEmpty() && path.startsWith(sharedFolder) && path.size() > sharedFolder.size()) {
        const QString own = path.mid(sharedFolder.size());
        const int left = width - metrics.horizontalAdvance(own);
        if (left >= metrics.horizontalAdvance(ellipsis))
            return metrics.elidedText(sharedFolder, Qt::ElideLeft, left) + own;
        return ellipsis + elidedKeepingFolders(own, metrics, width - metrics.horizontalAdvance(ellipsis));
    }
    // Searching from size - 2 skips a trailing "/", so a folder's path yields its own last
    // component. For "/a/b/long.txt" slash is 4, name is "/long.txt", and "/a/b" is elided into
    // what is left.
    const qsizetype slash = path.lastIndexOf(u'/', path.size() - 2);
    const QString name = slash < 0 ? path : path.mid(slash);
    const int folderWidth = width - metrics.horizontalAdvance(name);
    // With no folder part (slash < 0, or 0 for a top-level entry) or no room for an ellipsis, only
    // the last component is shown, elided in its middle.
    if (slash <= 0 || folderWidth < metrics.horizontalAdvance(ellipsis))
        return metrics.elidedText(path.mid(slash < 0 ? 0 : slash + 1), Qt::ElideMiddle, width);
    return metrics.elidedText(path.left(slash), Qt::ElideMiddle, folderWidth) + name;
}

QString HSFileCellView::elidedKeepingFolders(const QString &path, const QFontMetrics &metrics, int width)
{
    // Two copies of one long name differ only in their folders: those keep up to half the
    // width, and the name is elided inside to fit the rest.
    const qsizetype slash = path.lastIndexOf(u'/', path.size() - 2);
    // A bare name has no folders to keep.
    if (slash < 0)
        return metrics.elidedText(path, Qt::ElideMiddle, width);
    // The folders, with their trailing slash, get at most half the width; the name gets what the
    // folders really take up. At width 200 the folders get up to 100 and the name gets 200 minus
    // their drawn width.
    const QString folders = metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, width / 2);
    return folders + metrics.elidedText(path.mid(slash + 1), Qt::ElideMiddle, width - metrics.horizontalAdvance(folders));
}

QStringList HSFileCellView::subtitleLines(const QRect &row, const QModelIndex &index) const
{
    // A failure's message is read whole: its row grows to hold it.
    const int lines = index.data(FileRowRoles::HasIssueRole).toBool() ? std::numeric_limits<int>::max() : 1;
    return wrappedLines(index.data(FileRowRoles::CreationDateTextRole).toString(),
                        QFontMetrics(vx_resultRowFont(10, false)), subtitleRect(row).width(), lines);
}

int HSFileCellView::extraLines(const QStringList &subtitle)
{
    // Three lines give one extra, so sizeHint makes the row 58 + 16 = 74 px.
    return std::max(0, int(subtitle.size()) - issueLinesInARow);
}

QStringList HSFileCellView::wrappedLines(const QString &text, const QFontMetrics &metrics, int width, int maxLines)
{
    QStringList lines;
    QString rest = text.trimmed();
    // The loop stops one line short of maxLines, so the last line always goes through elision
    // below.
    while (!rest.isEmpty() && lines.size() < maxLines - 1) {
        if (metrics.horizontalAdvance(rest) <= width)
            break;
        // The longest run of whole words that fits, or else as much of a word wider than the line.
        qsizetype end = -1;
        // Only spaces past the start count, and end keeps the last one whose words still fit.
        for (qsizetype space = rest.indexOf(u' '); space > 0; space = rest.indexOf(u' ', space + 1)) {
            if (metrics.horizontalAdvance(rest.left(space)) > width)
                break;
            end = space;
        }
        if (end < 0) {
            end = rest.size() - 1;
            // Cut a word wider than the line to the longest prefix that fits, but keep at least
            // one character so each pass shrinks rest.
            while (end > 1 && metrics.horizontalAdvance(rest.left(end)) > width)
                --end;
        }
        lines.append(rest.left(end));
        // trimmed() drops the space at the break, so the next line does not start with it.
        rest = rest.mid(end).trimmed();
    }
    // Empty text still yields one empty line, so a row always has a subtitle line to draw.
    if (!rest.isEmpty() || lines.isEmpty())
        lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
    return lines;
}

void HSFileCellView::paintRevealButton(QPainter &painter, const QRect &button, bool dark)
{
    // A round button with an arrow pointing at the file's place.
    const QColor ink = dark ? QColor(Qt::white) : QColor(0x8a, 0x93, 0x9e);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // Inset by half a pixel so the antialiased rim stays inside the button's rect.
    painter.drawEllipse(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5));
    const QPointF centre = QRectF(button).center();
    QPainterPath arrow;
    arrow.moveTo(centre + QPointF(-3.5, -3.5));
    arrow.lineTo(centre + QPointF(3, 0));
    arrow.lineTo(centre + QPointF(-3.5, 3.5));
    // The colours swap in a dark row: a white circle with a coloured arrow instead of a coloured
    // circle with a white one.
    painter.setPen(QPen(dark ? QColor(0x3b, 0x87, 0xcf) : QColor(Qt::white), 1.8, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    painter.restore();
}

QSize HSFileCellView::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A box-only cell is the box plus its two margins wide, 32 px.
    if (!m_parts.testFlag(Texts))
        return {boxSize + 2 * margin, rowHeight};
    return {option.rect.width(), rowHeight + extraLines(subtitleLines(option.rect, index)) * subtitleLineHeight};
}

bool HSFileCellView::isCovered(const QModelIndex &index)
{
    // Any non-empty covering folder counts, whatever its text.
    return !index.data(FileRowRoles::CoveringFolderRole).toString().isEmpty();
}

QModelIndex HSFileCellView::checkableIndex(const QModelIndex &index)
{
    // The cell itself when it is checkable, else column 0 of its row; an invalid index means the
    // click changes nothing.
    if (index.flags().testFlag(Qt::ItemIsUserCheckable))
        return index;
    const QModelIndex first = index.siblingAtColumn(0);
    return first.flags().testFlag(Qt::ItemIsUserCheckable) ? first : QModelIndex();
}

bool HSFileCellView::editorEvent(QEvent *event, QAbstractItemModel *model,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    // Only mouse events can hit the box or the button; everything else goes to the default
    // handling.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const bool inBox = checkBoxRect(option.rect).contains(at);
    const bool inButton = revealButtonRect(option.rect).contains(at);
    if (!inBox && !inButton)
        return false;
    // Presses on the box or the button neither select nor open the row.
    if (type != QEvent::MouseButtonRelease)
        return true;
    if (inBox) {
        const QModelIndex checkable = checkableIndex(index);
        if (checkable.isValid() && !index.data(FileRowRoles::HasIssueRole).toBool() && !isCovered(index)) {
            // The new state is worked out from IsSelectedRole, not from the current check state,
            // so the tick always flips what the box shows.
            const bool ticked = index.data(FileRowRoles::IsSelectedRole).toBool();
            model->setData(checkable, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
    } else {
        const QVariant file = index.data(FileRowRoles::FileRole);
        if (file.isValid())
            NotificationCenter::defaultCenter().post(RQShowInFinderNotification, nullptr,
                                                     {{RQShowInFinderFileKey, file}});
    }
    return true;
}

bool HSFileCellView::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index)
{
    // The plain tool tip is tried first; the base tip is shown only when that one is not.
    return rq_showPlainToolTip(event, view, index) || QStyledItemDelegate::helpEvent(event, view, option, index);
}
