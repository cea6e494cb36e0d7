/*
 * Closes handed-over descriptors on a fixed set of threads, through one queue under one mutex.
 * release() blocks while the queue is full; each closing thread takes the oldest descriptor,
 * signals room, then closes it outside the lock.
 */
#include "removal/UnlinkedFileReleaser.h"

#include <pthread.h>
#include <unistd.h>

UnlinkedFileReleaser::UnlinkedFileReleaser()
{
    for (int thread = 0; thread < closingThreads; ++thread)
        m_threads.emplace_back([this] { closeUntilFinished(); });
}

UnlinkedFileReleaser::~UnlinkedFileReleaser()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_descriptorWaiting.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void UnlinkedFileReleaser::release(int descriptor)
{
    {
        std::unique_lock lock(m_mutex);
        m_roomMade.wait(lock, [this] { return m_waiting.size() < maxWaiting; });
        m_waiting.push_back(descriptor);
    }
    m_descriptorWaiting.notify_one();
}

void UnlinkedFileReleaser::closeUntilFinished()
{
    ::pthread_setname_np(::pthread_self(), "file releaser");
    for (;;) {
        int descriptor = -1;
        {
            std::unique_lock lock(m_mutex);
            m_descriptorWaiting.wait(lock, [this] { return !m_waiting.empty() || m_finishing; });
            // Empty here means finishing was set, so a thread returns only after every queued
            // descriptor is taken.
            if (m_waiting.empty())
                return;
            descriptor = m_waiting.front();
            m_waiting.pop_front();
        }
        // The close waits for the disk, so it happens after the lock is dropped.
        m_roomMade.notify_one();
        ::close(descriptor);
    }
}
