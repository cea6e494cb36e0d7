/*
 * Implements the scanned item, which reaches its path in one of two ways: an item made from a path
 * keeps it whole in a Seldom, while one placed by name keeps only its name and builds its path by
 * climbing m_parent until it reaches an ancestor that holds its path. The name and the Seldom
 * pointer share one union word, and HasSeldom decides which member is live, so every access to
 * that word goes through it. Flags, selection and kind share the atomic m_flags, which setFlagBits
 * updates with a compare-exchange loop. A file takes its device from its folder unless
 * DeviceKeptApart says a Seldom holds its own.
 */
#include "scanning/RQFile.h"

#include "platform/FileTypeInfo.h"
#include "platform/SystemLog.h"
#include "scanning/RQContentType.h"
#include "scanning/RQDirectory.h"
#include "foundation/RQStringPath.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// On 64-bit systems: with its reference counts, an item fills a 104-byte block.
static_assert(sizeof(void *) != 8 || sizeof(RQFile) <= 88, "a scan keeps millions of items");

// Union members are not destroyed automatically, so the destructor ends whichever one HasSeldom
// marks as live; once a Seldom exists, it owns the name.
RQFile::~RQFile()
{
    if (hasFlag(HasSeldom))
        delete m_seldom;
    else
        m_name.~RQItemName();
}

std::shared_ptr<RQFile> RQFile::fileWithPath(const QString &path)
{
    return make<RQFile>(path, QUrl());
}

std::shared_ptr<RQFile> RQFile::fileWithURL(const QUrl &url)
{
    return make<RQFile>(url.path(), url);
}

std::shared_ptr<RQFile> RQFile::fileWithName(const QString &name, RQDirectory &folder)
{
    return makeInFolder<RQFile>(name, folder);
}

// Runs after construction, so isDirectory() already answers for the subclass: a folder's "/a/b"
// becomes "/a/b/". HoldsPath stays set from m_flags' initial value.
void RQFile::initWithPath(const QString &path)
{
    QString &heldPath = seldom().path;
    heldPath = path;
    if (isDirectory() && !heldPath.endsWith(u'/'))
        heldPath += u'/';
    setContentTypeFrom(heldPath);
    if (!heldPath.isEmpty() && FileTypeInfo::displayNameView(heldPath).isEmpty())
        SystemLog::debug(u"Missing File Name for path: "_s + heldPath);
}

// Clearing HoldsPath makes the item placed by name, so path() will climb through the folder from
// then on.
void RQFile::initWithName(const QString &name, RQDirectory &folder)
{
    placedName() = RQItemName(name);
    // No other thread has the item yet, so a plain store will do: an atomic exchange would wait
    // for every write the making of the item left pending.
    m_flags.store(m_flags.load(std::memory_order_relaxed) & ~HoldsPath, std::memory_order_relaxed);
    m_parent = &folder;
    setContentTypeFrom(name);
    if (name.isEmpty())
        SystemLog::debug(u"Missing File Name for path: "_s + path());
}

// Needs the chain of placed-by-name folders to end at an item that holds its path. Example:
// "c.txt" in placed folder "b", under a root that holds "/a/": length 5, plus 2 for "b/", plus 3
// gives 10. "c.txt" is written at the end, then "b/" before it, then "/a/" is copied to the front,
// giving "/a/b/c.txt".
QString RQFile::path() const
{
    if (!isPlacedByName())
        return m_seldom->path;
    // Measured first and filled from the end, so that the path is one allocation however deep.
    const bool endsWithSlash = isDirectory();
    qsizetype length = placedName().size() + (endsWithSlash ? 1 : 0);
    const RQFile *top = m_parent;
    for (; top->isPlacedByName(); top = top->m_parent)
        length += top->placedName().size() + 1;
    const QString &topPath = top->m_seldom->path;
    length += topPath.size();

    QString path(length, Qt::Uninitialized);
    QChar *end = path.data() + length;
    const auto prepend = [&end](const RQItemName &name) {
        end -= name.size();
        name.copyTo(end);
    };
    if (endsWithSlash)
        *--end = u'/';
    prepend(placedName());
    for (const RQFile *folder = m_parent; folder->isPlacedByName(); folder = folder->m_parent) {
        *--end = u'/';
        prepend(folder->placedName());
    }
    std::copy(topPath.cbegin(), topPath.cend(), path.data());
    return path;
}

// For "/a/b/", the "/" is chopped and the text after the last "/" gives "b"; a path with no "/"
// has lastIndexOf -1, so it is returned whole.
QString RQFile::nameInFolder() const
{
    if (isPlacedByName())
        return placedName().toString();
    QStringView name(m_seldom->path);
    if (name.endsWith(u'/'))
        name.chop(1);
    return name.sliced(name.lastIndexOf(u'/') + 1).toString();
}

void RQFile::appendNameInFolderUtf8(QByteArray &text) const
{
    if (isPlacedByName())
        placedName().appendUtf8To(text);
    else
        text += nameInFolder().toUtf8();
}

QUrl RQFile::fileURL() const
{
    if (const Supplied *supplied = suppliedIfAny(); supplied && !supplied->fileURL.isEmpty())
        return supplied->fileURL;
    return QUrl::fromLocalFile(path());
}

// The check is isNull, not isEmpty, so a supplied empty name still takes the place of the path's
// display name.
QString RQFile::fileName() const
{
    if (const Supplied *supplied = suppliedIfAny(); supplied && !supplied->fileName.isNull())
        return supplied->fileName;
    const bool placedByName = isPlacedByName();
    const bool missing = placedByName ? placedName().isEmpty() : m_seldom->path.isEmpty();
    if (missing)
        return u"Missing File Name"_s;
    // A name holds no "/", so it is its own last component.
    return placedByName ? placedName().toString() : FileTypeInfo::displayName(m_seldom->path);
}

std::shared_ptr<RQDirectory> RQFile::parent() const
{
    // The parent is alive while it is set: a folder that goes clears it first.
    return m_parent ? m_parent->shared_from_this() : nullptr;
}

// Integer division truncates toward zero, so a negative remainder steps down one more: -1,500,000
// ns gives -1 ms, then -2 ms, which is the floor.
QDateTime RQFile::modificationDate() const
{
    if (!hasFlag(HasModificationDate))
        return {};
    constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;
    // Rounded down, also before 1970, as the seconds and nanoseconds of the file system are.
    std::int64_t milliseconds = m_modificationTimeNs / nanosecondsPerMillisecond;
    if (m_modificationTimeNs % nanosecondsPerMillisecond < 0)
        --milliseconds;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

void RQFile::setModificationDate(const QDateTime &date)
{
    setFlag(HasModificationDate, date.isValid());
    // The date's milliseconds become nanoseconds, so the identity and modificationDate() read the
    // same field.
    m_modificationTimeNs = date.isValid() ? date.toMSecsSinceEpoch() * 1'000'000 : 0;
}

RQFileIdentity RQFile::identity() const
{
    const RQFileIdentity::Kind known = kind();
    if (known == RQFileIdentity::Kind::Unknown)
        return {};
    return {device(), m_inode, static_cast<std::int64_t>(m_size), m_modificationTimeNs, known, m_changeTimeNs};
}

// setDevice compares against the current parent's device, so the parent must be set before this
// call for the device to be shared instead of copied. HasModificationDate is set only for a known
// identity.
void RQFile::setIdentity(const RQFileIdentity &identity)
{
    setDevice(identity.device);
    m_inode = identity.inode;
    m_size = static_cast<double>(identity.size);
    m_modificationTimeNs = identity.modificationTimeNs;
    m_changeTimeNs = identity.changeTimeNs;
    const auto kindBits = static_cast<std::uint16_t>(static_cast<unsigned>(identity.kind) << kindShift);
    setFlagBits(kindMask | HasModificationDate, kindBits | (identity.isKnown() ? HasModificationDate : 0));
}

// A file with no folder and no device of its own answers 0.
std::uint64_t RQFile::device() const
{
    if (isDirectory())
        return static_cast<const RQDirectory *>(this)->m_device;
    if (hasFlag(DeviceKeptApart))
        return m_seldom->device;
    return m_parent ? m_parent->m_device : 0;
}

void RQFile::setDevice(std::uint64_t device)
{
    if (isDirectory()) {
        static_cast<RQDirectory *>(this)->setOwnDevice(device);
        return;
    }
    // With no parent, the comparison is against 0, so any nonzero device gets a Seldom.
    const bool apart = device != (m_parent ? m_parent->m_device : 0);
    if (apart)
        seldom().device = device;
    setFlag(DeviceKeptApart, apart);
}

// The device is read before the parent changes: a file that shared its old folder's device copies
// it into a Seldom instead of taking the new folder's.
void RQFile::setParent(RQDirectory *folder)
{
    const std::uint64_t kept = device();
    m_parent = folder;
    setDevice(kept);
}

// If the exchange fails, it reloads flags with the current value and the new word is recomputed
// from it, so a bit another thread set at the same moment is not lost.
void RQFile::setFlagBits(std::uint16_t mask, std::uint16_t bits)
{
    std::uint16_t flags = m_flags.load(std::memory_order_relaxed);
    std::uint16_t changed = 0;
    do {
        changed = static_cast<std::uint16_t>((flags & ~mask) | bits);
        // Most settings set what is already there (the walk tells every item it is not on a
        // network volume): no write then.
        if (changed == flags)
            return;
    } while (!m_flags.compare_exchange_weak(flags, changed, std::memory_order_relaxed));
}

// The path is built while the name and parent are still in place; only then does the item hold
// that path, drop its name and leave, keeping its device through setParent.
void RQFile::leaveParent()
{
    if (isPlacedByName()) {
        QString whole = path();
        Seldom &kept = seldom();
        kept.path = std::move(whole);
        kept.name = RQItemName();
        setFlag(HoldsPath, true);
    }
    setParent(nullptr);
}

// Clearing an alias on an item with no Seldom does nothing, so no Seldom is made just to hold
// null.
void RQFile::setAliasDestinationFile(const std::shared_ptr<RQFile> &file)
{
    if (file || hasFlag(HasSeldom))
        seldom().aliasDestinationFile = file;
}

// The name is moved out and its lifetime ended before the pointer takes the shared word; after
// HasSeldom is set, placedName() reads from the Seldom.
RQFile::Seldom &RQFile::seldom()
{
    if (hasFlag(HasSeldom))
        return *m_seldom;
    // The name moves into the Seldom, whose address then takes the name's word.
    auto made = std::make_unique<Seldom>();
    made->name = std::move(m_name);
    m_name.~RQItemName();
    m_seldom = made.release();
    setFlag(HasSeldom, true);
    return *m_seldom;
}

RQFile::Supplied &RQFile::supplied()
{
    std::unique_ptr<Supplied> &kept = seldom().supplied;
    if (!kept)
        kept = std::make_unique<Supplied>();
    return *kept;
}

QString RQFile::fileHash() const
{
    const std::optional<Sha1Digest> digest = contentDigest();
    return digest ? digest->toHex() : QString();
}

void RQFile::setFileHash(const QString &hash)
{
    setContentDigest(Sha1Digest::fromHex(hash));
}

// With no digest, the stored value is reset, and only the flag tells that it is meaningless.
void RQFile::setContentDigest(const std::optional<Sha1Digest> &digest)
{
    m_digest = digest.value_or(Sha1Digest());
    setFlag(HasDigest, digest.has_value());
}

std::optional<Sha1Digest> RQFile::contentDigest() const
{
    if (!hasFlag(HasDigest))
        return std::nullopt;
    return m_digest;
}

bool RQFile::exists() const
{
    return FileTypeInfo::exists(path());
}

QString RQFile::addressText() const
{
    return u"0x"_s + QString::number(reinterpret_cast<quintptr>(this), 16);
}

QString RQFile::description() const
{
    return u"<RQFile %1, path=%2>"_s.arg(addressText(), path());
}

qint64 RQFile::determineContentType()
{
    setContentTypeFrom(isPlacedByName() ? placedName().toString() : m_seldom->path);
    return fileType();
}

// Folders and files look up extensions in separate tables, so isDirectory() must already be right
// when this runs.
void RQFile::setContentTypeFrom(QStringView pathOrName)
{
    const QStringView extension = FileTypeInfo::extensionView(pathOrName);
    m_contentType = (isDirectory() ? RQContentType::forFolder(extension) : RQContentType::forFile(extension)).index();
}

void RQFile::removeFromParent()
{
    if (m_parent)
        m_parent->removeChild(*this);
}

// The parent's path is built through its own folders on every call.
bool RQFile::isChildOfPath(const QString &path) const
{
    const auto folder = parent();
    return folder && rq_isChildOfPath(folder->path(), path);
}
