/*
 * Tests the reader of iPhoto's recent-library list and of iPhoto's installed version. Each test
 * writes a property list into a temporary folder with the two helpers below, builds an
 * RQiPhotoLibrary from an application registry and that list's path, and checks the version test,
 * the library folders read from the list, path membership and the lines logged under LogCapture.
 * The HOME tests restore the variable right after construction, so the list's path must be settled
 * by then.
 */
#include "photolibraries/RQiPhotoLibrary.h"

#include "InstalledApplication.h"
#include "platform/ApplicationRegistry.h"
#include "platform/UserAccount.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The value goes in as raw text under iPhotoRecentDatabases, so the malformed cases can put a bare
// string there instead of an array.
QByteArray recentList(const QByteArray &databases)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
           "<key>iPhotoRecentDatabases</key>" + databases + "</dict></plist>";
}

// Each URL is written unescaped, so callers pass text already percent-encoded as a plist would
// hold it.
QByteArray urlArray(const QStringList &urls)
{
    QByteArray array = "<array>";
    for (const QString &url : urls)
        array += "<string>" + url.toUtf8() + "</string>";
    return array + "</array>";
}

} // namespace

// The comparison must be numeric: as text, "10.0" sorts below "9.0", yet it is supported. An
// installed iPhoto with no version counts as supported, while an empty registry gives unsupported
// and a null version.
TEST(RQiPhotoLibraryTest, ComparesTheVersionNumerically)
{
    TemporaryFolder folder;
    // An empty list, since only the version is under test here.
    const QString list = folder.writeFile(u"iApps.plist"_s, recentList(urlArray({})));
    const struct {
        std::optional<QString> version;
        bool supported;
    } cases[] = {
        {u"8.1.2"_s, false},
        {u"9.0"_s, true},
        {u"9.6.1"_s, true},
        {u"10.0"_s, true},
        {std::nullopt, true},
    };
    for (const auto &testCase : cases) {
        const std::string label = testCase.version.value_or(u"(none)"_s).toStdString();
        LogCapture log;
        const RQiPhotoLibrary library(registryWithApplication(u"com.apple.iPhoto"_s, testCase.version), list);
        EXPECT_EQ(library.iPhotoVersionIsSupported(), testCase.supported) << label;
        EXPECT_EQ(library.iPhotoVersion(), testCase.version.value_or(QString())) << label;
        // Only an unsupported version is logged, and the line names that version.
        const QStringList expectedLog = testCase.supported
            ? QStringList()
            : QStringList{u"iPhoto Version %1 is not supported"_s.arg(*testCase.version)};
        EXPECT_EQ(log.lines(), expectedLog) << label;
    }

    const RQiPhotoLibrary notInstalled(ApplicationRegistry(), list);
    EXPECT_FALSE(notInstalled.iPhotoVersionIsSupported());
    EXPECT_TRUE(notInstalled.iPhotoVersion().isNull());
    // The minimum version is answered even when iPhoto is absent.
    EXPECT_EQ(notInstalled.iPhotoSupportedVersion(), u"9.0"_s);
}

TEST(RQiPhotoLibraryTest, ReadsTheLibraryFoldersOfTheRecentList)
{
    TemporaryFolder folder;
    const QString library = folder.makeFolder(u"My Pictures/iPhoto Library"_s);
    const QString other = folder.makeFolder(u"Other Library"_s);
    // FullyEncoded keeps the space as %20, so the reader must decode the URL to find the folder;
    // the assertion checks that the escape is really there.
    const QString escapedAlbumData = QUrl::fromLocalFile(library + u"/AlbumData.xml"_s).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(escapedAlbumData.contains("My%20Pictures"_L1));
    const QString list = folder.writeFile(
        u"iApps.plist"_s,
        recentList(urlArray({escapedAlbumData, u"not a url"_s,
                              QUrl::fromLocalFile(other + u"/"_s).toString(QUrl::FullyEncoded)})));

    LogCapture log;
    const RQiPhotoLibrary iPhoto(ApplicationRegistry(), list);
    // The URL of AlbumData.xml yields its folder with no trailing slash, a folder URL keeps its
    // slash, and the unparsable entry is dropped with one log line.
    EXPECT_EQ(iPhoto.libraryPaths(), (QStringList{library, other + u"/"_s}));
    EXPECT_EQ(log.lines(), QStringList{u"Could not convert not a url to a path string"_s});

    // Membership goes by whole path components: the library, with or without a slash, and anything
    // under it count, while a sibling sharing the prefix (" Backup", "2") or the parent does not.
    const struct {
        QString path;
        bool inLibrary;
    } cases[] = {
        {library, true},
        {library + u"/"_s, true},
        {library + u"/Masters/2010/a.jpg"_s, true},
        {other + u"/Originals/b.jpg"_s, true},
        {library + u" Backup/Masters/a.jpg"_s, false},
        {library + u"2"_s, false},
        {folder.path() + u"/My Pictures"_s, false},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(iPhoto.pathIsPhotoLibrary(testCase.path), testCase.inLibrary) << testCase.path.toStdString();
}

TEST(RQiPhotoLibraryTest, MalformedRecentListsAreLoggedAndGiveNoLibraries)
{
    // Its truncated copy stands for a list cut off partway.
    const QByteArray good = recentList(urlArray({u"file:///data/iPhoto%20Library/"_s}));
    // A list that fails as a whole logs one line, while bad entries inside a valid array are each
    // logged and skipped: an integer, a dict (named by its type), an empty string, a relative path
    // and a URL with an encoded NUL.
    const struct {
        QByteArray content;
        QStringList log;
    } cases[] = {
        {"not a property list", {u"iPhoto property list is invalid"_s}},
        {QByteArray(), {u"iPhoto property list is invalid"_s}},
        {good.left(good.size() - 20), {u"iPhoto property list is invalid"_s}},
        {R"(<plist version="1.0"><array><string>file:///data/</string></array></plist>)",
         {u"iPhoto property list is invalid"_s}},
        {R"(<plist version="1.0"><dict><key>Other</key><array/></dict></plist>)",
         {u"iPhoto property list is invalid"_s}},
        {recentList("<string>file:///data/iPhoto%20Library/</string>"), {u"iPhoto property list is invalid"_s}},
        {recentList("<array><integer>7</integer><dict/><string></string><string>relative/Library</string>"
                    "<string>file:///a%00b/</string></array>"),
         {u"Could not convert 7 to a path string"_s, u"Could not convert QVariantMap to a path string"_s,
          u"Could not convert  to a path string"_s, u"Could not convert relative/Library to a path string"_s,
          u"Could not convert file:///a%00b/ to a path string"_s}},
    };
    TemporaryFolder folder;
    for (const auto &testCase : cases) {
        const QString list = folder.writeFile(u"iApps.plist"_s, testCase.content);
        LogCapture log;
        const RQiPhotoLibrary iPhoto(ApplicationRegistry(), list);
        EXPECT_TRUE(iPhoto.libraryPaths().isEmpty()) << testCase.content.toStdString();
        EXPECT_EQ(log.lines(), testCase.log) << testCase.content.toStdString();
        // That path lies inside the library the good list names, so no case leaves any library
        // behind.
        EXPECT_FALSE(iPhoto.pathIsPhotoLibrary(u"/data/iPhoto Library/a.jpg"_s));
    }

    // A list that is not there is the rule where iPhoto never ran, and is not logged; one that
    // is there and cannot be read is.
    const QString absent = folder.filePath(u"absent.plist"_s);
    // A folder where a file is expected: it exists, but its data cannot be loaded.
    const QString unreadable = folder.filePath(u"folder.plist"_s);
    ASSERT_TRUE(QDir().mkpath(unreadable));
    const struct {
        QString list;
        QStringList log;
    } missing[] = {{absent, {}}, {unreadable, {u"Could not load data for file: "_s + unreadable}}};
    for (const auto &testCase : missing) {
        LogCapture log;
        const RQiPhotoLibrary iPhoto(ApplicationRegistry(), testCase.list);
        EXPECT_TRUE(iPhoto.libraryPaths().isEmpty());
        EXPECT_EQ(log.lines(), testCase.log) << testCase.list.toStdString();
    }
}

// With HOME unset, the list is looked up under the account's home folder as UserAccount reports
// it.
TEST(RQiPhotoLibraryTest, WithoutHomeTheListIsTheAccountsOwn)
{
    const QByteArray savedHome = qgetenv("HOME");
    qunsetenv("HOME");
    const RQiPhotoLibrary iPhoto;
    qputenv("HOME", savedHome);
    ASSERT_FALSE(UserAccount::homeDirectory().isEmpty());
    EXPECT_EQ(iPhoto.plistPath(), UserAccount::homeDirectory() + u"/Library/Preferences/com.apple.iApps.plist"_s);
}

TEST(RQiPhotoLibraryTest, ReadsTheListOfHome)
{
    // HOME may name another folder than the account's (as a test's private home does): the
    // per-user list is the one there.
    const QByteArray savedHome = qgetenv("HOME");
    TemporaryFolder elsewhere;
    const QString list = elsewhere.writeFile(u"Library/Preferences/com.apple.iApps.plist"_s,
                                             recentList(urlArray({u"file:///photos/Lib.photolibrary/"_s})));
    qputenv("HOME", elsewhere.path().toUtf8());
    // The path is taken from HOME as it stood here; the list names no iPhoto version, and the
    // default registry reports iPhoto unsupported.
    const RQiPhotoLibrary iPhoto;
    qputenv("HOME", savedHome);
    EXPECT_EQ(iPhoto.plistPath(), list);
    EXPECT_NE(elsewhere.path(), UserAccount::homeDirectory());
    EXPECT_EQ(iPhoto.libraryPaths(), QStringList{u"/photos/Lib.photolibrary/"_s});
    EXPECT_FALSE(iPhoto.iPhotoVersionIsSupported());

    // Every call returns the same object, whose list lies under QDir::homePath() and whose iPhoto
    // version is null.
    RQiPhotoLibrary &shared = RQiPhotoLibrary::sharedInstance();
    EXPECT_EQ(&shared, &RQiPhotoLibrary::sharedInstance());
    EXPECT_EQ(shared.plistPath(), QDir::homePath() + u"/Library/Preferences/com.apple.iApps.plist"_s);
    EXPECT_FALSE(shared.iPhotoVersionIsSupported());
    EXPECT_TRUE(shared.iPhotoVersion().isNull());
}
