/*
 * Tests for the scanned items (plain files, folders and symbolic links): how each answers its
 * path, name, URL, content type, description, hash, size, modification date and device. Items made
 * from a full path keep it, while items made with fileWithName take theirs from the folder named
 * at creation, so several cases check that both kinds answer alike. addChild, addChildren,
 * removeChild and removeFromParent set and clear the parent link that isChildOfPath follows. Other
 * cases drop folders while their items live on, to show that a path or device never changes once
 * the item exists.
 */
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

#include "scanning/RQDirectory.h"
#include "scanning/RQFile.h"
#include "scanning/RQHashHelper.h"
#include "scanning/RQSymbolicLink.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

TEST(RQFileTest, FolderPathsEndWithExactlyOneSlash)
{
    // A folder path gains one slash when it has none and keeps a single one when it already ends
    // with one; a file path is kept as given.
    EXPECT_EQ(RQDirectory::fileWithPath(u"/a/b"_s)->path(), u"/a/b/"_s);
    EXPECT_EQ(RQDirectory::fileWithPath(u"/a/b/"_s)->path(), u"/a/b/"_s);
    EXPECT_EQ(RQFile::fileWithPath(u"/a/b"_s)->path(), u"/a/b"_s);
    // The name is the last component without the folder's closing slash.
    EXPECT_EQ(RQDirectory::fileWithPath(u"/a/b"_s)->fileName(), u"b"_s);
    EXPECT_EQ(RQFile::fileWithPath(u"/a/b.txt"_s)->fileName(), u"b.txt"_s);
}

TEST(RQFileTest, ItemsMadeFromUrlsKeepTheUrlAndOthersAnswerTheirPaths)
{
    // The space makes the URL differ from the plain path text, so the URL is checked both ways.
    const QUrl url = QUrl::fromLocalFile(u"/photos/a b.jpg"_s);
    const auto file = RQFile::fileWithURL(url);
    EXPECT_EQ(file->path(), u"/photos/a b.jpg"_s);
    EXPECT_EQ(file->fileURL(), url);
    EXPECT_EQ(file->previewItemURL(), url);
    EXPECT_EQ(RQFile::fileWithPath(u"/x"_s)->fileURL(), QUrl::fromLocalFile(u"/x"_s));
    // A folder's URL is built from its slashed path, so "/x" answers the URL of "/x/".
    EXPECT_EQ(RQDirectory::fileWithPath(u"/x"_s)->previewItemURL(), QUrl::fromLocalFile(u"/x/"_s));
}

TEST(RQFileTest, ItemWithoutPathIsNamedMissing)
{
    // An empty path gives this fixed placeholder instead of an empty name.
    EXPECT_EQ(RQFile::fileWithPath(QString())->fileName(), u"Missing File Name"_s);
}

TEST(RQFileTest, ContentTypeCodes)
{
    struct Case
    {
        QString path;
        bool folder;
        qint64 type;
        bool emptyUTI;
    };
    // The table fixes the behaviour by case: "Tool.app" is an application but "Tool.APP" is not,
    // yet "REPORT.PDF" is still a document; "backup.tar.gz" counts as an archive and "letter.docx"
    // as Other.
    const Case cases[] = {
        {u"/a/Tool.app"_s, true, RQFile::Application, true},
        {u"/a/Tool.APP"_s, true, RQFile::Other, true},
        {u"/a/plain"_s, true, RQFile::Other, true},
        {u"/a/report.pdf"_s, false, RQFile::Document, true},
        {u"/a/REPORT.PDF"_s, false, RQFile::Document, false},
        {u"/a/photo.jpg"_s, false, RQFile::Image, false},
        {u"/a/photo.PNG"_s, false, RQFile::Image, false},
        {u"/a/film.mp4"_s, false, RQFile::Movie, false},
        {u"/a/notes.txt"_s, false, RQFile::Document, false},
        {u"/a/song.mp3"_s, false, RQFile::Audio, false},
        {u"/a/bundle.zip"_s, false, RQFile::Archive, false},
        {u"/a/backup.tar.gz"_s, false, RQFile::Archive, false},
        {u"/a/letter.docx"_s, false, RQFile::Other, false},
        {u"/a/data.qqqunknown"_s, false, RQFile::Other, false},
    };
    for (const auto &entry : cases) {
        // The folder flag picks the factory, so the same name can be typed as a folder or as a
        // file; the folder pointer converts up to the shared base type.
        const std::shared_ptr<RQFile> item = entry.folder
            ? std::shared_ptr<RQFile>(RQDirectory::fileWithPath(entry.path))
            : RQFile::fileWithPath(entry.path);
        EXPECT_EQ(item->fileType(), entry.type) << entry.path.toStdString();
        EXPECT_EQ(item->UTI().isEmpty(), entry.emptyUTI) << entry.path.toStdString();
    }
}

TEST(RQFileTest, ExistsAndChildOfPath)
{
    TemporaryFolder temporary;
    const QString path = temporary.writeFile(u"sub/file.txt"_s, "x"_ba);
    auto folder = RQDirectory::fileWithPath(temporary.filePath(u"sub"_s));
    auto file = RQFile::fileWithPath(path);
    EXPECT_TRUE(file->exists());
    EXPECT_FALSE(RQFile::fileWithPath(temporary.filePath(u"gone"_s))->exists());

    // isChildOfPath follows the parent chain, so an item added to no folder matches no path, not
    // even its own folder's.
    EXPECT_FALSE(file->isChildOfPath(temporary.path())) << "no parent yet";
    folder->addChild(file);
    EXPECT_TRUE(file->isChildOfPath(temporary.path()));
    EXPECT_TRUE(file->isChildOfPath(folder->path())) << "its own folder counts";
    // "su" is a text prefix of "sub", but the test expects it not to match: whole components must
    // match.
    EXPECT_FALSE(file->isChildOfPath(temporary.filePath(u"su"_s)));

    // Letting go clears both sides: the item's parent pointer and the folder's child list.
    file->removeFromParent();
    EXPECT_EQ(file->parent(), nullptr);
    EXPECT_TRUE(folder->children().empty());
}

TEST(RQFileTest, DescriptionsNameClassPathAndDigest)
{
    const auto file = RQFile::fileWithPath(u"/a/b"_s);
    // The object's address follows "0x", so only the start and the end of the text are fixed.
    EXPECT_TRUE(file->description().startsWith(u"<RQFile 0x"_s));
    EXPECT_TRUE(file->description().endsWith(u", path=/a/b>"_s));
    const auto folder = RQDirectory::fileWithPath(u"/a"_s);
    // A folder's description also carries its hash and its size; a plain file's stops after the
    // path.
    EXPECT_TRUE(folder->description().endsWith(
        u", path=/a/, hash=da39a3ee5e6b4b0d3255bfef95601890afd80709, fileSize=0.000000>"_s));
}

TEST(RQFileTest, FileHashTextRoundTrips)
{
    const auto file = RQFile::fileWithPath(u"/a"_s);
    EXPECT_TRUE(file->fileHash().isEmpty());
    file->setFileHash(u"a9993e364706816aba3e25717850c26c9cd0d89d"_s);
    EXPECT_EQ(file->fileHash(), u"a9993e364706816aba3e25717850c26c9cd0d89d"_s);
    // Setting an empty string clears the hash again.
    file->setFileHash(QString());
    EXPECT_TRUE(file->fileHash().isEmpty());
}

namespace {

// A tree placed by name as the walk places it: /top/ (made from its path), a folder "deep.app",
// and in it a file, a folder and a link.
struct PlacedTree
{
    // Fields are made in the order they are declared, before this body runs, so top must come
    // before the items whose fileWithName reads *top; the body only links the children into the
    // tree.
    PlacedTree()
    {
        top->addChild(folder);
        folder->addChildren({file, innerFolder, link});
    }

    std::shared_ptr<RQDirectory> top = RQDirectory::fileWithPath(u"/top"_s);
    // The folder is named "deep.app", so its path and type come from the parent's path joined with
    // this name.
    std::shared_ptr<RQDirectory> folder = RQDirectory::fileWithName(u"deep.app"_s, *top);
    std::shared_ptr<RQFile> file = RQFile::fileWithName(u"photo.jpg"_s, *folder);
    std::shared_ptr<RQDirectory> innerFolder = RQDirectory::fileWithName(u"inner.d"_s, *folder);
    // The target "../x" is relative to the link's folder, which namedPlace resolves against.
    std::shared_ptr<RQSymbolicLink> link = RQSymbolicLink::linkWithName(u"link"_s, *folder, u"../x"_s);
};

} // namespace

TEST(RQFileTest, ItemsPlacedByNameAnswerAsItemsMadeFromTheirPaths)
{
    const PlacedTree tree;
    const struct
    {
        std::shared_ptr<RQFile> placed;
        std::shared_ptr<RQFile> fromPath;
    } cases[] = {
        {tree.folder, RQDirectory::fileWithPath(u"/top/deep.app"_s)},
        {tree.file, RQFile::fileWithPath(u"/top/deep.app/photo.jpg"_s)},
        {tree.innerFolder, RQDirectory::fileWithPath(u"/top/deep.app/inner.d"_s)},
        {tree.link, RQSymbolicLink::linkWithPath(u"/top/deep.app/link"_s, u"../x"_s)},
    };
    for (const auto &[placed, fromPath] : cases) {
        const std::string what = fromPath->path().toStdString();
        EXPECT_EQ(placed->path(), fromPath->path()) << what;
        EXPECT_EQ(placed->fileName(), fromPath->fileName()) << what;
        EXPECT_EQ(placed->nameInFolder(), fromPath->nameInFolder()) << what;
        EXPECT_EQ(placed->UTI(), fromPath->UTI()) << what;
        EXPECT_EQ(placed->fileType(), fromPath->fileType()) << what;
        EXPECT_EQ(placed->fileURL(), fromPath->fileURL()) << what;
        // Section 1 is the " path=..." part of the description; section 0 holds the object's
        // address, which differs between the two items.
        EXPECT_EQ(placed->description().section(u',', 1, 1), fromPath->description().section(u',', 1, 1)) << what;
    }
    // "../x" from /top/deep.app/link goes up past deep.app, giving /top/x.
    EXPECT_EQ(tree.link->namedPlace(), u"/top/x"_s);
    EXPECT_EQ(tree.file->parent(), tree.folder);
    EXPECT_TRUE(tree.file->isChildOfPath(u"/top/"_s));
}

TEST(RQFileTest, PlacedItemsKeepTheirNamesWhenTheyTakeRarerValues)
{
    // The name's word serves these values once an item has any: the name moves with them.
    PlacedTree tree;
    const auto kept = RQFile::fileWithPath(u"/kept/photo.jpg"_s);
    tree.folder->setAliasDestinationFile(kept);
    tree.file->setMetadata({{u"album"_s, u"Summer"_s}});
    // The identity is copied, changed to device 99 and a link kind, and set back, so the link
    // gains a device unlike its folder's.
    RQFileIdentity otherDevice = tree.link->identity();
    otherDevice.device = 99;
    otherDevice.kind = RQFileIdentity::Kind::SymbolicLink;
    tree.link->setIdentity(otherDevice);
    const struct
    {
        std::shared_ptr<RQFile> item;
        QString path;
    } cases[] = {
        {tree.folder, u"/top/deep.app/"_s},
        {tree.file, u"/top/deep.app/photo.jpg"_s},
        {tree.innerFolder, u"/top/deep.app/inner.d/"_s},
        {tree.link, u"/top/deep.app/link"_s},
    };
    for (const auto &[item, path] : cases) {
        EXPECT_EQ(item->path(), path);
        // The closing slash of a folder path is dropped first, so "/top/deep.app/" must end with
        // "/deep.app".
        EXPECT_TRUE(QStringView(path).chopped(path.endsWith(u'/') ? 1 : 0).endsWith(QString(u'/' + item->nameInFolder())))
            << path.toStdString();
    }
    EXPECT_EQ(tree.folder->aliasDestinationFile(), kept);
    EXPECT_EQ(tree.file->metadata().value(u"album"_s), u"Summer"_s);
    EXPECT_EQ(tree.link->identity().device, 99U);
    // A null pointer clears the alias destination.
    tree.folder->setAliasDestinationFile(nullptr);
    EXPECT_EQ(tree.folder->aliasDestinationFile(), nullptr);
    EXPECT_EQ(tree.innerFolder->path(), u"/top/deep.app/inner.d/"_s);
}

TEST(RQFileTest, PlacedItemsKeepTheirPathsWhenTheirFolderLetsThemGoOrGoes)
{
    // The tree is held in an optional so that reset can destroy it halfway through the test.
    std::optional<PlacedTree> tree(std::in_place);
    const auto grandchild = RQFile::fileWithName(u"g"_s, *tree->innerFolder);
    tree->innerFolder->addChild(grandchild);
    // Media made from their paths keep them whatever folder holds them.
    const auto medium = RQFile::fileWithPath(u"/elsewhere/medium.jpg"_s);
    // This medium is made from its own path, so joining a folder of an unrelated path must not
    // change it.
    tree->folder->addChild(medium);

    // This copy keeps the link alive after its folder lets it go.
    const std::shared_ptr<RQSymbolicLink> link = tree->link;
    tree->folder->removeChild(link);
    EXPECT_EQ(link->parent(), nullptr);
    EXPECT_EQ(link->path(), u"/top/deep.app/link"_s);

    // The top goes last, and takes the folder between with it.
    const std::shared_ptr<RQFile> file = tree->file;
    const std::shared_ptr<RQDirectory> innerFolder = tree->innerFolder;
    // A weak pointer observes the folder without keeping it alive, so expired() can prove that it
    // went with the tree.
    const std::weak_ptr<RQDirectory> folder = tree->folder;
    tree.reset();
    ASSERT_TRUE(folder.expired());
    EXPECT_EQ(file->parent(), nullptr);
    EXPECT_EQ(file->path(), u"/top/deep.app/photo.jpg"_s);
    EXPECT_EQ(innerFolder->path(), u"/top/deep.app/inner.d/"_s);
    // The test still holds innerFolder, so the grandchild keeps a live parent.
    EXPECT_EQ(grandchild->parent(), innerFolder) << "its folder is still there";
    EXPECT_EQ(grandchild->path(), u"/top/deep.app/inner.d/g"_s);
    EXPECT_EQ(medium->path(), u"/elsewhere/medium.jpg"_s);
}

TEST(RQFileTest, TheIdentityGivesTheSizeAndTheModificationDate)
{
    struct Row
    {
        const char *what;
        std::int64_t modificationTimeNs;
        qint64 expectedMilliseconds;
    };
    // Rounded down like the file system's seconds and nanoseconds, before 1970 too.
    const Row rows[] = {
        {"after 1970", 1'700'000'000'123'456'789, 1'700'000'000'123},
        {"the epoch", 0, 0},
        {"a nanosecond before it", -1, -1},
        {"a millisecond and a bit before it", -1'000'001, -2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto file = RQFile::fileWithPath(u"/a/file"_s);
        // The fields are device 7, 42, size 1234, the row's time and the kind; fileSize is read
        // from the identity's size.
        const RQFileIdentity identity{7, 42, 1234, row.modificationTimeNs, RQFileIdentity::Kind::RegularFile};
        file->setIdentity(identity);
        EXPECT_EQ(file->identity(), identity);
        EXPECT_EQ(file->fileSize(), 1234);
        EXPECT_EQ(file->modificationDate(), QDateTime::fromMSecsSinceEpoch(row.expectedMilliseconds, Qt::UTC));
    }

    // A link keeps the length of its target in its identity, and has no bytes of its own.
    const auto link = RQSymbolicLink::linkWithPath(u"/a/link"_s, u"target"_s);
    // Size 6 matches the six characters of "target", yet fileSize stays 0 for a link.
    link->setIdentity({7, 43, 6, 0, RQFileIdentity::Kind::SymbolicLink});
    EXPECT_EQ(link->identity().size, 6);
    EXPECT_EQ(link->fileSize(), 0);

    // An item no walk read has no identity, whatever its size and dates.
    const auto medium = RQFile::fileWithPath(u"/library/medium.jpg"_s);
    // The size is a floating-point value, so 0.5 is kept exactly.
    medium->setFileSize(0.5);
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'600'000'000'000);
    medium->setModificationDate(date);
    // Setting a size or a date by hand never makes the identity known.
    EXPECT_FALSE(medium->identity().isKnown());
    EXPECT_EQ(medium->identity(), RQFileIdentity());
    EXPECT_EQ(medium->fileSize(), 0.5);
    EXPECT_EQ(medium->modificationDate(), date);
    medium->setModificationDate(QDateTime());
    EXPECT_FALSE(medium->modificationDate().isValid());
}

TEST(RQFileTest, AFileKeepsItsDeviceWhateverHappensToItsFolder)
{
    // A file keeps no device of its own where its folder's is the same; none of what follows
    // may change the device its identity gives.
    const auto folderOn = [](std::uint64_t device) {
        // Each folder gets inode 1 with zero size and time; only the device differs between the
        // calls.
        return RQFileIdentity{device, 1, 0, 0, RQFileIdentity::Kind::Directory};
    };
    auto top = RQDirectory::fileWithPath(u"/top"_s);
    top->setIdentity(folderOn(5));
    const auto other = RQDirectory::fileWithPath(u"/other"_s);
    other->setIdentity(folderOn(6));
    // Each file is placed by name in top and given its own identity before it is added.
    const auto makeFile = [&top](const QString &name, std::uint64_t device) {
        auto file = RQFile::fileWithName(name, *top);
        file->setIdentity({device, 9, 0, 0, RQFileIdentity::Kind::RegularFile});
        top->addChild(file);
        return file;
    };
    const auto shared = makeFile(u"shared"_s, 5);
    // Device 8 differs from top's 5, so this file must keep a device of its own.
    const auto ownDevice = makeFile(u"bind-mounted"_s, 8);
    const auto moved = makeFile(u"moved"_s, 5);
    const auto removed = makeFile(u"removed"_s, 5);
    const auto kept = makeFile(u"kept"_s, 5);
    EXPECT_EQ(shared->identity().device, 5U);
    EXPECT_EQ(ownDevice->identity().device, 8U);

    other->addChild(moved);
    EXPECT_EQ(moved->identity().device, 5U) << "moved to a folder on another device";
    top->removeChild(removed);
    EXPECT_EQ(removed->identity().device, 5U) << "let go by its folder";
    // Reading top again on device 7 must leave files that shared its old device at 5.
    top->setIdentity(folderOn(7));
    EXPECT_EQ(top->identity().device, 7U);
    EXPECT_EQ(shared->identity().device, 5U) << "its folder read again on another device";
    EXPECT_EQ(ownDevice->identity().device, 8U);
    // Dropping the test's last pointer to top must leave the held file's device and path
    // unchanged.
    top.reset();
    EXPECT_EQ(kept->identity().device, 5U) << "outlived its folder";
    EXPECT_EQ(kept->path(), u"/top/kept"_s);
}
