#include "platform/FolderReading.h"

#include "platform/DecodedName.h"
#include "platform/EntryDescription.h"
#include "platform/EscapedBytes.h"
#include "platform/LongPathOpening.h"
#include "platform/WalkDescriptorReserve.h"

#include <QUtf8StringView>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <limits>
#include <thread>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough for any listing chunk.
constexpr std::size_t listingBufferSize = 64 * 1024;
// Positions only steer the reading ahead, so below this depth they may tie; a chain of
// thousands of folders would otherwise copy thousands of indexes per folder.
constexpr std::size_t maximumPositionLength = 16;

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool lacksDescriptors()
{
    return errno == EMFILE || errno == ENFILE;
}

// Why a folder could not be opened, from the errno of the failed open.
DirectoryEntry::PassedOver openFailure()
{
    return lacksDescriptors() ? DirectoryEntry::PassedOver::DescriptorLimit
                              : DirectoryEntry::PassedOver::UnreadableEntry;
}

// The subfolder's path, with room for the names its entries' paths are made with.
std::string subfolderPath(const std::string &path)
{
    std::string folderPath;
    folderPath.reserve(path.size() + 1 + NAME_MAX);
    folderPath = path;
    folderPath += '/';
    return folderPath;
}

// Where an entry has no name.
constexpr std::uint32_t noName = std::numeric_limits<std::uint32_t>::max();

// The UTF-8 name into the string, in the room it has when the name is ASCII, as nearly every
// name is: a walk hands out a million names through one string without allocating one.
void assignUtf8(QString &text, const char *name)
{
    const std::size_t length = std::strlen(name);
    const auto *bytes = reinterpret_cast<const unsigned char *>(name);
    if (std::any_of(bytes, bytes + length, [](unsigned char byte) { return byte >= 0x80; })) {
        text = decodedName(QByteArrayView(name, static_cast<qsizetype>(length)));
        return;
    }
    text.resize(static_cast<qsizetype>(length));
    std::copy(bytes, bytes + length, reinterpret_cast<char16_t *>(text.data()));
}

// A thread keeps its buffers for listing from folder to folder, but not those of a huge folder.
constexpr std::size_t largestKeptBuffer = std::size_t(1) << 20;

template<typename Buffer>
void clearKeepingModestRoom(Buffer &buffer)
{
    buffer.clear();
    if (buffer.capacity() * sizeof(typename Buffer::value_type) > largestKeptBuffer)
        buffer = Buffer();
}

// The name's first eight bytes as a number that compares as they do, NULs past its end.
std::uint64_t leadingBytes(const char *name)
{
    std::uint64_t key = 0;
    bool ended = false;
    for (int index = 0; index < 8; ++index) {
        ended = ended || name[index] == '\0';
        key = key << 8 | (ended ? 0 : static_cast<unsigned char>(name[index]));
    }
    return key;
}

// How many leading bytes all the names share: names made by one program often share many
// ("photo-00041-" and so on).
std::size_t sharedPrefixLength(const char *start, const std::vector<std::uint32_t> &order)
{
    if (order.empty())
        return 0;
    const char *first = start + order.front();
    std::size_t shared = std::strlen(first);
    for (const std::uint32_t offset : order) {
        const char *name = start + offset;
        std::size_t index = 0;
        while (index < shared && name[index] == first[index])
            ++index;
        shared = index;
    }
    return shared;
}

// Byte order, as strcmp gives it. The names are told apart by the eight bytes that follow the
// prefix they all share, taken as one number, and only where those tie by the rest.
void sortByName(const std::string &names, std::vector<std::uint32_t> &order)
{
    struct Keyed
    {
        std::uint64_t leading;
        std::uint32_t offset;
    };
    thread_local std::vector<Keyed> keyed;
    keyed.clear();
    const char *start = names.data();
    const std::size_t shared = sharedPrefixLength(start, order);
    for (const std::uint32_t offset : order)
        keyed.push_back({leadingBytes(start + offset + shared), offset});
    const char *rest = start + shared;
    std::sort(keyed.begin(), keyed.end(), [rest](const Keyed &left, const Keyed &right) {
        if (left.leading != right.leading)
            return left.leading < right.leading;
        return std::strcmp(rest + left.offset, rest + right.offset) < 0;
    });
    for (std::size_t index = 0; index < keyed.size(); ++index)
        order[index] = keyed[index].offset;
    clearKeepingModestRoom(keyed);
}

} // namespace

FolderReading::FolderReading(std::shared_ptr<FileDescriptor> parent, std::string path, int depth,
                             std::vector<std::uint32_t> position)
    : m_parent(std::move(parent)), m_path(std::move(path)), m_depth(depth), m_position(std::move(position))
{
}

FolderReading::FolderReading(std::string path, int depth, std::vector<std::uint32_t> position, std::uint64_t device,
                             std::uint64_t inode)
    : m_path(std::move(path)), m_depth(depth), m_position(std::move(position)), m_isSubfolder(true),
      m_device(device), m_inode(inode)
{
}

bool FolderReading::claim()
{
    State waiting = State::Waiting;
    return m_state.compare_exchange_strong(waiting, State::Claimed, std::memory_order_acquire);
}

bool FolderReading::leave()
{
    State waiting = State::Waiting;
    if (!m_state.compare_exchange_strong(waiting, State::Left, std::memory_order_acquire))
        return false;
    m_parent.reset();
    return true;
}

void FolderReading::waitUntilPublished() const
{
    for (State state = m_state.load(std::memory_order_acquire); state != State::Read;
         state = m_state.load(std::memory_order_acquire))
        m_state.wait(state, std::memory_order_acquire);
}

void FolderReading::read()
{
    const int descriptor = open();
    m_parent.reset();
    if (descriptor >= 0) {
        // Closed at the end of the read unless the subfolders keep it.
        FileDescriptor folder(descriptor);
        // Kept by the thread from folder to folder: grown once, not once a folder. Emptied
        // before as well as after, should a read have been cut short by a failed allocation.
        thread_local std::string names;
        thread_local std::vector<std::uint32_t> order;
        names.clear();
        order.clear();
        if (listNames(descriptor, names, order)) {
            describeNames(descriptor, names, order);
            keepForSubfolders(folder);
        } else {
            m_failure = DirectoryEntry::PassedOver::UnreadableEntry;
            m_failureError = errno;
        }
        clearKeepingModestRoom(names);
        clearKeepingModestRoom(order);
    }
    // Assigning {} would keep the storage.
    m_path.clear();
    m_path.shrink_to_fit();
    m_position = std::vector<std::uint32_t>();
}

void FolderReading::keepForSubfolders(FileDescriptor &descriptor)
{
    if (m_subfolders.empty() || !WalkDescriptorReserve::take())
        return;
    const auto giveBack = [](FileDescriptor *held) {
        delete held;
        WalkDescriptorReserve::giveBack();
    };
    const auto kept = std::shared_ptr<FileDescriptor>(new FileDescriptor(descriptor.release()), giveBack);
    for (const auto &subfolder : m_subfolders)
        subfolder->m_parent = kept;
}

void FolderReading::publish()
{
    m_state.store(State::Read, std::memory_order_release);
    m_state.notify_all();
}

void FolderReading::release()
{
    m_entries = std::vector<DirectoryEntry>();
    m_nameStarts = std::vector<std::uint32_t>();
    m_names = std::string();
    m_subfolders = std::vector<std::shared_ptr<FolderReading>>();
}

int FolderReading::open()
{
    // The folder's own descriptor is one of its thread's; only keeping it takes from the walks'
    // share (see keepForSubfolders).
    const int descriptor = openWhenDescriptorsAllow([this] {
        if (m_parent) {
            const std::size_t nameStart = m_path.find_last_of('/', m_path.size() - 2) + 1;
            const std::string name = m_path.substr(nameStart, m_path.size() - 1 - nameStart);
            return ::openat(m_parent->get(), name.c_str(), folderFlags | O_NOFOLLOW);
        }
        return m_isSubfolder ? openByPath() : ::open(m_path.c_str(), folderFlags);
    });
    if (descriptor < 0) {
        m_missingRoot = !m_parent && !m_isSubfolder && (errno == ENOENT || errno == ENOTDIR);
        m_failure = openFailure();
        m_failureError = errno;
        if (m_failure == DirectoryEntry::PassedOver::DescriptorLimit)
            WalkDescriptorReserve::noteShortage();
    }
    return descriptor;
}

int FolderReading::openByPath()
{
    const std::string_view path(m_path.data(), m_path.size() - 1);
    const int descriptor = LongPathOpening::open(path, folderFlags | O_NOFOLLOW);
    if (descriptor < 0)
        return -1;
    struct stat values {};
    if (::fstat(descriptor, &values) != 0 || values.st_dev != m_device || values.st_ino != m_inode) {
        // Another folder has taken its place since its parent was read.
        ::close(descriptor);
        errno = ENOENT;
        return -1;
    }
    return descriptor;
}

template<typename Open>
int FolderReading::openWhenDescriptorsAllow(Open open)
{
    // A scan leaves the rest of the process a spare, which it may hold all of for a moment.
    constexpr int attempts = 20;
    constexpr auto pause = std::chrono::milliseconds(5);
    int descriptor = open();
    for (int attempt = 1; descriptor < 0 && lacksDescriptors() && attempt < attempts; ++attempt) {
        std::this_thread::sleep_for(pause);
        descriptor = open();
    }
    return descriptor;
}

bool FolderReading::listNames(int descriptor, std::string &names, std::vector<std::uint32_t> &order) const
{
    thread_local std::vector<char> buffer(listingBufferSize);
    for (;;) {
        const ssize_t count = ::getdents64(descriptor, buffer.data(), buffer.size());
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t offset = 0; offset < count;) {
            const auto *record = reinterpret_cast<const struct dirent64 *>(buffer.data() + offset);
            offset += record->d_reclen;
            const char *name = record->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            order.push_back(static_cast<std::uint32_t>(names.size()));
            names.append(name, std::strlen(name) + 1);
        }
    }
    sortByName(names, order);
    return true;
}

void FolderReading::describeNames(int folderDescriptor, const std::string &names,
                                  const std::vector<std::uint32_t> &order)
{
    m_entries.reserve(order.size());
    m_nameStarts.reserve(order.size());
    m_names.reserve(names.size());
    // Each entry's path is made in the folder's own path, which goes after the read: a copy
    // per folder would cost as much as its path is long, at every level of a deep branch.
    const std::size_t folderPathLength = m_path.size();
    for (const std::uint32_t offset : order)
        addEntry(folderDescriptor, names.data() + offset, folderPathLength);
}

void FolderReading::addEntry(int folderDescriptor, const char *name, std::size_t folderPathLength)
{
    const std::size_t nameLength = std::strlen(name);
    if (name[0] == '.') {
        addNamelessNote(DirectoryEntry::PassedOver::HiddenEntry);
        return;
    }
    if (!QUtf8StringView(name, static_cast<qsizetype>(nameLength)).isValidUtf8()) {
        // Named by its bytes escaped, which is valid UTF-8, for the log line.
        m_entries.push_back(DirectoryEntry::note(DirectoryEntry::PassedOver::UnrepresentableName, m_depth));
        m_nameStarts.push_back(static_cast<std::uint32_t>(m_names.size()));
        m_names += escapedBytes(std::string_view(name, nameLength)).toStdString();
        m_names += '\0';
        return;
    }
    std::string &fullPath = m_path;
    fullPath.resize(folderPathLength);
    fullPath.append(name, nameLength);
    DirectoryEntry &entry = m_entries.emplace_back();
    m_nameStarts.push_back(static_cast<std::uint32_t>(m_names.size()));
    m_names.append(name, nameLength + 1);
    if (!describeEntry(folderDescriptor, name, AT_SYMLINK_NOFOLLOW, fullPath, m_depth, entry)) {
        entry = DirectoryEntry::note(DirectoryEntry::PassedOver::UnreadableEntry, m_depth, errno);
        return;
    }
    if (entry.type != DirectoryEntry::Type::Directory)
        return;
    std::vector<std::uint32_t> position = m_position;
    if (position.size() < maximumPositionLength)
        position.push_back(static_cast<std::uint32_t>(m_subfolders.size()));
    m_subfolders.push_back(std::make_shared<FolderReading>(subfolderPath(fullPath), m_depth + 1, std::move(position),
                                                           entry.device, entry.inode));
}

void FolderReading::addNamelessNote(DirectoryEntry::PassedOver reason)
{
    m_entries.push_back(DirectoryEntry::note(reason, m_depth));
    m_nameStarts.push_back(noName);
}

void FolderReading::takeEntry(std::size_t index, DirectoryEntry &entry)
{
    QString name = std::move(entry.name);
    // Exchanged, not moved: a moved-to string gives its old text to the source, and each
    // folder of a deep branch would keep what was handed out from it.
    entry = std::exchange(m_entries[index], DirectoryEntry());
    if (m_nameStarts[index] == noName)
        return;
    entry.name = std::move(name);
    assignUtf8(entry.name, m_names.data() + m_nameStarts[index]);
}
