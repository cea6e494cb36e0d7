#include "scanning/ItemArena.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include <pthread.h>
#include <sys/mman.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

// Chunks are aligned to their size: a block finds its chunk's header by masking its address.
// They are not asked to be huge pages: a huge page takes a free block of its whole size, and on
// a virtual machine that hands such blocks back to its host, mapping one waits for the host to
// find and clear the memory, which took a scan of a million items 0.2 s more CPU time than
// small pages, faulted in a chunk at a time on the spare-chunk thread.
constexpr std::size_t chunkBytes = std::size_t(2) << 20;
// Larger blocks come from the heap, so that the room a chunk leaves unused at its end stays
// small beside it.
constexpr std::size_t largestCutBlock = 4096;
// Far above any count of blocks: stands in for the blocks the cutting thread has not yet
// added up, so that releases on other threads never bring the count to zero meanwhile.
constexpr std::size_t cuttingBias = std::numeric_limits<std::size_t>::max() / 2;

// At the chunk's start, on a cache line of its own, which releasing threads write.
struct alignas(64) ChunkHeader
{
    // The blocks cut and not yet released, plus the bias while a thread cuts from the chunk.
    std::atomic<std::size_t> liveBlocks;
};

// A thread's chunk of one pool, and where its next block starts.
struct CuttingChunk
{
    ChunkHeader *chunk;
    char *next;
    char *end;
    std::size_t cutBlocks;
};

constexpr std::size_t poolCount = 2;
constinit thread_local CuttingChunk cutting[poolCount] {};
std::atomic<std::size_t> mappedChunks {0};

std::size_t roundedUp(std::size_t size)
{
    // A block of no bytes still needs an address of its own inside its chunk.
    const std::size_t atLeastOne = size == 0 ? 1 : size;
    return (atLeastOne + ItemArena::blockAlignment - 1) & ~(ItemArena::blockAlignment - 1);
}

bool isCutFromChunk(std::size_t size)
{
    return !underAddressSanitizer && roundedUp(size) <= largestCutBlock;
}

ChunkHeader *chunkOf(void *block)
{
    return reinterpret_cast<ChunkHeader *>(reinterpret_cast<std::uintptr_t>(block) & ~(chunkBytes - 1));
}

ChunkHeader *mapChunk()
{
    // Twice the size, so that an aligned chunk lies inside; the rest goes back at once.
    void *mapped = ::mmap(nullptr, 2 * chunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + chunkBytes - 1) & ~(chunkBytes - 1);
    if (aligned != start)
        ::munmap(mapped, aligned - start);
    ::munmap(reinterpret_cast<void *>(aligned + chunkBytes), start + chunkBytes - aligned);
    void *chunk = reinterpret_cast<void *>(aligned);
    mappedChunks.fetch_add(1, std::memory_order_relaxed);
    return ::new (chunk) ChunkHeader {cuttingBias};
}

// A chunk made ahead for one pool of one thread: mapped, its pages faulted in, and handed over
// at the thread's next chunk. The kernel zeroes a chunk's memory when it is first touched, which
// would otherwise hold up the thread that makes a scan's items once every chunk.
struct SpareChunk
{
    enum class State : unsigned { None, Asked, Making, Ready };
    std::atomic<State> state {State::None};
    // Set before the state turns Ready; none where it could not be mapped.
    ChunkHeader *chunk = nullptr;
};

// The one thread that makes spare chunks, in the order asked. It lives as long as the process.
class SpareChunkMaker
{
public:
    static void ask(const std::shared_ptr<SpareChunk> &spare)
    {
        static SpareChunkMaker *const maker = new SpareChunkMaker;
        maker->queue(spare);
    }

private:
    SpareChunkMaker()
    {
        std::thread([this] {
            ::pthread_setname_np(::pthread_self(), "item chunks");
            serve();
        }).detach();
    }

    void queue(const std::shared_ptr<SpareChunk> &spare)
    {
        {
            const std::lock_guard<std::mutex> locked(m_lock);
            m_asked.push_back(spare);
        }
        m_wake.notify_one();
    }

    void serve()
    {
        for (;;) {
            std::shared_ptr<SpareChunk> spare;
            {
                std::unique_lock<std::mutex> locked(m_lock);
                m_wake.wait(locked, [this] { return !m_asked.empty(); });
                spare = std::move(m_asked.front());
                m_asked.pop_front();
            }
            make(*spare);
        }
    }

    static void make(SpareChunk &spare)
    {
        // A spare its thread took back before it was made is not made.
        auto asked = SpareChunk::State::Asked;
        if (!spare.state.compare_exchange_strong(asked, SpareChunk::State::Making))
            return;
        try {
            spare.chunk = mapChunk();
            // Faulted in writable without a byte written, in one system call.
            ::madvise(spare.chunk, chunkBytes, MADV_POPULATE_WRITE);
        } catch (const std::bad_alloc &) {
            spare.chunk = nullptr;
        }
        spare.state.store(SpareChunk::State::Ready, std::memory_order_release);
        spare.state.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<SpareChunk>> m_asked;
};

// The spare's chunk, once made; none if it was not asked for, or not yet being made (it then
// never is). A chunk being made is waited for: the wait is the fault this thread would take.
ChunkHeader *takeSpare(SpareChunk &spare)
{
    auto asked = SpareChunk::State::Asked;
    if (spare.state.compare_exchange_strong(asked, SpareChunk::State::None)
        || asked == SpareChunk::State::None)
        return nullptr;
    for (auto state = spare.state.load(std::memory_order_acquire); state != SpareChunk::State::Ready;
         state = spare.state.load(std::memory_order_acquire))
        spare.state.wait(state, std::memory_order_acquire);
    spare.state.store(SpareChunk::State::None, std::memory_order_relaxed);
    return std::exchange(spare.chunk, nullptr);
}

void dropLiveBlocks(ChunkHeader *chunk, std::size_t count)
{
    if (chunk->liveBlocks.fetch_sub(count, std::memory_order_acq_rel) != count)
        return;
    ::munmap(chunk, chunkBytes);
    mappedChunks.fetch_sub(1, std::memory_order_relaxed);
}

void retire(CuttingChunk &current)
{
    if (current.chunk)
        dropLiveBlocks(current.chunk, cuttingBias - current.cutBlocks);
    current = {};
}

// The thread's spare chunks; when the thread ends, they and its chunks are retired.
struct ThreadChunks
{
    ThreadChunks()
    {
        for (auto &spare : spares)
            spare = std::make_shared<SpareChunk>();
    }
    ThreadChunks(const ThreadChunks &) = delete;
    ThreadChunks &operator=(const ThreadChunks &) = delete;
    ~ThreadChunks()
    {
        for (std::size_t pool = 0; pool < poolCount; ++pool) {
            retire(cutting[pool]);
            if (ChunkHeader *chunk = takeSpare(*spares[pool]))
                dropLiveBlocks(chunk, cuttingBias);
        }
    }

    std::shared_ptr<SpareChunk> spares[poolCount];
};

void startChunk(std::size_t pool)
{
    thread_local ThreadChunks threadChunks;
    SpareChunk &spare = *threadChunks.spares[pool];
    CuttingChunk &current = cutting[pool];
    // Mapped first: should it fail, the thread keeps the chunk it has.
    ChunkHeader *chunk = takeSpare(spare);
    if (!chunk)
        chunk = mapChunk();
    // Only a thread that fills chunks gets spares: most threads never fill one.
    const bool filledOne = current.chunk != nullptr;
    retire(current);
    char *start = reinterpret_cast<char *>(chunk);
    current = {chunk, start + sizeof(ChunkHeader), start + chunkBytes, 0};
    if (filledOne) {
        spare.state.store(SpareChunk::State::Asked, std::memory_order_relaxed);
        SpareChunkMaker::ask(threadChunks.spares[pool]);
    }
}

} // namespace

void *ItemArena::allocate(std::size_t size, Pool pool)
{
    if (!isCutFromChunk(size))
        return ::operator new(size);
    const std::size_t bytes = roundedUp(size);
    CuttingChunk &current = cutting[static_cast<std::size_t>(pool)];
    if (static_cast<std::size_t>(current.end - current.next) < bytes)
        startChunk(static_cast<std::size_t>(pool));
    void *block = current.next;
    current.next += bytes;
    ++current.cutBlocks;
    return block;
}

void ItemArena::release(void *block, std::size_t size) noexcept
{
    if (isCutFromChunk(size))
        dropLiveBlocks(chunkOf(block), 1);
    else
        ::operator delete(block, size);
}

bool ItemArena::cutsBlocksFromChunks()
{
    return !underAddressSanitizer;
}

std::size_t ItemArena::mappedChunkCount()
{
    return mappedChunks.load(std::memory_order_relaxed);
}
