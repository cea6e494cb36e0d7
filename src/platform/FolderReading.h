#pragma once

#include "platform/DirectoryWalker.h"
#include "platform/FileDescriptor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One folder of a walk, read by whichever thread claims it first: opened relative to its
// parent's descriptor, or by its path when the parent kept none, listed whole, its entries
// sorted by the bytes of their names and described. The walk's own thread and the helpers that
// read ahead of it race to claim a folder; the walk waits for a folder a helper claimed, and
// leaves one it skips.
// A folder's descriptor is held by its subfolders until each is opened (or left), and closed
// when the last one is, on whichever thread that is: so the walk's branch holds at most one
// descriptor a level, as a walk on one thread does, and a folder without subfolders none once
// read. The descriptors kept so come from the walks' share (see WalkDescriptorReserve); when it
// is all held, the folder is closed once read and its subfolders are opened by path, each then
// checked to be the folder its parent described.
class FolderReading final
{
public:
    // path: the folder's path in bytes, ending with "/"; depth: that of its entries.
    // parent: the descriptor its name is opened in; none for a root, which is opened by its
    // path, a link to a folder being taken as that folder. A subfolder is given its device
    // and inode as its parent described it, and none as its parent until the parent is read.
    // position: the index of the folder
    // among its parent's subfolders, after those of its parent's and so on up to the root (up
    // to a fixed depth): folders compare by their positions in the order the walk meets them.
    FolderReading(std::shared_ptr<FileDescriptor> parent, std::string path, int depth,
                  std::vector<std::uint32_t> position);
    FolderReading(std::string path, int depth, std::vector<std::uint32_t> position, std::uint64_t device,
                  std::uint64_t inode);
    FolderReading(const FolderReading &) = delete;
    FolderReading &operator=(const FolderReading &) = delete;

    // true for the one thread that is to read the folder; false once claimed or left.
    bool claim();
    // The claimant reads the folder, hands its subfolders on, then publishes it, which wakes
    // those waiting for it; from then on only the walk touches it.
    void read();
    void publish();
    void waitUntilPublished() const;
    // true when the folder was not claimed yet: nobody will read it now.
    bool leave();
    // Neither claimed nor left yet; may change at once unless the caller is the walk.
    bool isWaiting() const { return m_state.load(std::memory_order_relaxed) == State::Waiting; }
    // The walk is done with the folder: its entries and subfolders go, though a
    // queue may still hold the folder itself.
    void release();

    // After the read: why the folder could not be read (None once listed), and for a root
    // whether it is missing (then it gives no entry at all).
    DirectoryEntry::PassedOver failure() const { return m_failure; }
    // The errno of the failure.
    int failureError() const { return m_failureError; }
    bool isMissingRoot() const { return m_missingRoot; }
    // The entries in byte order of their names, passed-over notes included.
    std::size_t entryCount() const { return m_entries.size(); }
    // Moves the entry out into the given one, which keeps the room of its name for the entry's
    // name: the names are kept as bytes, and a walk writes each into the one string it hands out.
    void takeEntry(std::size_t index, DirectoryEntry &entry);
    // One for each entry of type Directory, in the same order.
    const std::vector<std::shared_ptr<FolderReading>> &subfolders() const { return m_subfolders; }
    int depth() const { return m_depth; }
    // Until the folder is read.
    const std::vector<std::uint32_t> &position() const { return m_position; }

private:
    enum class State : int { Waiting, Claimed, Read, Left };

    int open();
    // A subfolder whose parent kept no descriptor: by its path, and only if it is still the
    // folder its parent described.
    int openByPath();
    // Waits a little for a descriptor that the rest of the process holds for a moment.
    template<typename Open>
    static int openWhenDescriptorsAllow(Open open);
    // Hands the descriptor to the subfolders, if the walks' share allows one more.
    void keepForSubfolders(FileDescriptor &descriptor);
    bool listNames(int descriptor, std::string &names, std::vector<std::uint32_t> &order) const;
    void describeNames(int folderDescriptor, const std::string &names, const std::vector<std::uint32_t> &order);
    void addEntry(int folderDescriptor, const char *name, std::size_t folderPathLength);
    void addNamelessNote(DirectoryEntry::PassedOver reason);

    std::shared_ptr<FileDescriptor> m_parent;
    // Dropped once read, as is the position: a deep branch keeps neither per level.
    std::string m_path;
    const int m_depth;
    std::vector<std::uint32_t> m_position;
    // For a subfolder, as its parent described it.
    bool m_isSubfolder = false;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    std::atomic<State> m_state = State::Waiting;
    DirectoryEntry::PassedOver m_failure = DirectoryEntry::PassedOver::None;
    int m_failureError = 0;
    bool m_missingRoot = false;
    // The entries, their names left empty, and the names of those that have one: where each
    // begins in m_names, which holds them one after another, each ended by a NUL.
    std::vector<DirectoryEntry> m_entries;
    std::vector<std::uint32_t> m_nameStarts;
    std::string m_names;
    std::vector<std::shared_ptr<FolderReading>> m_subfolders;
};
