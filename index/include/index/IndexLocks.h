// Scoped holds of the index's locks: read and write holds of a read-write lock, and the mutex of
// a data file, each released on every path.
// Thread-safe as the locks they hold; a hold belongs to the thread that took it.
#pragma once

namespace IndexEngine {

template <typename Lock>
class TReadHold {
public:
    explicit TReadHold(Lock& lock) : m_lock(lock) { m_lock.BeginRead(); }
    ~TReadHold() { m_lock.EndRead(); }
    TReadHold(const TReadHold&) = delete;
    TReadHold& operator=(const TReadHold&) = delete;

private:
    Lock& m_lock;
};

template <typename Lock>
class TWriteHold {
public:
    explicit TWriteHold(Lock& lock) : m_lock(lock) { m_fresh = m_lock.BeginWrite(); }
    ~TWriteHold() { m_lock.EndWrite(); }
    TWriteHold(const TWriteHold&) = delete;
    TWriteHold& operator=(const TWriteHold&) = delete;
    // False when another writer held the lock between the request and the grant.
    bool Fresh() const { return m_fresh; }

private:
    Lock& m_lock;
    bool m_fresh = true;
};

// Lock() and Unlock() of a data file.
template <typename File>
class TFileLockHold {
public:
    explicit TFileLockHold(File& file) : m_file(file) { m_file.Lock(); }
    ~TFileLockHold() { m_file.Unlock(); }
    TFileLockHold(const TFileLockHold&) = delete;
    TFileLockHold& operator=(const TFileLockHold&) = delete;

private:
    File& m_file;
};

}  // namespace IndexEngine
