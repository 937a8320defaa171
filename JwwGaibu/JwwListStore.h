// Appending to a list and giving its storage back: the module's own side of TJwwList.
// Storage grows in blocks of 1000 entries: the first blocks come one by one from the
// heap, the later ones in runs of pages from the system (JwwPages.h), so n appends cost
// O(n) and a huge drawing costs little more than it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "JwwGaibu/JwwList.h"
#include "JwwGaibu/JwwPages.h"

namespace JwwGaibu {

// Whether a list destroys its entries one by one whatever it was told: the checked
// library of MSVC gives every string, however short, a proxy on the heap.
#if defined(_ITERATOR_DEBUG_LEVEL) && _ITERATOR_DEBUG_LEVEL != 0
inline constexpr bool kJwwAlwaysWalkOnRelease = true;
#else
inline constexpr bool kJwwAlwaysWalkOnRelease = false;
#endif

template <class T>
struct TJwwListStore {
  using TList = TJwwList<T>;
  using TRun = typename TList::TRun;
  static constexpr std::int32_t kBlock = TList::kBlock;
  static constexpr std::size_t kBlockBytes = sizeof(T) * kBlock;
  // A list takes its first blocks one at a time from the heap, so a file of up to some
  // hundred thousand elements costs exactly what it holds. From this much storage on it
  // takes runs of at least one huge page of blocks from the system: the pages a huge
  // list faults in are then few, at the cost of the last run's unused blocks (less than
  // one huge page) and less than a small page a run.
  static constexpr std::size_t kSmallBytesMax = 4 * kJwwPageRunAlign;
  static constexpr std::size_t kRunBlocks = (kJwwPageRunAlign + kBlockBytes - 1) / kBlockBytes;
  static constexpr std::size_t kSmallPage = 4096;
  static constexpr std::size_t kRunBytes =
      (kRunBlocks * kBlockBytes + kSmallPage - 1) / kSmallPage * kSmallPage;
  static_assert(alignof(T) <= alignof(std::max_align_t));

  static T& Add(TList& l) {
    MakeRoom(l);
    l.walkOnRelease_ = true;  // whoever fills it may give it storage of its own
    T* const entry = ::new (static_cast<void*>(l.next_)) T();
    ++l.next_;
    ++l.count_;
    return *entry;
  }

  static T& AddToFill(TList& l) {
    MakeRoom(l);
    T* const entry = ::new (static_cast<void*>(l.next_)) T;
    ++l.next_;
    ++l.count_;
    return *entry;
  }

  static void NoteOwnedStorage(TList& l) noexcept { l.walkOnRelease_ = true; }

  static void MakeRoom(TList& l) {
    if (l.next_ != l.blockEnd_) return;
    l.blocks_.reserve(l.blocks_.size() + 1);
    if (l.spare_ == nullptr) TakeRun(l);
    T* const block = l.spare_;
    l.spare_ = --l.spareBlocks_ == 0 ? nullptr : block + kBlock;
    l.blocks_.push_back(block);
    l.next_ = block;
    l.blockEnd_ = block + kBlock;
  }

  static void GiveBackSpare(TList& l) noexcept {
    if (l.spare_ == nullptr || l.runs_.empty()) return;
    TRun& run = l.runs_.back();
    const auto keep = static_cast<std::size_t>(l.spare_ - run.Start) * sizeof(T);
    run.Bytes = ShrinkJwwPages(run.Start, run.Bytes, keep);
    l.spare_ = nullptr;
    l.spareBlocks_ = 0;
  }

  static T& At(TList& l, std::int32_t i) noexcept {
    return l.blocks_[static_cast<std::size_t>(i / kBlock)][static_cast<std::size_t>(i % kBlock)];
  }

  static void Release(TList& l) noexcept {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      if (l.walkOnRelease_ || kJwwAlwaysWalkOnRelease) {
        for (std::int32_t i = 0; i < l.count_; ++i) At(l, i).~T();
      }
    }
    l.walkOnRelease_ = false;
    // The first blocks each came alone from the heap; the rest lie in the runs.
    for (std::size_t b = 0; b < l.heapBlocks_; ++b) ::operator delete(l.blocks_[b]);
    for (const TRun& run : l.runs_) GiveBackJwwPages(run.Start, run.Bytes, run.Bytes == kRunBytes);
    l.count_ = 0;
    l.next_ = nullptr;
    l.blockEnd_ = nullptr;
    l.spare_ = nullptr;
    l.spareBlocks_ = 0;
    l.heapBlocks_ = 0;
    std::vector<T*>().swap(l.blocks_);
    std::vector<TRun>().swap(l.runs_);
  }

  // Storage for the next blocks: one block from the heap, or a run of them once the
  // list is large.
  static void TakeRun(TList& l) {
    if (l.heapBlocks_ * kBlockBytes < kSmallBytesMax) {
      l.spare_ = static_cast<T*>(::operator new(kBlockBytes));
      l.spareBlocks_ = 1;
      ++l.heapBlocks_;  // MakeRoom stores it in blocks_ without fail: room is reserved
      return;
    }
    l.runs_.reserve(l.runs_.size() + 1);
    l.spare_ = static_cast<T*>(TakeJwwPages(kRunBytes));
    l.spareBlocks_ = kRunBlocks;
    l.runs_.push_back({l.spare_, kRunBytes});
  }
};

template <class T>
TJwwList<T>::~TJwwList() {
  TJwwListStore<T>::Release(*this);
}

// Appends one value-initialised entry and returns it. A failed allocation throws
// std::bad_alloc and leaves the list as it was.
template <class T>
T& AddEntry(TJwwList<T>& list) {
  return TJwwListStore<T>::Add(list);
}

// Appends one default-initialised entry, for a caller that writes every field of it
// at once: the record is not zeroed first (for a record that holds strings the
// zeroing is a `rep stos` an entry, a cost of its own on every text line). The caller
// tells NoteOwnedStorage when it gives the entry storage of its own.
template <class T>
T& AddToFill(TJwwList<T>& list) {
  return TJwwListStore<T>::AddToFill(list);
}

// An entry of AddToFill holds storage beyond the list's (a string too long to stay
// inside it): ReleaseList then destroys the entries one by one. Without it, a list whose
// entries hold nothing of their own is given back without that walk over them.
template <class T>
void NoteOwnedStorage(TJwwList<T>& list) noexcept {
  TJwwListStore<T>::NoteOwnedStorage(list);
}

// Obtains the storage the next append needs, without appending: two lists can then be
// grown together or not at all. Throws std::bad_alloc; the count never changes.
template <class T>
void MakeRoom(TJwwList<T>& list) {
  TJwwListStore<T>::MakeRoom(list);
}

// Gives back the pages of the last run that no block has been taken from yet, once
// the list has stopped growing (a file has been read): a huge list then holds what
// it stores, not up to a huge page more. A later append takes a new run.
template <class T>
void GiveBackSpare(TJwwList<T>& list) noexcept {
  TJwwListStore<T>::GiveBackSpare(list);
}

// Empties the list and gives its storage back; the count is 0 afterwards.
template <class T>
void ReleaseList(TJwwList<T>& list) noexcept {
  TJwwListStore<T>::Release(list);
}

}  // namespace JwwGaibu
