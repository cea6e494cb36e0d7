/*
 * Tests what RQDropView takes from a drag, a drop, its file chooser or a drop button, and how it
 * shows the keyboard focus. DropFixture lays out folders, a file, a link, folders named like
 * packages and photo libraries in a temporary folder. It adds an iPhoto recent-databases list and
 * a Photos library whose registry has the application or not. RecordingDelegate logs the enter,
 * dropped and exit callbacks in order. The table-driven test sends a drag enter and then a drop
 * for each case, and checks acceptance, the copy action, the delegate's log and the folders the
 * view holds.
 */
#include "controls/RQDropView.h"
#include "controls/RQDropViewDelegate.h"
#include "controls/RQFileDropView.h"
#include "controls/VXDropButton.h"
#include "photolibraries/InstalledApplication.h"
#include "photolibraries/RQPhotosLibrary.h"
#include "photolibraries/RQiPhotoLibrary.h"
#include "windows/RQTouchBarController.h"

#include "support/EventLoop.h"
#include "support/TemporaryFolder.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Keeps each callback's name in the order the view sends them.
class RecordingDelegate final : public RQDropViewDelegate
{
public:
    void dropViewFileWasDropped(RQDropView &) override { messages.append(u"dropped"_s); }
    void dropViewDidEnter(RQDropView &) override { messages.append(u"enter"_s); }
    void dropViewDidExit(RQDropView &) override { messages.append(u"exit"_s); }

    QStringList messages;
};

// Folders, a file, a link, packages and photo libraries in a temporary folder, with an iPhoto
// whose recent list names two libraries and a Photos that is installed or not.
class DropFixture
{
public:
    DropFixture()
    {
        m_folder.makeFolder(u"Pictures"_s);
        m_folder.makeFolder(u"Music"_s);
        m_folder.writeFile(u"notes.txt"_s, "notes");
        m_folder.makeSymlink(u"Link"_s, m_folder.filePath(u"Pictures"_s));
        m_folder.makeFolder(u"Tool.app/Contents"_s);
        m_folder.makeFolder(u"Slides.key/Data"_s);
        m_folder.makeFolder(u"Family.photoslibrary"_s);
        m_folder.makeFolder(u"Second.photoslibrary"_s);
        // A property list naming two iPhoto libraries by file URLs to their AlbumData.xml, given
        // to the iPhoto library as its recent databases.
        QByteArray recent = R"(<plist version="1.0"><dict><key>iPhotoRecentDatabases</key><array>)";
        for (const QString &name : {u"One.photolibrary"_s, u"Two.photolibrary"_s})
            recent += "<string>" + QUrl::fromLocalFile(m_folder.makeFolder(name) + u"/AlbumData.xml"_s).toEncoded() + "</string>";
        m_iPhoto = std::make_unique<RQiPhotoLibrary>(ApplicationRegistry(), m_folder.writeFile(u"iApps.plist"_s, recent + "</array></dict></plist>"));
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    // A view whose libraries are ours; with Photos installed when asked.
    std::unique_ptr<RQDropView> makeView(bool withPhotos)
    {
        auto view = std::make_unique<RQDropView>();
        // Every view gets the same iPhoto library; Photos counts as installed only through
        // m_photos, whose registry lists the application.
        view->setLibraries(*m_iPhoto, withPhotos ? m_photos : m_noPhotos);
        view->setDelegate(&delegate);
        view->resize(200, 120);
        return view;
    }

    // Absolute paths of the named fixture items, as a set to compare with filePaths().
    QSet<QString> paths(const QStringList &names) const
    {
        QSet<QString> set;
        for (const QString &name : names)
            set.insert(path(name));
        return set;
    }

    RecordingDelegate delegate;

private:
    TemporaryFolder m_folder;
    std::unique_ptr<RQiPhotoLibrary> m_iPhoto;
    // Two Photos libraries: one whose registry has the Photos application, and one with an empty
    // registry.
    const RQPhotosLibrary m_photos{registryWithApplication(u"com.apple.Photos"_s, u"5.0"_s)};
    const RQPhotosLibrary m_noPhotos{ApplicationRegistry()};
};

std::unique_ptr<QMimeData> urlDrag(const QList<QUrl> &urls)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

} // namespace

TEST(RQDropViewTest, TakesADragOnlyWhenEveryItemIsAnAcceptableLocalFolder)
{
    // held is set on the view before the drag; accepting is the view's drop switch; accepted is
    // the expected answer to the enter; heldAfterDrop is everything held after the drop, added to
    // what was held before.
    const struct {
        const char *name;
        QStringList held;
        QStringList dragged; // names in the fixture, or whole URLs
        bool withPhotos;
        bool accepting;
        bool accepted;
        QStringList heldAfterDrop;
    } cases[] = {
        {"folder", {}, {u"Pictures"_s}, false, true, true, {u"Pictures"_s}},
        {"file", {}, {u"notes.txt"_s}, false, true, false, {}},
        {"folder with a file", {}, {u"Pictures"_s, u"notes.txt"_s}, false, true, false, {}},
        {"link to a folder", {}, {u"Link"_s}, false, true, true, {u"Link"_s}},
        // Named like another platform's packages, they are folders to their users here.
        {"a folder named like an application", {}, {u"Tool.app"_s}, false, true, true, {u"Tool.app"_s}},
        {"a folder named like a presentation", {u"Music"_s}, {u"Slides.key"_s}, false, true, true,
         {u"Music"_s, u"Slides.key"_s}},
        {"Photos library without Photos", {}, {u"Family.photoslibrary"_s}, false, true, true,
         {u"Family.photoslibrary"_s}},
        {"Photos library", {u"Music"_s}, {u"Family.photoslibrary"_s}, true, true, true,
         {u"Music"_s, u"Family.photoslibrary"_s}},
        {"second Photos library", {u"Family.photoslibrary"_s}, {u"Second.photoslibrary"_s}, true, true, false, {}},
        {"two Photos libraries at once", {}, {u"Family.photoslibrary"_s, u"Second.photoslibrary"_s}, true, true, false, {}},
        {"two iPhoto libraries", {}, {u"One.photolibrary"_s, u"Two.photolibrary"_s}, false, true, true,
         {u"One.photolibrary"_s, u"Two.photolibrary"_s}},
        {"web address", {}, {u"http://example.org/Pictures"_s}, false, true, false, {}},
        {"local folder with a web address", {}, {u"Pictures"_s, u"http://example.org/"_s}, false, true, false, {}},
        {"not accepting", {}, {u"Pictures"_s}, false, false, false, {}},
        {"a held folder with a trailing slash", {u"Pictures"_s}, {u"Pictures/"_s}, false, true, true, {u"Pictures"_s}},
    };
    // Across the cases, a single file or web address, or a view not accepting drops, turns down
    // the whole drag. Links to folders and folders named like packages count as folders. With
    // Photos installed, only one Photos library may be held or dropped at a time, while two iPhoto
    // libraries go together. A held folder dragged again with a trailing slash stays a single
    // entry.
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh fixture and view for each case, so no log or held path carries over.
        DropFixture fixture;
        auto view = fixture.makeView(testCase.withPhotos);
        view->setAcceptingDrops(testCase.accepting);
        if (!testCase.held.isEmpty())
            view->setFilePaths(fixture.paths(testCase.held));
        QList<QUrl> urls;
        for (const QString &item : testCase.dragged)
            urls.append(item.startsWith("http"_L1) ? QUrl(item) : QUrl::fromLocalFile(fixture.path(item)));
        const auto mime = urlDrag(urls);

        // The drag offers copy, move and link; an accepted drag must settle on copy.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, mime.get(),
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), testCase.accepted);
        // A refused drag must not reach the delegate at all, not even as an enter.
        if (!testCase.accepted) {
            EXPECT_EQ(fixture.delegate.messages, QStringList());
            continue;
        }
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        EXPECT_EQ(fixture.delegate.messages, QStringList{u"enter"_s});

        QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        // A drop reports dropped and then exit, closing the enter reported earlier.
        EXPECT_EQ(fixture.delegate.messages, (QStringList{u"enter"_s, u"dropped"_s, u"exit"_s}));
        EXPECT_EQ(view->filePaths(), fixture.paths(testCase.heldAfterDrop));
    }
}

TEST(RQDropViewTest, TextDragsAreIgnoredAndALeavingDragIsReported)
{
    DropFixture fixture;
    auto view = fixture.makeView(false);
    QMimeData text;
    text.setText(fixture.path(u"Pictures"_s));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &enter);
    // Text holding a folder's path is no file drag, so the enter and the drop are both refused and
    // nothing is held.
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(fixture.delegate.messages, QStringList());
    EXPECT_FALSE(view->filePaths().has_value());

    const auto folder = urlDrag({QUrl::fromLocalFile(fixture.path(u"Pictures"_s))});
    QDragEnterEvent folderEnter(QPoint(5, 5), Qt::CopyAction, folder.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &folderEnter);
    // A drag that enters and leaves without a drop reports enter then exit, and the view holds
    // nothing.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_EQ(fixture.delegate.messages, (QStringList{u"enter"_s, u"exit"_s}));
    EXPECT_FALSE(view->filePaths().has_value());
}

TEST(RQDropViewTest, ClearThenDropHoldsOnlyTheNewFolders)
{
    DropFixture fixture;
    auto view = fixture.makeView(false);
    view->addFilePaths({fixture.path(u"Pictures"_s)});
    // clear leaves no value at all, not an empty set.
    view->clear();
    EXPECT_FALSE(view->filePaths().has_value());
    const auto mime = urlDrag({QUrl::fromLocalFile(fixture.path(u"Music"_s))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &drop);
    // The drop after clear holds Music alone, with nothing left from before.
    EXPECT_EQ(view->filePaths(), fixture.paths({u"Music"_s}));
}

TEST(RQDropViewTest, ChooserTakesTheFirstPhotosLibraryAndCancelSendsNothing)
{
    DropFixture fixture;
    auto view = fixture.makeView(true);
    RQTouchBarController &touchBar = RQTouchBarController::sharedController();

    // Hidden first, so that its return can be seen after the chooser ends.
    touchBar.setHidden(true);
    // An empty answer is a cancel: no delegate call and nothing held.
    view->chooserDidEnd({});
    EXPECT_EQ(fixture.delegate.messages, QStringList());
    EXPECT_FALSE(view->filePaths().has_value());
    EXPECT_TRUE(touchBar.hidden()) << "the bar comes back a moment after the chooser closes";
    EXPECT_TRUE(processEventsUntil([&touchBar] { return !touchBar.hidden(); }));

    touchBar.setHidden(true);
    // Of the chosen items, the first Photos library is kept and the second left out. The trailing
    // slash comes off Pictures, the file is dropped, and Tool.app stays as a folder; one dropped
    // call reports them all.
    view->chooserDidEnd({fixture.path(u"Second.photoslibrary"_s), fixture.path(u"Pictures/"_s),
                         fixture.path(u"Family.photoslibrary"_s), fixture.path(u"notes.txt"_s),
                         fixture.path(u"Tool.app"_s)});
    EXPECT_EQ(fixture.delegate.messages, QStringList{u"dropped"_s});
    EXPECT_EQ(view->filePaths(), fixture.paths({u"Second.photoslibrary"_s, u"Pictures"_s, u"Tool.app"_s}));
    EXPECT_TRUE(processEventsUntil([&touchBar] { return !touchBar.hidden(); }));
}

TEST(RQDropViewTest, SpaceOpensTheChooserWithTheBarHiddenUntilItCloses)
{
    DropFixture fixture;
    QWidget window;
    window.resize(300, 200);
    auto view = fixture.makeView(false);
    view->setParent(&window);
    window.show();
    // Strong focus and an accessible name let keyboard users reach the view.
    EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(view->accessibleName().isEmpty());

    // Space opens a file chooser as a child of the window.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
    QApplication::sendEvent(view.get(), &space);
    auto *chooser = window.findChild<QFileDialog *>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(RQTouchBarController::sharedController().hidden());
    // Cancelling brings the bar back after a moment and sends the delegate nothing.
    chooser->reject();
    EXPECT_TRUE(processEventsUntil([] { return !RQTouchBarController::sharedController().hidden(); }));
    EXPECT_EQ(fixture.delegate.messages, QStringList());
}

TEST(RQDropViewTest, DropButtonHandsDragsToItsDropView)
{
    DropFixture fixture;
    auto view = fixture.makeView(false);
    VXDropButton button;
    const auto folder = urlDrag({QUrl::fromLocalFile(fixture.path(u"Pictures"_s))});
    const auto file = urlDrag({QUrl::fromLocalFile(fixture.path(u"notes.txt"_s))});

    // Without a delegate the button refuses even a folder.
    QDragEnterEvent withoutDelegate(QPoint(1, 1), Qt::CopyAction, folder.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &withoutDelegate);
    EXPECT_FALSE(withoutDelegate.isAccepted());

    button.setDelegate(view.get());
    // With the view as its delegate, the button refuses what the view refuses, here a file, and
    // keeps the arrow cursor.
    QDragEnterEvent refused(QPoint(1, 1), Qt::CopyAction, file.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);

    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, folder.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // An accepted drag shows the copy cursor until the drop puts the arrow back.
    EXPECT_EQ(button.cursor().shape(), Qt::DragCopyCursor);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, folder.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &drop);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    // The view's delegate logs the whole drag as if it had reached the view itself, and the view
    // holds the folder.
    EXPECT_EQ(fixture.delegate.messages, (QStringList{u"enter"_s, u"dropped"_s, u"exit"_s}));
    EXPECT_EQ(view->filePaths(), fixture.paths({u"Pictures"_s}));
}

// Mend: the drop area showed no sign of the keyboard's focus. The dashed area inside the view
// draws a ring while the view has the focus, at both scales, and takes no focus while the view
// refuses folders, so that no key opens the chooser then.
TEST(RQDropViewFocusTest, TheDropAreaShowsTheFocusOnlyWhileItTakesFolders)
{
    QWidget window;
    auto *view = new RQDropView(&window);
    // A second focusable widget, to move the focus away from the view.
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto *area = new RQFileDropView(view);
    view->setGeometry(0, 0, 200, 160);
    area->setGeometry(20, 20, 160, 120);
    other->setGeometry(0, 170, 20, 20);
    window.resize(220, 200);
    window.show();
    window.activateWindow();
    // Focus is reported only inside the active window, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Renders the drop area alone over white at the given device pixel ratio, so the two renders
    // differ only by the focus.
    const auto areaAt = [area](qreal scale) {
        QImage image(area->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        area->render(&image);
        return image;
    };
    for (const qreal scale : {1.0, 2.0}) {
        other->setFocus();
        const QImage unfocused = areaAt(scale);
        view->setFocus();
        ASSERT_TRUE(view->hasFocus());
        // The render with the focus on the view must differ from the one with the focus on the
        // other widget.
        EXPECT_NE(areaAt(scale), unfocused) << "no focus mark at " << scale << "x";
    }
    view->setAcceptingDrops(false);
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
    view->setAcceptingDrops(true);
    EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
}
