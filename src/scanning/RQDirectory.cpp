#include "scanning/RQDirectory.h"

#include "photolibraries/RQPhotosLibrary.h"
#include "photolibraries/RQiPhotoLibrary.h"
#include "platform/FileTypeInfo.h"
#include "foundation/RQStringPath.h"
#include "scanning/Sha1Hasher.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A digest that no folder content can produce: the SHA-1 of a tagged, never repeated counter.
Sha1Digest uniqueFolderDigest()
{
    static std::atomic<quint64> counter = 0;
    const QByteArray seed = "\0marrowick-uncompared-folder\0"_ba + QByteArray::number(counter.fetch_add(1));
    return Sha1Hasher::digest(seed.constData(), static_cast<std::size_t>(seed.size()));
}

} // namespace

std::shared_ptr<RQDirectory> RQDirectory::fileWithPath(const QString &path)
{
    return make<RQDirectory>(path, QUrl());
}

std::shared_ptr<RQDirectory> RQDirectory::fileWithURL(const QUrl &url)
{
    return make<RQDirectory>(url.path(), url);
}

std::shared_ptr<RQDirectory> RQDirectory::fileWithName(const QString &name, RQDirectory &folder)
{
    return makeInFolder<RQDirectory>(name, folder);
}

RQDirectory::~RQDirectory()
{
    // The subfolders that go with this one, deepest first, with a stack of their own: the items
    // held elsewhere take their paths while every folder above them is still here, and each
    // subfolder is emptied before it goes, so that no folder's going reaches into another's. The
    // paths are made as the tree goes, not all before it, so that they and the tree are never
    // held whole at once.
    struct Level
    {
        RQDirectory *folder;
        std::size_t nextChild;
    };
    std::vector<Level> levels = {{this, 0}};
    while (!levels.empty()) {
        Level &level = levels.back();
        Children &children = level.folder->m_children;
        if (level.nextChild == children.size()) {
            levels.pop_back();
            if (!levels.empty())
                levels.back().folder->m_children[levels.back().nextChild - 1].reset();
            continue;
        }
        std::shared_ptr<RQFile> &child = children[level.nextChild++];
        if (!child || child->m_parent != level.folder)
            continue;
        if (child.use_count() > 1)
            child->leaveParent();
        else if (child->isDirectory())
            levels.push_back({static_cast<RQDirectory *>(child.get()), 0});
        else
            child.reset();
    }
}

bool RQDirectory::answerOf(bool RQDirectory::*checked, bool RQDirectory::*stored,
                           bool (RQDirectory::*determine)() const) const
{
    if (this->*checked)
        return this->*stored;
    // The folders above that have not settled their answer, nearest first; nearly always none.
    std::vector<const RQDirectory *> unsettled;
    const RQDirectory *above = m_parent;
    for (; above && !(above->*checked); above = above->m_parent)
        unsettled.push_back(above);
    bool parentAnswer = above && above->*stored;
    for (auto folder = unsettled.crbegin(); folder != unsettled.crend(); ++folder)
        parentAnswer = (*folder)->settleAnswer(parentAnswer, checked, stored, determine);
    return settleAnswer(parentAnswer, checked, stored, determine);
}

bool RQDirectory::settleAnswer(bool parentAnswer, bool RQDirectory::*checked, bool RQDirectory::*stored,
                               bool (RQDirectory::*determine)() const) const
{
    if (!parentAnswer)
        return (this->*determine)();
    // Kept as settled, so that a deep branch inside a package asks no further than its parent;
    // the folder that takes it out of its parent settles it afresh (see removeChild).
    const_cast<RQDirectory *>(this)->*checked = true;
    return this->*stored;
}

void RQDirectory::addChild(const std::shared_ptr<RQFile> &child)
{
    child->setParent(this);
    child->setIsNetworkItem(isNetworkVolume());
    // Only a folder says it is one, so no checked cast is needed: this runs for every item.
    auto *childFolder = child->isDirectory() ? static_cast<RQDirectory *>(child.get()) : nullptr;
    if (isIPhotoLibrary()) {
        child->setInIPhotoLibrary(true);
        if (childFolder)
            childFolder->setIsIPhotoLibrary(true);
    }
    if (isPhotosLibrary()) {
        child->setInPhotosLibrary(true);
        if (childFolder)
            childFolder->setIsPhotosLibrary(true);
    }
    if (isPackage()) {
        child->setInPackage(true);
        if (childFolder)
            childFolder->setIsPackage(true);
    }
    m_children.push_back(child);
    // A folder above one never asked cannot hold a "yes": that would have asked every folder
    // below it. A "no" stays true when something is added.
    forgetEmptiness(true);
}

void RQDirectory::setOwnDevice(std::uint64_t device)
{
    if (device == m_device)
        return;
    for (const auto &child : m_children) {
        if (!child->isDirectory() && child->m_parent == this && !child->hasFlag(DeviceKeptApart)) {
            child->seldom().device = m_device;
            child->setFlag(DeviceKeptApart, true);
        }
    }
    m_device = device;
}

void RQDirectory::addChildren(const std::vector<std::shared_ptr<RQFile>> &children)
{
    for (const auto &child : children)
        addChild(child);
}

void RQDirectory::removeChild(const RQFile &removed)
{
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [&removed](const auto &child) { return child.get() == &removed; });
    if (found == m_children.end())
        return;
    // Held here until the folder has let it go.
    const std::shared_ptr<RQFile> child = *found;
    child->leaveParent();
    m_removedFileSizes += child->fileSize();
    auto *childFolder = dynamic_cast<RQDirectory *>(child.get());
    if (childFolder)
        childFolder->forgetSettledAnswers();
    if (isIPhotoLibrary()) {
        child->setInIPhotoLibrary(false);
        if (childFolder)
            childFolder->setIsIPhotoLibrary(false);
    }
    if (isPackage()) {
        child->setInPackage(false);
        if (childFolder)
            childFolder->setIsPackage(false);
    }
    m_children.erase(found);
    forgetEmptiness(false);
}

void RQDirectory::forgetSettledAnswers()
{
    m_checkedIsPackage = false;
    m_checkedIsPhotolibrary = false;
    m_checkedIsPhotoslibrary = false;
}

void RQDirectory::forgetEmptiness(bool untilUnasked)
{
    for (RQDirectory *folder = this; folder; folder = folder->m_parent) {
        if (untilUnasked && !folder->m_checkedIsEmpty)
            return;
        folder->m_checkedIsEmpty = false;
    }
}

bool RQDirectory::hasChildWithoutDigest() const
{
    return std::any_of(m_children.cbegin(), m_children.cend(),
                       [](const auto &child) { return !child->folderDigestContribution(); });
}

template<typename Unsettled, typename Settle>
void RQDirectory::settleFromTheBottom(Unsettled unsettled, Settle settle) const
{
    // Each open folder with the index of its next child.
    std::vector<std::pair<const RQDirectory *, std::size_t>> open = {{this, 0}};
    while (!open.empty()) {
        const auto [folder, next] = open.back();
        const Children &children = folder->m_children;
        std::size_t index = next;
        while (index < children.size()
               && !(children[index]->isDirectory() && unsettled(static_cast<const RQDirectory &>(*children[index]))))
            ++index;
        if (index == children.size()) {
            settle(*folder);
            open.pop_back();
            continue;
        }
        open.back().second = index + 1;
        open.emplace_back(static_cast<const RQDirectory *>(children[index].get()), 0);
    }
}

Sha1Digest RQDirectory::digest() const
{
    if (!m_directoryHash) {
        settleFromTheBottom(
            [](const RQDirectory &folder) { return !folder.m_directoryHash; },
            [](const RQDirectory &folder) { folder.m_directoryHash = folder.digestOfSettledChildren(); });
    }
    return *m_directoryHash;
}

Sha1Digest RQDirectory::digestOfSettledChildren() const
{
    if (m_contentNotCompared || hasChildWithoutDigest())
        return uniqueFolderDigest();
    // Each child by its name, its kind and its digest, so that equal content under other names,
    // or a file whose bytes are a folder's digest input, is not a copy: the name's bytes, a NUL
    // (which no name holds), the kind's letter, then the 40 characters of the digest.
    // Gathered in blocks: one digest call per child costs more than the child's bytes.
    constexpr qsizetype blockSize = 64 * 1024;
    Sha1Hasher hasher;
    QByteArray text;
    text.reserve(blockSize);
    const auto digestText = [&hasher, &text] {
        hasher.update(text.constData(), static_cast<std::size_t>(text.size()));
        text.resize(0);
    };
    for (const auto &child : m_children) {
        // The name as it stands in the folder, in UTF-8 (the scan passes over names that are
        // not), which is the name's bytes.
        child->appendNameInFolderUtf8(text);
        text += '\0';
        text += child->folderDigestKind();
        char hex[40];
        child->folderDigestContribution()->writeHex(hex);
        text.append(hex, sizeof hex);
        if (text.size() >= blockSize)
            digestText();
    }
    digestText();
    return hasher.finish();
}

QString RQDirectory::fileHash() const
{
    return digest().toHex();
}

double RQDirectory::fileSize() const
{
    if (m_directoryFileSize != 0)
        return m_directoryFileSize;
    // A total of 0 is not kept as known, so within this pass each subfolder's total is read as
    // it was just made: asked again, a subfolder of 0 would be summed again at every level.
    settleFromTheBottom([](const RQDirectory &folder) { return folder.m_directoryFileSize == 0; },
                        [](const RQDirectory &folder) {
                            double total = 0;
                            for (const auto &child : folder.m_children) {
                                total += child->isDirectory()
                                             ? static_cast<const RQDirectory &>(*child).m_directoryFileSize
                                             : child->fileSize();
                            }
                            folder.m_directoryFileSize = total + folder.m_removedFileSizes + folder.m_ignoredSize;
                        });
    return m_directoryFileSize;
}

bool RQDirectory::isEmpty() const
{
    if (!m_checkedIsEmpty) {
        settleFromTheBottom([](const RQDirectory &folder) { return !folder.m_checkedIsEmpty; },
                            [](const RQDirectory &folder) {
                                const Children &children = folder.m_children;
                                const auto isEmpty = [](const auto &child) { return child->isEmpty(); };
                                folder.m_isEmptyAnswer = std::all_of(children.cbegin(), children.cend(), isEmpty);
                                folder.m_checkedIsEmpty = true;
                            });
    }
    return m_isEmptyAnswer;
}

bool RQDirectory::isPackage() const
{
    return answerOf(&RQDirectory::m_checkedIsPackage, &RQDirectory::m_isPackage, &RQDirectory::determineIsPackage);
}

bool RQDirectory::determineIsPackage() const
{
    m_checkedIsPackage = true;
    static const QStringList packageExtensions = {u"framework"_s, u"pbxindex"_s, u"pbxstring"_s,
                                                  u"xcarchive"_s};
    if (packageExtensions.contains(FileTypeInfo::extensionView(nameInFolder()).toString().toLower()))
        m_isPackage = true;
    return m_isPackage;
}

bool RQDirectory::isIPhotoLibrary() const
{
    return answerOf(&RQDirectory::m_checkedIsPhotolibrary, &RQDirectory::m_isIPhotoLibrary,
                    &RQDirectory::determineIsIPhotoLibrary);
}

bool RQDirectory::determineIsIPhotoLibrary() const
{
    m_checkedIsPhotolibrary = true;
    const QStringList libraries = iPhotoPaths();
    if (std::any_of(libraries.cbegin(), libraries.cend(),
                    [this](const QString &library) { return rq_isEqualToPath(path(), library); }))
        m_isIPhotoLibrary = true;
    return m_isIPhotoLibrary;
}

bool RQDirectory::isPhotosLibrary() const
{
    return answerOf(&RQDirectory::m_checkedIsPhotoslibrary, &RQDirectory::m_isPhotosLibrary,
                    &RQDirectory::determineIsPhotosLibrary);
}

bool RQDirectory::determineIsPhotosLibrary() const
{
    m_checkedIsPhotoslibrary = true;
    // Only the extension decides, so the name serves and no path is made for every folder.
    m_isPhotosLibrary = RQPhotosLibrary::sharedInstance().pathIsPhotoLibrary(nameInFolder());
    return m_isPhotosLibrary;
}

void RQDirectory::setIsNetworkVolume(bool value)
{
    // Down the subtree with a list of its own, as far as the folders differ.
    std::vector<RQDirectory *> pending = {this};
    while (!pending.empty()) {
        RQDirectory *folder = pending.back();
        pending.pop_back();
        if (value == folder->m_isNetworkVolume)
            continue;
        folder->m_isNetworkVolume = value;
        for (const auto &child : folder->m_children) {
            if (child->isDirectory())
                pending.push_back(static_cast<RQDirectory *>(child.get()));
            else
                child->setIsNetworkItem(value);
        }
    }
}

void RQDirectory::setIsNetworkItem(bool value)
{
    RQFile::setIsNetworkItem(value);
    setIsNetworkVolume(value);
}

QStringList RQDirectory::iPhotoPaths() const
{
    return RQiPhotoLibrary::sharedInstance().libraryPaths();
}

QString RQDirectory::description() const
{
    return u"<RQDirectory %1, path=%2, hash=%3, fileSize=%4>"_s.arg(
        addressText(), path(), fileHash(), QString::number(fileSize(), 'f', 6));
}
