// The one growable list behind every element list, the element order and the output
// buffer. Storage grows in blocks of 1000 entries, and an entry never moves once
// stored: the list is a table of fixed blocks, so n appends cost O(n).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace JwwGaibu {

// Pages aligned to kJwwPageRunAlign for runs of blocks of a large list: straight from
// the system, zero, or a run an emptied list gave back, as it was left. Where the
// system has huge pages, a run is faulted in a few of them rather than in thousands of
// small ones. Throws std::bad_alloc.
void* TakeJwwPages(std::size_t bytes);
// `whole`: the run is as TakeJwwPages gave it, and may be kept for the next list that
// asks for as many bytes (its pages are then faulted in already, though no longer zero).
void GiveBackJwwPages(void* pages, std::size_t bytes, bool whole) noexcept;
// Gives the runs kept for reuse back to the system.
void ReleaseJwwPagePool() noexcept;
// Bytes of the runs kept for reuse.
std::size_t JwwPooledPageBytes() noexcept;
// Gives back the whole small pages of a run of `bytes` from byte `keep` on, where the
// system allows it; returns the bytes the run holds afterwards.
std::size_t ShrinkJwwPages(void* pages, std::size_t bytes, std::size_t keep) noexcept;
// Bytes taken by TakeJwwPages and not given back, over all lists.
std::size_t JwwPageBytes() noexcept;

inline constexpr std::size_t kJwwPageRunAlign = std::size_t{2} << 20;

// Whether a list destroys its entries one by one whatever it was told: the checked
// library of MSVC gives every string, however short, a proxy on the heap.
#if defined(_ITERATOR_DEBUG_LEVEL) && _ITERATOR_DEBUG_LEVEL != 0
inline constexpr bool kJwwAlwaysWalkOnRelease = true;
#else
inline constexpr bool kJwwAlwaysWalkOnRelease = false;
#endif

template <class T>
class TJwwList {
 public:
  static constexpr std::int32_t kBlock = 1000;

  std::int32_t Count() const noexcept { return count_; }
  // Entries of storage: 0, or the count rounded up to a multiple of 1000.
  std::int32_t Capacity() const noexcept {
    return static_cast<std::int32_t>(blocks_.size()) * kBlock;
  }

  TJwwList() = default;
  // The list points into its own blocks: it is neither copied nor moved.
  TJwwList(const TJwwList&) = delete;
  TJwwList& operator=(const TJwwList&) = delete;
  ~TJwwList() { Release(); }

  // Appends one value-initialised entry and returns it. A failed allocation throws
  // std::bad_alloc and leaves the list as it was.
  T& Add() {
    MakeRoom();
    walkOnRelease_ = true;  // whoever fills it may give it storage of its own
    T* const entry = ::new (static_cast<void*>(next_)) T();
    ++next_;
    ++count_;
    return *entry;
  }

  // Appends one default-initialised entry, for a caller that writes every field of it
  // at once: the record is not zeroed first (for a record that holds strings the
  // zeroing is a `rep stos` an entry, a cost of its own on every text line). The caller
  // tells NoteOwnedStorage when it gives the entry storage of its own.
  T& AddToFill() {
    MakeRoom();
    T* const entry = ::new (static_cast<void*>(next_)) T;
    ++next_;
    ++count_;
    return *entry;
  }

  // An entry of AddToFill holds storage beyond the list's (a string too long to stay
  // inside it): Release then destroys the entries one by one. Without it, a list whose
  // entries hold nothing of their own is given back without that walk over them.
  void NoteOwnedStorage() noexcept { walkOnRelease_ = true; }

  // Obtains the storage the next Add() needs, without appending: two lists can then
  // be grown together or not at all. Throws std::bad_alloc; the count never changes.
  void MakeRoom() {
    if (next_ != blockEnd_) return;
    ReserveOneMore(blocks_);
    if (spare_ == nullptr) TakeRun();
    T* const block = spare_;
    spare_ = --spareBlocks_ == 0 ? nullptr : block + kBlock;
    blocks_.push_back(block);
    next_ = block;
    blockEnd_ = block + kBlock;
  }

  // Gives back the pages of the last run that no block has been taken from yet, once
  // the list has stopped growing (a file has been read): a huge list then holds what
  // it stores, not up to a huge page more. A later Add takes a new run.
  void GiveBackSpare() noexcept {
    if (spare_ == nullptr || runs_.empty()) return;
    TRun& run = runs_.back();
    const auto keep = static_cast<std::size_t>(spare_ - run.Start) * sizeof(T);
    run.Bytes = ShrinkJwwPages(run.Start, run.Bytes, keep);
    spare_ = nullptr;
    spareBlocks_ = 0;
  }

  T& operator[](std::int32_t i) noexcept { return At(i); }
  const T& operator[](std::int32_t i) const noexcept {
    return blocks_[static_cast<std::size_t>(i / kBlock)][static_cast<std::size_t>(i % kBlock)];
  }

  // Empties the list and gives its storage back; the count is 0 afterwards.
  void Release() noexcept {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      if (walkOnRelease_ || kJwwAlwaysWalkOnRelease) {
        for (std::int32_t i = 0; i < count_; ++i) At(i).~T();
      }
    }
    walkOnRelease_ = false;
    // The first blocks each came alone from the heap; the rest lie in the runs.
    for (std::size_t b = 0; b < heapBlocks_; ++b) ::operator delete(blocks_[b]);
    for (const TRun& run : runs_) GiveBackJwwPages(run.Start, run.Bytes, run.Bytes == kRunBytes);
    count_ = 0;
    next_ = nullptr;
    blockEnd_ = nullptr;
    spare_ = nullptr;
    spareBlocks_ = 0;
    heapBlocks_ = 0;
    std::vector<T*>().swap(blocks_);
    std::vector<TRun>().swap(runs_);
  }

  template <class F>
  void ForEach(F&& f) const {
    for (std::int32_t i = 0; i < count_; ++i) f((*this)[i]);
  }

 private:
  static constexpr std::size_t kBlockBytes = sizeof(T) * kBlock;
  // A list takes its first blocks one at a time from the heap, so a file of some ten
  // thousand elements costs exactly what it holds. From one huge page of storage on it
  // takes runs of at least one huge page of blocks from the system: the pages a list
  // faults in are then few (a small page's fault costs more than its parsing), at the
  // cost of the last run's unused blocks (less than one huge page, while it is filled)
  // and less than a small page a run once the file is read.
  static constexpr std::size_t kSmallBytesMax = kJwwPageRunAlign;
  static constexpr std::size_t kRunBlocks = (kJwwPageRunAlign + kBlockBytes - 1) / kBlockBytes;
  static constexpr std::size_t kSmallPage = 4096;
  static constexpr std::size_t kRunBytes =
      (kRunBlocks * kBlockBytes + kSmallPage - 1) / kSmallPage * kSmallPage;
  static_assert(alignof(T) <= alignof(std::max_align_t));

  struct TRun {  // from TakeJwwPages
    T* Start;
    std::size_t Bytes;
  };

  // Storage for the next blocks: one block from the heap, or a run of them once the
  // list is large.
  void TakeRun() {
    if (heapBlocks_ * kBlockBytes < kSmallBytesMax) {
      spare_ = static_cast<T*>(::operator new(kBlockBytes));
      spareBlocks_ = 1;
      ++heapBlocks_;  // MakeRoom stores it in blocks_ without fail: room is reserved
      return;
    }
    ReserveOneMore(runs_);
    spare_ = static_cast<T*>(TakeJwwPages(kRunBytes));
    spareBlocks_ = kRunBlocks;
    runs_.push_back({spare_, kRunBytes});
  }

  // Room for one more entry of a table, which then grows by half: reserve(size + 1) would
  // move the whole table at every block, n^2 / 2000 copies for n entries.
  template <class E>
  static void ReserveOneMore(std::vector<E>& v) {
    if (v.size() < v.capacity()) return;
    v.reserve(v.size() + v.size() / 2 + 16);
  }

  T& At(std::int32_t i) noexcept {
    return blocks_[static_cast<std::size_t>(i / kBlock)][static_cast<std::size_t>(i % kBlock)];
  }

  std::vector<T*> blocks_;
  std::vector<TRun> runs_;  // the storage of the blocks after the heap's, each given back whole
  // The entry the next Add() returns, and the end of its block; both null while the
  // list has no storage. Entries are only ever appended, so the last block is the one
  // being filled.
  T* next_ = nullptr;
  T* blockEnd_ = nullptr;
  T* spare_ = nullptr;           // the next unused block of the last run, if any
  std::size_t spareBlocks_ = 0;  // unused blocks of the last run
  std::size_t heapBlocks_ = 0;   // the first blocks, each taken alone from the heap
  std::int32_t count_ = 0;
  bool walkOnRelease_ = false;  // an entry may hold storage of its own
};

}  // namespace JwwGaibu
