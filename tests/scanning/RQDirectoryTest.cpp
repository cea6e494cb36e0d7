/*
 * Checks what a folder derives from what lies beneath it: emptiness, size, digest, and the package
 * and network flags. It also checks these across a chain of a hundred thousand levels. Helpers
 * build files that carry a size and, optionally, the SHA-1 of given bytes, and build nested chains
 * of folders. Each test adds children in order, sometimes removes a child or changes a flag high
 * above, then reads the derived values back. Digests are compared only with each other or with the
 * SHA-1 of known bytes, never with literal values.
 */
#include "scanning/RQDirectory.h"
#include "scanning/RQHashHelper.h"
#include "scanning/RQSymbolicLink.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives a file the size and SHA-1 of the given bytes, as if its content had been read; the path
// plays no part in the hash.
std::shared_ptr<RQFile> fileWithDigest(const QString &path, const QByteArray &content)
{
    auto file = RQFile::fileWithPath(path);
    file->setFileSize(double(content.size()));
    file->setFileHash(RQHashHelper::sha1ForData(content));
    return file;
}

// A file with a size but no hash, like one whose content was never read; a folder holding one must
// match no other folder.
std::shared_ptr<RQFile> fileWithoutDigest(const QString &path, double size)
{
    auto file = RQFile::fileWithPath(path);
    file->setFileSize(size);
    return file;
}

// Holds the chain's top folder, which keeps the chain alive, and the bottom file for checks;
// dropping top releases the folders unless something else holds them.
struct Chain
{
    std::shared_ptr<RQDirectory> top;
    std::shared_ptr<RQFile> bottomFile;
};

// Folders nested one in the next, each placed by its name as the walk places them, with a
// file at the bottom.
Chain chainOf(const QString &topPath, int depth, const QByteArray &content)
{
    // Only the top is made from a full path; every level below is made from a name and its parent,
    // so each level adds "d/" to the path.
    Chain chain {RQDirectory::fileWithPath(topPath), nullptr};
    std::shared_ptr<RQDirectory> folder = chain.top;
    for (int level = 0; level < depth; ++level) {
        const auto next = RQDirectory::fileWithName(u"d"_s, *folder);
        // Each folder is added to its parent before it gets children of its own, so the package
        // flag can be found by asking the folders above when the bottom file is added.
        folder->addChild(next);
        folder = next;
    }
    chain.bottomFile = RQFile::fileWithName(u"f"_s, *folder);
    chain.bottomFile->setFileSize(double(content.size()));
    chain.bottomFile->setFileHash(RQHashHelper::sha1ForData(content));
    folder->addChild(chain.bottomFile);
    return chain;
}

} // namespace

// What a folder works out from what lies below it, and its going, reach down a chain far
// deeper than a thread's stack could follow by recursion; so do the package flags, which a
// folder asks of the folders above it as each child is added.
TEST(RQDirectoryTest, AChainDeeperThanAnyStackIsSizedDigestedFlaggedAndLetGo)
{
    // Four chains of this depth, 400000 folders in all, are built and released in this one test.
    constexpr int depth = 100000;
    Chain first = chainOf(u"/a"_s, depth, "x"_ba);
    // second matches first in every name and byte, so their digests must agree. other differs only
    // in its bottom file's content, "y", and that alone must change the top digest.
    const Chain second = chainOf(u"/b"_s, depth, "x"_ba);
    const Chain other = chainOf(u"/c"_s, depth, "y"_ba);
    // Only the top folder's name ends in ".framework"; its package flag must reach a file 100000
    // levels below.
    const Chain package = chainOf(u"/p.framework"_s, depth, "x"_ba);

    EXPECT_FALSE(first.top->isEmpty());
    // The whole chain holds one byte, the single "x" in the bottom file.
    EXPECT_EQ(first.top->fileSize(), 1.0);
    EXPECT_EQ(first.top->digest(), second.top->digest());
    EXPECT_NE(first.top->digest(), other.top->digest());
    EXPECT_TRUE(package.bottomFile->inPackage());
    EXPECT_FALSE(first.bottomFile->inPackage());
    // Set after the whole chain was built, so the flag must reach a file that was added long
    // before it was set.
    first.top->setIsNetworkVolume(true);
    EXPECT_TRUE(first.bottomFile->isNetworkItem());

    // A file held elsewhere outlives its chain and keeps its whole path.
    const std::shared_ptr<RQFile> kept = first.bottomFile;
    const QString path = kept->path();
    // The path is "/a/", then "d/" for each of the 100000 levels, then "f": 3 + 200000 + 1 =
    // 200004 characters.
    EXPECT_EQ(path.size(), qsizetype(u"/a/"_s.size() + 2 * depth + 1));
    // Assigning an empty Chain releases the top folder, and with it every folder down the chain,
    // while kept still holds the file.
    first = {};
    EXPECT_EQ(kept->path(), path);
    // With its folders gone, the file reports no parent yet still answers with the path it had.
    EXPECT_EQ(kept->parent(), nullptr);
}

TEST(RQDirectoryTest, EmptinessFollowsTheChildren)
{
    auto folder = RQDirectory::fileWithPath(u"/f"_s);
    EXPECT_TRUE(folder->isEmpty());
    // A folder with no children hashes like an empty string, so all such folders share one digest.
    EXPECT_EQ(folder->fileHash(), RQHashHelper::sha1ForString(QString()));

    auto inner = RQDirectory::fileWithPath(u"/f/inner"_s);
    inner->addChild(fileWithDigest(u"/f/inner/a"_s, QByteArray()));
    folder->addChild(inner);
    folder->addChild(fileWithDigest(u"/f/b"_s, QByteArray()));
    // A subfolder holding only zero-byte files counts as empty, and so does the folder above it.
    EXPECT_TRUE(folder->isEmpty()) << "only empty files below";

    folder->addChild(fileWithDigest(u"/f/c"_s, "x"_ba));
    EXPECT_FALSE(folder->isEmpty());
}

TEST(RQDirectoryTest, EmptinessOnceAskedFollowsChangesFarBelow)
{
    auto top = RQDirectory::fileWithPath(u"/t"_s);
    auto middle = RQDirectory::fileWithPath(u"/t/m"_s);
    auto bottom = RQDirectory::fileWithPath(u"/t/m/b"_s);
    auto later = RQDirectory::fileWithPath(u"/t/z"_s);
    top->addChild(middle);
    top->addChild(later);
    middle->addChild(bottom);
    bottom->addChild(fileWithDigest(u"/t/m/b/empty"_s, QByteArray()));
    // This first answer must not stick: additions and removals two levels down, or in a sibling
    // that was never looked at, must still change what top reports later.
    EXPECT_TRUE(top->isEmpty());

    const auto full = fileWithDigest(u"/t/m/b/full"_s, "x"_ba);
    bottom->addChild(full);
    EXPECT_FALSE(top->isEmpty()) << "a file added two folders down";
    // Asked "no" while the later folder was never looked at; a change in it must still count.
    later->addChild(fileWithDigest(u"/t/z/more"_s, "y"_ba));
    // Once full is gone, the only non-empty file lies under later, so top stays non-empty while
    // middle becomes empty.
    bottom->removeChild(full);
    EXPECT_FALSE(top->isEmpty()) << "the later folder holds a file now";
    EXPECT_TRUE(middle->isEmpty()) << "the one non-empty file was taken out";
    // front() is later's only child, the "y" file, so nothing non-empty remains anywhere below
    // top.
    later->removeChild(later->children().front());
    EXPECT_TRUE(top->isEmpty());
}

TEST(RQDirectoryTest, SizeCountsChildrenRemovedAndIgnoredBytes)
{
    auto folder = RQDirectory::fileWithPath(u"/f"_s);
    auto inner = RQDirectory::fileWithPath(u"/f/inner"_s);
    inner->addChild(fileWithDigest(u"/f/inner/a"_s, "12345"_ba));
    // inner now counts 5 bytes of content plus 100 ignored bytes, 105 in all.
    inner->addIgnoredSize(100);
    auto removed = fileWithDigest(u"/f/b"_s, "123"_ba);
    folder->addChild(inner);
    folder->addChild(removed);
    // The removed file's 3 bytes still count toward the folder: 105 + 3 = 108, though only one
    // child is left.
    folder->removeChild(removed);
    EXPECT_EQ(removed->parent(), nullptr);
    EXPECT_EQ(folder->children().size(), 1u);
    EXPECT_DOUBLE_EQ(folder->removedFileSizes(), 3);
    EXPECT_DOUBLE_EQ(folder->fileSize(), 108);
}

TEST(RQDirectoryTest, FrameworkMarksEveryChildAsInPackage)
{
    auto plain = RQDirectory::fileWithPath(u"/p"_s);
    auto framework = RQDirectory::fileWithPath(u"/p/Kit.framework"_s);
    // framework hangs from plain before its children arrive, so they can find the package above
    // them.
    plain->addChild(framework);
    auto first = RQFile::fileWithPath(u"/p/Kit.framework/a"_s);
    auto inner = RQDirectory::fileWithPath(u"/p/Kit.framework/Versions"_s);
    framework->addChild(first);
    framework->addChild(inner);
    auto deep = RQFile::fileWithPath(u"/p/Kit.framework/Versions/b"_s);
    inner->addChild(deep);
    EXPECT_FALSE(plain->isPackage());
    EXPECT_TRUE(framework->isPackage());
    EXPECT_TRUE(first->inPackage());
    // Versions has no ".framework" in its name, yet it counts as a package because it lies inside
    // one.
    EXPECT_TRUE(inner->isPackage());
    EXPECT_TRUE(deep->inPackage());

    framework->removeChild(first);
    // Once detached, the file has no package above it.
    EXPECT_FALSE(first->inPackage());
}

TEST(RQDirectoryTest, NetworkVolumeFlagReachesEveryDescendant)
{
    auto root = RQDirectory::fileWithPath(u"/net"_s);
    // Set before any child exists; folders and files added later must still pick the flag up.
    root->setIsNetworkVolume(true);
    auto folder = RQDirectory::fileWithPath(u"/net/f"_s);
    root->addChild(folder);
    auto file = RQFile::fileWithPath(u"/net/f/a"_s);
    folder->addChild(file);
    EXPECT_TRUE(folder->isNetworkVolume());
    EXPECT_TRUE(folder->isNetworkItem());
    EXPECT_TRUE(file->isNetworkItem());

    // Clearing the flag at the root must reach the file two levels down.
    root->setIsNetworkVolume(false);
    EXPECT_FALSE(file->isNetworkItem());
}

TEST(RQDirectoryTest, DigestCoversEachChildsNameAndDigestInOrder)
{
    using Children = std::vector<std::pair<QString, QByteArray>>;
    // Each child's path is the folder path plus its name, so the folder path must end in "/".
    const auto folderOf = [](const QString &path, const Children &children) {
        auto folder = RQDirectory::fileWithPath(path);
        for (const auto &[name, content] : children)
            folder->addChild(fileWithDigest(path + name, content));
        return folder;
    };
    const Children reference = {{u"a"_s, "one"_ba}, {u"b"_s, "two"_ba}};
    const auto folder = folderOf(u"/f/"_s, reference);
    struct Case
    {
        const char *name;
        Children children;
        bool equal;
    };
    const Case cases[] = {
        {"the same names and contents", reference, true},
        {"a child renamed", {{u"a"_s, "one"_ba}, {u"c"_s, "two"_ba}}, false},
        {"the contents swapped", {{u"a"_s, "two"_ba}, {u"b"_s, "one"_ba}}, false},
    };
    // Each case is built under "/g/" and the reference under "/f/"; an equal case shows the
    // folder's own path is left out of its digest.
    for (const Case &entry : cases)
        EXPECT_EQ(folderOf(u"/g/"_s, entry.children)->fileHash() == folder->fileHash(), entry.equal) << entry.name;

    // A subfolder counts by its name too.
    auto outer = RQDirectory::fileWithPath(u"/o/"_s);
    outer->addChild(folderOf(u"/o/inner/"_s, reference));
    auto renamedOuter = RQDirectory::fileWithPath(u"/p/"_s);
    renamedOuter->addChild(folderOf(u"/p/other/"_s, reference));
    auto sameOuter = RQDirectory::fileWithPath(u"/q/"_s);
    sameOuter->addChild(folderOf(u"/q/inner/"_s, reference));
    // The two subfolders hold the same files and differ only in their names, "inner" and "other".
    EXPECT_NE(outer->fileHash(), renamedOuter->fileHash());
    // sameOuter differs from outer only in its own path, which must not count.
    EXPECT_EQ(outer->fileHash(), sameOuter->fileHash());
}

// A folder may only share its digest with a folder whose content is the same in full.
TEST(RQDirectoryTest, FoldersWithUncomparedContentNeverShareADigest)
{
    using Filler = std::function<void(RQDirectory &, const QString &)>;
    struct Case
    {
        const char *name;
        Filler fill;
        bool equal;
    };
    const Case cases[] = {
        {"equal files", [](RQDirectory &f, const QString &p) { f.addChild(fileWithDigest(p + u"a"_s, "same"_ba)); }, true},
        {"a file nobody's size matched",
         [](RQDirectory &f, const QString &p) {
             f.addChild(fileWithDigest(p + u"a"_s, "same"_ba));
             f.addChild(fileWithoutDigest(p + u"b"_s, 10));
         },
         false},
        {"a device or unreadable file", [](RQDirectory &f, const QString &p) { f.addChild(fileWithoutDigest(p + u"dev"_s, 0)); }, false},
        {"the same link", [](RQDirectory &f, const QString &p) { f.addChild(RQSymbolicLink::linkWithPath(p + u"l"_s, u"../t"_s)); }, true},
        {"content not compared",
         [](RQDirectory &f, const QString &p) {
             f.addChild(fileWithDigest(p + u"a"_s, "same"_ba));
             // Marking comes after the child was added and still leaves the folder matching
             // nothing.
             f.markContentNotCompared();
         },
         false},
        {"a subfolder with uncompared content",
         [](RQDirectory &f, const QString &p) {
             auto inner = RQDirectory::fileWithPath(p + u"inner"_s);
             // A single undigested file one level down is enough to make the outer folder
             // unmatched.
             inner->addChild(fileWithoutDigest(p + u"inner/x"_s, 5));
             f.addChild(inner);
         },
         false},
    };
    // Every case fills two folders at different paths in the same way; equal says whether their
    // digests must agree.
    for (const auto &entry : cases) {
        auto first = RQDirectory::fileWithPath(u"/one/"_s);
        auto second = RQDirectory::fileWithPath(u"/two/"_s);
        entry.fill(*first, first->path());
        entry.fill(*second, second->path());
        EXPECT_EQ(first->fileHash() == second->fileHash(), entry.equal) << entry.name;
        EXPECT_EQ(first->fileHash(), first->fileHash()) << entry.name << ": the digest is kept";
        // 40 characters, the length of a SHA-1 in hex, even for folders that match nothing.
        EXPECT_EQ(first->fileHash().size(), 40) << entry.name;
    }
}

TEST(RQDirectoryTest, LinksMatchByTargetOnly)
{
    auto first = RQDirectory::fileWithPath(u"/one"_s);
    auto second = RQDirectory::fileWithPath(u"/two"_s);
    first->addChild(RQSymbolicLink::linkWithPath(u"/one/l"_s, u"target-a"_s));
    second->addChild(RQSymbolicLink::linkWithPath(u"/two/l"_s, u"target-b"_s));
    // The same name and differing targets must give differing digests.
    EXPECT_NE(first->fileHash(), second->fileHash());

    // A link never matches a file whose content is the link's target text.
    auto linkFolder = RQDirectory::fileWithPath(u"/three"_s);
    auto fileFolder = RQDirectory::fileWithPath(u"/four"_s);
    linkFolder->addChild(RQSymbolicLink::linkWithPath(u"/three/l"_s, u"text"_s));
    fileFolder->addChild(fileWithDigest(u"/four/l"_s, "text"_ba));
    EXPECT_NE(linkFolder->fileHash(), fileFolder->fileHash());
    EXPECT_TRUE(RQSymbolicLink::linkWithPath(u"/l"_s, u"t"_s)->fileHash().isEmpty())
        << "links are never digested themselves";
}
