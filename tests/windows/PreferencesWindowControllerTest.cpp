/*
 * Drives the preferences window end to end: each test opens a PreferencesWindowController over a
 * Preferences object backed by a UserDefaults settings file in a temporary folder. It then types,
 * clicks, drags or presses keys as a person would, and checks both the widgets and the stored
 * settings. The fixture's open rebuilds defaults, preferences and controller in that order, so a
 * test can seed stored values before the window reads them. A QAbstractItemModelTester watches the
 * ignored-folders model throughout. Screen captures feed darkPixels, which counts dark pixels
 * inside a widget's window rectangle to prove that text is actually drawn.
 */
#include "windows/PreferencesWindowController.h"

#include "ui_PreferencesWindowController.h"
#include "ui_RQAboutViewController.h"

#include "photolibraries/RQiPhotoLibrary.h"
#include "platform/ApplicationRegistry.h"
#include "platform/UserDefaults.h"
#include "services/Preferences.h"
#include "windows/IgnoredFoldersModel.h"
#include "windows/RQAboutViewController.h"

#include "ApplicationIdentity.h"
#include "support/AccessibleTree.h"
#include "support/EventLoop.h"
#include "support/ScreenCapture.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QListView>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A Preferences window over settings in a temporary folder, and folders to drop: two new
// ones, one already listed, an application bundle and an iPhoto library on a fake list.
class PreferencesWindowControllerTest : public ::testing::Test
{
public:
    // Builds the drop sources once per test. Tool.app and Family.photolibrary are plain folders,
    // and only their names and the plist tell them apart. The plist lists the photolibrary's file
    // URL under iPhotoRecentDatabases, which is why the drop test expects that folder to be
    // accepted as a known iPhoto library.
    void SetUp() override
    {
        for (const QString &name : {u"alpha"_s, u"beta"_s, u"listed"_s, u"Tool.app"_s, u"Family.photolibrary"_s})
            m_folder.makeFolder(u"drops/"_s + name);
        // A plain file, for the drop and chooser cases that must refuse anything that is not a
        // folder.
        m_folder.writeFile(u"drops/notes.txt"_s, "text"_ba);
        const QString list = m_folder.writeFile(
            u"iApps.plist"_s,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
            "<key>iPhotoRecentDatabases</key><array><string>"
                + QUrl::fromLocalFile(drop(u"Family.photolibrary"_s)).toString().toUtf8()
                + "</string></array></dict></plist>");
        // Kept across reopenings of the window, because open hands only the raw pointer to each
        // new controller. It is declared before m_controller, so it is destroyed after it.
        m_iPhoto = std::make_unique<RQiPhotoLibrary>(ApplicationRegistry(), list);
    }

    // Opens the window over the settings as they are stored now.
    void open(const std::function<void(Preferences &)> &stored = {})
    {
        // The old objects are torn down dependents first: the tester before the model's owner, the
        // controller before the Preferences it refers to, and the Preferences before the defaults
        // are replaced on the next line.
        m_tester.reset();
        m_controller.reset();
        m_preferences.reset();
        // A fresh UserDefaults reads settingsFile again, so values written by an earlier open in
        // the same test are seen as stored.
        m_defaults = std::make_unique<UserDefaults>(settingsFile());
        m_preferences = std::make_unique<Preferences>(*m_defaults, u":/plists/DefaultIgnoredExtensions.plist"_s,
                                                      u":/plists/IgnoreList.plist"_s);
        // Runs before the controller exists, so the window opens showing these values as already
        // stored rather than reacting to them as edits.
        if (stored)
            stored(*m_preferences);
        m_controller = std::make_unique<PreferencesWindowController>(*m_preferences);
        m_controller->setiPhotoLibrary(m_iPhoto.get());
        m_controller->showWindow();
        // Fatal reporting turns any inconsistency in the model's signals or indexes during later
        // edits into an immediate failure.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            &m_controller->ignoredFoldersModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Waits for the window to be exposed and makes it active, so that focus changes and
        // simulated keys reach its widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        QApplication::setActiveWindow(window());
    }

    QString settingsFile() const { return m_folder.filePath(u"settings.ini"_s); }
    QString drop(const QString &name) const { return m_folder.filePath(u"drops/"_s + name); }
    QWidget *window() const { return m_controller->window(); }
    const Ui::PreferencesWindowController &ui() const { return m_controller->ui(); }
    Preferences &preferences() const { return *m_preferences; }

    // Replaces the size field's text keystroke by keystroke, as a person types.
    void typeSize(const QString &text) const
    {
        // selectAll before keyClicks makes the typed text replace the field's contents instead of
        // appending to them. Each character is a separate edit, which is what lets the size test
        // check the stored value between keystrokes.
        QLineEdit *field = ui().fileSizeTextField;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    void chooseUnit(int index) const
    {
        // Steps the combo box with arrow keys, one index at a time, until it reaches the wanted
        // one. For example, going from index 1 to index 2 takes a single Key_Down.
        QComboBox *unit = ui().fileSizeDropdown;
        unit->setFocus();
        while (unit->currentIndex() != index)
            QTest::keyClick(unit, unit->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }

    // Drags the data over the folders table and drops it; answers whether it was taken.
    bool dragAndDrop(const QMimeData &data) const
    {
        // Drag events are sent to the viewport, because that is the widget an item view receives
        // them on; the centre point lies over the table's area.
        QWidget *viewport = ui().ignoredTableView->viewport();
        const QPoint inside = viewport->rect().center();
        QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        // Stops at the first stage the view refuses. A refused enter means no move or drop is ever
        // sent, and the answer is false.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        if (!move.isAccepted())
            return false;
        QDropEvent dropEvent(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropEvent);
        return dropEvent.isAccepted();
    }

    // Runs every running animation of the window to its end.
    void finishAnimations() const { ::finishAnimations(*window()); }
    // True while any animation owned by the window is in the Running state; stopped and paused
    // ones do not count.
    bool isAnimating() const
    {
        const auto animations = window()->findChildren<QAbstractAnimation *>();
        return std::any_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation *animation) {
            return animation->state() == QAbstractAnimation::Running;
        });
    }

    // Declared first, so it is constructed before every other member and destroyed after all of
    // them. Destruction runs tester, controller, preferences, defaults, iPhoto and then the
    // folder.
    ApplicationIdentity m_identity;
    TemporaryFolder m_folder;
    std::unique_ptr<RQiPhotoLibrary> m_iPhoto;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<PreferencesWindowController> m_controller;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// The area is given in the window's logical coordinates and is scaled by the image's own
// devicePixelRatio. This lets the same rectangle serve both the 1x and the 2x shot. For example,
// at ratio 2 a 10x5 area becomes 20x10, so 200 pixels are tested against the lightness threshold
// of 110.
int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    const QRect pixels(area.topLeft() * image.devicePixelRatio(), area.size() * image.devicePixelRatio());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += QColor(image.pixel(x, y)).lightness() < 110 ? 1 : 0;
    }
    return count;
}

// The widget's rectangle in the window's coordinates.
QRect areaOf(const QWidget &widget, const QWidget &window)
{
    // The widget's origin mapped into the window, paired with its own size.
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

} // namespace

// With no stored callback nothing is set, so the settings file must not exist afterwards: merely
// showing the defaults writes nothing.
TEST_F(PreferencesWindowControllerTest, FirstOpeningShowsTheDefaultsAndWritesNothing)
{
    open();
    EXPECT_TRUE(ui().useTrashCheckbox->isChecked());
    EXPECT_FALSE(ui().useHardLinksCheckbox->isChecked());
    EXPECT_EQ(ui().autoSelectButton->currentText(), u"Keep the newest file"_s);
    EXPECT_EQ(ui().fileSizeTextField->text(), u"20"_s);
    EXPECT_EQ(ui().fileSizeDropdown->currentText(), u"KB"_s);
    // The unit box offers seven units; the size tests reach indexes 1 to 3 of them.
    EXPECT_EQ(ui().fileSizeDropdown->count(), 7);
    EXPECT_EQ(ui().ignoredExtensionsField->text(), preferences().ignoreList().join(u", "_s));
    EXPECT_FALSE(preferences().ignoreList().isEmpty());
    EXPECT_EQ(m_controller->ignoredFoldersModel().paths(), preferences().ignoredPaths());
    EXPECT_EQ(m_controller->currentView(), ui().generalView);
    EXPECT_TRUE(ui().generalAction->isChecked());
    EXPECT_FALSE(QFileInfo::exists(settingsFile()));
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
    // A window of its own, not modal; showing it again brings back the same one.
    EXPECT_TRUE(window()->isWindow());
    EXPECT_EQ(window()->windowModality(), Qt::NonModal);
    // After a close, showWindow must reuse the same top-level widget rather than create a second
    // one; counting window() among the top-level widgets checks that.
    window()->close();
    m_controller->showWindow();
    EXPECT_EQ(QApplication::topLevelWidgets().count(window()), 1);
    EXPECT_TRUE(window()->isVisible());

    // Because darkPixels scales by each image's ratio, the same window rectangles are used on both
    // shots.
    const auto [single, twice] = ScreenCapture::save(*window(), u"preferences-general"_s);
    EXPECT_GT(darkPixels(single, areaOf(*ui().fileSizeTextField, *window())), 5);
    EXPECT_GT(darkPixels(twice, areaOf(*ui().useTrashCheckbox, *window())), 20);
    EXPECT_GT(darkPixels(single, areaOf(*ui().ignoredExtensionsField, *window())), 20);
}

// The stored size is in bytes and the unit index picks its scale, as the opening values show:
// 20000 bytes reads "20" at index 1, "0.02" at index 2 and "0.00002" at index 3. So the three
// units are 1e3, 1e6 and 1e9 bytes.
TEST_F(PreferencesWindowControllerTest, TheSizeIsStoredInBytesAtEveryKeystrokeAndUnitChange)
{
    const struct
    {
        const char *name;
        double storedSize;
        qint64 storedUnit;
        QString opensAs;
        std::function<void(PreferencesWindowControllerTest &)> edit;
        double size;
        QString field;
    } cases[] = {
        {"5 in MB", 20000, 1, u"20"_s,
         [](auto &test) { test.chooseUnit(2); test.typeSize(u"5"_s); }, 5000000, u"5"_s},
        {"50 in MB", 20000, 2, u"0.02"_s,
         [](auto &test) {
             // Typing "5" must already store 5000000 before the next key, and appending "0" makes
             // 50, which is 50000000 bytes.
             test.typeSize(u"5"_s);
             EXPECT_EQ(test.preferences().minFileSize(), 5000000);
             QTest::keyClicks(test.ui().fileSizeTextField, u"0"_s);
         }, 50000000, u"50"_s},
        {"KB to MB at 20", 20000, 1, u"20"_s, [](auto &test) { test.chooseUnit(2); }, 20000000, u"20"_s},
        {"bytes shown in KB", 5000000, 1, u"5000"_s, [](auto &) {}, 5000000, u"5000"_s},
        {"not a number", 20000, 1, u"20"_s, [](auto &test) { test.typeSize(u"abc"_s); }, 0, u"abc"_s},
        {"a number and more", 20000, 3, u"0.00002"_s, [](auto &test) { test.typeSize(u"1.5 GB"_s); },
         1500000000, u"1.5 GB"_s},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // Every case reopens, which rebuilds the window over the size and unit written just now by
        // the callback.
        open([&](Preferences &stored) {
            stored.setMinFileSize(entry.storedSize);
            stored.setMinFileSizeType(entry.storedUnit);
        });
        EXPECT_EQ(ui().fileSizeTextField->text(), entry.opensAs);
        EXPECT_EQ(ui().fileSizeDropdown->currentIndex(), entry.storedUnit);
        entry.edit(*this);
        EXPECT_EQ(preferences().minFileSize(), entry.size);
        EXPECT_EQ(ui().fileSizeTextField->text(), entry.field);
        // A separate UserDefaults over the same file shows that the bytes have reached the disk,
        // not just the in-memory Preferences.
        EXPECT_EQ(UserDefaults(settingsFile()).doubleForKey(u"MinimumFileSize"_s), entry.size);
    }
}

TEST_F(PreferencesWindowControllerTest, EachControlWritesItsSettingAtOnce)
{
    open();
    // On the box itself: a check box wider than its text takes clicks on the box and text.
    const auto clickBox = [](QCheckBox *box) {
        // x = 8 lands on the box itself near the left edge, vertically centred, so the click hits
        // the box whatever the widget's width.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    };
    clickBox(ui().useTrashCheckbox);
    EXPECT_FALSE(preferences().useTrash());
    clickBox(ui().useHardLinksCheckbox);
    EXPECT_TRUE(preferences().useHardLinks());
    ui().autoSelectButton->setFocus();
    // One step up from the default choice lands on index 0, and the change is stored at once.
    QTest::keyClick(ui().autoSelectButton, Qt::Key_Up);
    EXPECT_EQ(preferences().autoSelectType(), 0);

    QLineEdit *extensions = ui().ignoredExtensionsField;
    extensions->setFocus();
    extensions->selectAll();
    // The typed list is split on commas and each piece is trimmed. Empty pieces are dropped, while
    // inner spaces and letter case are kept, as the expected three entries show.
    QTest::keyClicks(extensions, u" JPG, ,tmp ,  x y,"_s);
    EXPECT_EQ(preferences().ignoreList(), QStringList({u"JPG"_s, u"tmp"_s, u"x y"_s}));

    // Return leaves the size field with nothing holding the keyboard.
    typeSize(u"7"_s);
    // Return must clear focus from the field entirely, leaving no focus widget in the application.
    QTest::keyClick(ui().fileSizeTextField, Qt::Key_Return);
    EXPECT_FALSE(ui().fileSizeTextField->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(PreferencesWindowControllerTest, DropsAreTakenWholeOnlyWithFoldersNotListedYet)
{
    // The "listed" folder is stored beforehand, so drops containing it count as already listed.
    open([&](Preferences &stored) { stored.setIgnoredPaths(QStringList{drop(u"listed"_s)}); });
    const auto urls = [this](const QStringList &names) {
        QList<QUrl> list;
        for (const QString &name : names)
            list.append(QUrl::fromLocalFile(drop(name)));
        return list;
    };
    const struct
    {
        const char *name;
        QList<QUrl> urls;
        QString text;
        QStringList added;
    } cases[] = {
        {"a listed folder", urls({u"listed"_s}), {}, {}},
        {"a pair with one listed", urls({u"alpha"_s, u"listed"_s}), {}, {}},
        {"an application bundle", urls({u"Tool.app"_s}), {}, {}},
        {"a plain file", urls({u"notes.txt"_s}), {}, {}},
        {"a folder that is not there", urls({u"gone"_s}), {}, {}},
        {"a text drag", {}, drop(u"alpha"_s), {}},
        {"a known iPhoto library", urls({u"Family.photolibrary"_s}), {}, {drop(u"Family.photolibrary"_s)}},
        {"two new folders", urls({u"beta"_s, u"alpha"_s}), {}, {drop(u"beta"_s), drop(u"alpha"_s)}},
    };
    // Starts from the stored list and grows only by what accepted drops add. Every refused drop
    // must therefore leave both the preferences and the model unchanged.
    QStringList expected = preferences().ignoredPaths();
    for (const auto &entry : cases) {
        QMimeData data;
        if (!entry.urls.isEmpty())
            data.setUrls(entry.urls);
        if (!entry.text.isEmpty())
            data.setText(entry.text);
        // A drop counts as taken exactly when its case adds folders. The pair containing "listed"
        // is refused whole, so alpha is not added then and is still new for the last case.
        // Accepted folders are appended in the order they were dropped: beta before alpha.
        EXPECT_EQ(dragAndDrop(data), !entry.added.isEmpty()) << entry.name;
        expected += entry.added;
        EXPECT_EQ(preferences().ignoredPaths(), expected) << entry.name;
        EXPECT_EQ(m_controller->ignoredFoldersModel().paths(), expected) << entry.name;
    }
}

TEST_F(PreferencesWindowControllerTest, DeleteKeysAndTheMinusButtonRemoveTheSelectedFolders)
{
    // "/b" appears twice to show that removal goes by selected row, not by path.
    const QStringList listed = {u"/a"_s, u"/b"_s, u"/c"_s, u"/d"_s, u"/b"_s};
    open([&](Preferences &stored) { stored.setIgnoredPaths(listed); });
    RQDeleteTableView *table = ui().ignoredTableView;
    // The table needs focus for the Delete and Backspace key clicks to reach it.
    table->setFocus();
    // Replaces the selection with whole rows, one row at a time.
    const auto select = [table](const QList<int> &rows) {
        table->clearSelection();
        for (const int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    const struct
    {
        const char *name;
        QList<int> rows;
        std::function<void()> remove;
        QStringList left;
    } cases[] = {
        {"forward delete without a row", {}, [table] { QTest::keyClick(table, Qt::Key_Delete); }, listed},
        {"delete with two rows", {0, 2}, [table] { QTest::keyClick(table, Qt::Key_Delete); },
         {u"/b"_s, u"/d"_s, u"/b"_s}},
        {"backspace on one of a pair", {2}, [table] { QTest::keyClick(table, Qt::Key_Backspace); },
         {u"/b"_s, u"/d"_s}},
        {"the minus button", {1}, [this] { QTest::mouseClick(ui().removeFolderButton, Qt::LeftButton); },
         {u"/b"_s}},
    };
    for (const auto &entry : cases) {
        select(entry.rows);
        entry.remove();
        EXPECT_EQ(preferences().ignoredPaths(), entry.left) << entry.name;
        EXPECT_EQ(m_controller->ignoredFoldersModel().paths(), entry.left) << entry.name;
    }
}

TEST_F(PreferencesWindowControllerTest, ThePlusButtonAddsChosenFoldersWithoutTheDropRule)
{
    open([&](Preferences &stored) { stored.setIgnoredPaths(QStringList{drop(u"listed"_s)}); });
    // The folder chooser is found as a child QFileDialog with its own list view, and it is modal
    // to this window only.
    QTest::mouseClick(ui().addFolderButton, Qt::LeftButton);
    auto *chooser = window()->findChild<QFileDialog *>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    chooser->setDirectory(m_folder.filePath(u"drops"_s));
    auto *list = chooser->findChild<QListView *>(u"listView"_s);
    ASSERT_NE(list, nullptr);
    const auto entry = [list](const QString &name) {
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row) {
            if (list->model()->index(row, 0, root).data().toString() == name)
                return list->model()->index(row, 0, root);
        }
        return QModelIndex();
    };
    // The directory listing fills in asynchronously, so events are pumped until notes.txt appears
    // before any row is looked up.
    ASSERT_TRUE(processEventsUntil([&] { return entry(u"notes.txt"_s).isValid(); }));
    // Plain files are shown but disabled, so only folders can be chosen.
    EXPECT_FALSE(entry(u"notes.txt"_s).flags().testFlag(Qt::ItemIsEnabled));
    // An application bundle, which a drop refuses, and a folder listed already.
    for (const QString &name : {u"Tool.app"_s, u"listed"_s, u"alpha"_s})
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(entry(name)).center());
    static_cast<QDialog *>(chooser)->accept();
    EXPECT_EQ(preferences().ignoredPaths(),
              QStringList({drop(u"listed"_s), drop(u"Tool.app"_s), drop(u"alpha"_s)}));
    EXPECT_EQ(m_controller->ignoredFoldersModel().paths(), preferences().ignoredPaths());
}

TEST_F(PreferencesWindowControllerTest, AboutFromTheMenuChangesAtOnceAToolbarClickAnimates)
{
    open();
    const QSize generalSize = window()->size();
    // openAbout must switch panes and resize the window at once, with only a fade on the new pane.
    m_controller->openAbout();
    ASSERT_NE(m_controller->aboutViewController(), nullptr);
    QWidget *about = m_controller->aboutViewController()->view();
    EXPECT_EQ(m_controller->currentView(), about);
    EXPECT_TRUE(ui().aboutAction->isChecked());
    // The window has its new size at once; only the pane fades in.
    const QSize aboutSize = window()->size();
    EXPECT_NE(aboutSize, generalSize);
    // The fade is done through a graphics effect on the pane, which is removed once its animation
    // ends.
    ASSERT_NE(about->graphicsEffect(), nullptr);
    finishAnimations();
    EXPECT_EQ(about->graphicsEffect(), nullptr);
    EXPECT_FALSE(isAnimating());

    // From the toolbar the window grows over time.
    QTest::mouseClick(ui().toolbar->widgetForAction(ui().generalAction), Qt::LeftButton);
    EXPECT_EQ(m_controller->currentView(), ui().generalView);
    EXPECT_TRUE(ui().generalAction->isChecked());
    EXPECT_EQ(window()->size(), aboutSize);
    EXPECT_TRUE(isAnimating());
    finishAnimations();
    EXPECT_EQ(window()->size(), generalSize);
    EXPECT_EQ(ui().generalView->graphicsEffect(), nullptr);

    QTest::mouseClick(ui().toolbar->widgetForAction(ui().aboutAction), Qt::LeftButton);
    EXPECT_EQ(m_controller->currentView(), about);
    EXPECT_EQ(window()->size(), generalSize);
    finishAnimations();
    EXPECT_EQ(window()->size(), aboutSize);
    // The same controller on every visit.
    m_controller->openAbout();
    EXPECT_EQ(m_controller->aboutViewController()->view(), about);

    const auto [single, twice] = ScreenCapture::save(*window(), u"preferences-about"_s);
    const auto &aboutUi = m_controller->aboutViewController()->ui();
    EXPECT_GT(darkPixels(single, areaOf(*aboutUi.appNameLabel, *window())), 20);
    EXPECT_GT(darkPixels(twice, areaOf(*aboutUi.copyrightLabel, *window())), 20);
}

// Esc sent to the window closes it on either pane, wherever the focus is; an open list of the
// unit box takes it first. Each pane's buttons and pictures read as they show.
TEST_F(PreferencesWindowControllerTest, EscapeClosesTheWindowOnEitherPane)
{
    // Both panes are tried on fresh openings. On General the focus is put in the size field to
    // show that a focused line edit does not swallow Esc.
    for (const bool onAbout : {false, true}) {
        SCOPED_TRACE(onAbout ? "About" : "General");
        open();
        if (onAbout) {
            m_controller->openAbout();
            finishAnimations();
        } else {
            ui().fileSizeTextField->setFocus();
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        expectButtonsAndPicturesReadAsShown(*window());
        // The key goes to the QWindow, so it enters through the window's own key handling rather
        // than any single widget.
        QTest::keyClick(window()->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(window()->isVisible());
    }

    open();
    ui().fileSizeDropdown->setFocus();
    // With the unit list popped up, the first Esc must only close the popup and leave the window
    // open; the second Esc then closes the window.
    ui().fileSizeDropdown->showPopup();
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(window()->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(PreferencesWindowControllerTest, ThreeFoldersShowInTheTable)
{
    open([&](Preferences &stored) {
        stored.setIgnoredPaths(QStringList{drop(u"alpha"_s), drop(u"beta"_s), drop(u"listed"_s)});
    });
    EXPECT_EQ(ui().ignoredTableView->model()->rowCount(), 3);
    // The row cells are in viewport coordinates and are moved into the window's before counting.
    // The 2x threshold of 80 allows for about four times the 1x pixels.
    const auto [single, twice] = ScreenCapture::save(*window(), u"preferences-general-three-folders"_s);
    RQDeleteTableView *table = ui().ignoredTableView;
    for (int row = 0; row < 3; ++row) {
        QRect cell = table->visualRect(table->model()->index(row, 0));
        cell.translate(table->viewport()->mapTo(window(), QPoint(0, 0)));
        EXPECT_GT(darkPixels(single, cell), 20) << row;
        EXPECT_GT(darkPixels(twice, cell), 80) << row;
    }
}

TEST_F(PreferencesWindowControllerTest, TabReachesEveryControlWhichCarryAccessibleNames)
{
    open();
    // Starting at the first check box, twelve Tabs cover the nine controls with room to spare.
    // Only reaching each control is checked, not the order.
    ui().useTrashCheckbox->setFocus();
    QList<QWidget *> reached;
    for (int step = 0; step < 12; ++step) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << step;
        reached.append(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const QList<QWidget *> controls = {ui().useTrashCheckbox, ui().useHardLinksCheckbox,
                                       ui().autoSelectButton, ui().fileSizeTextField,
                                       ui().fileSizeDropdown, ui().ignoredExtensionsField,
                                       ui().ignoredTableView, ui().addFolderButton,
                                       ui().removeFolderButton};
    for (QWidget *control : controls)
        EXPECT_TRUE(reached.contains(control)) << control->objectName().toStdString();

    const struct
    {
        QWidget *widget;
        QString name;
    } names[] = {
        {ui().fileSizeTextField, u"Minimum file size"_s}, {ui().fileSizeDropdown, u"Size unit"_s},
        {ui().ignoredTableView, u"Ignored folders"_s},    {ui().addFolderButton, u"Add folder"_s},
        {ui().removeFolderButton, u"Remove folder"_s},
    };
    // Only the five controls without visible text are checked for accessible names.
    for (const auto &entry : names)
        EXPECT_EQ(entry.widget->accessibleName(), entry.name);
}
