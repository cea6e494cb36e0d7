#pragma once

#include "scanning/RQDuplicateFinder.h"
#include "scanning/Sha1Digest.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class RQDirectory;
class RQFile;
struct RQDuplicateFinderScan;

// Stages 2 to 5 of a scan, serial on the scan's thread: groups the items by digest, leaves out
// further names of one file and drops the groups whose members differ in size, drops members
// that lie inside a folder that is itself a member of a group, and makes the RQDuplicateFiles
// with the running totals.
class RQDuplicateFinderGrouping final
{
public:
    // scan: a finished walk and digests, which must outlive the grouping.
    RQDuplicateFinderGrouping(RQDuplicateFinder &finder, const RQDuplicateFinderScan &scan);
    RQDuplicateFinderGrouping(const RQDuplicateFinderGrouping &) = delete;
    RQDuplicateFinderGrouping &operator=(const RQDuplicateFinderGrouping &) = delete;

    RQDuplicateFinder::Groups findGroups();

private:
    struct HashGroup
    {
        Sha1Digest digest;
        std::vector<std::shared_ptr<RQFile>> members;
    };
    struct DigestHash
    {
        std::size_t operator()(const Sha1Digest &digest) const;
    };

    void groupByDigest();
    // The first eight bytes of each digest that two items that may count share (and of the few
    // digests that share only those bytes), sorted. A scan holds millions of items, most of them
    // with a digest of their own: an item whose digest begins otherwise is alone, and gets no group.
    std::vector<std::uint64_t> sharedDigestPrefixes() const;
    // Files first, then folders, each in walk order (the groups' order follows), until the scan
    // is cancelled.
    void forEachFileThenFolder(const std::function<void(const std::shared_ptr<RQFile> &)> &visit) const;
    // Adds the item to the group of its digest, if it has one, may count and may not be alone.
    void addToGroup(const std::shared_ptr<RQFile> &item);
    void dropUnequalGroups();
    void dropNestedMembers();
    // The member lies inside a folder of a kept group (its parent is one, or lies inside one).
    bool liesInDuplicateFolder(const RQFile &member);
    // The folder is one of a kept group's, or lies inside one; each answer is kept, so that the
    // members of a deep branch are judged in time that grows with the folders, not their depth.
    bool isOrLiesInDuplicateFolder(const RQDirectory &folder);
    // The hashes of the paths that two members of the groups share (or seem to), sorted.
    std::vector<std::uint64_t> sharedMemberPathHashes() const;
    RQDuplicateFinder::Groups buildGroups();

    RQDuplicateFinder &m_finder;
    const RQDuplicateFinderScan &m_scan;
    std::vector<std::uint64_t> m_sharedPrefixes;
    // In order of first addition, which decides the member order and so each group's name.
    std::vector<HashGroup> m_hashGroups;
    // Files and folders apart: a file can hold exactly the text a folder's digest is made of.
    std::unordered_map<Sha1Digest, std::size_t, DigestHash> m_fileGroupIndex;
    std::unordered_map<Sha1Digest, std::size_t, DigestHash> m_folderGroupIndex;
    // The folders, outside packages, of the groups kept in stage 3: by identity, not by path,
    // since the paths of a deep branch's folders would take the square of its depth.
    std::unordered_set<const RQFile *> m_dupDirs;
    std::unordered_map<const RQDirectory *, bool> m_liesInDupDir;
};
