// Appending to a list and giving its storage back: the module's own side of TJwwList.
// Storage grows in blocks of 1000 entries: the first blocks come one by one from the
// heap, the later ones in runs of pages from the system (JwwPages.h), so n appends cost
// O(n) and a huge drawing costs little more than it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "JwwGaibu/JwwList.h"
#include "JwwGaibu/internal/JwwPages.h"

namespace JwwGaibu {

// Whether a list destroys its entries one by one whatever it was told: the checked
// library of MSVC gives every string, however short, a proxy on the heap.
#if defined(_ITERATOR_DEBUG_LEVEL) && _ITERATOR_DEBUG_LEVEL != 0
inline constexpr bool kJwwAlwaysWalkOnRelease = true;
#else
inline constexpr bool kJwwAlwaysWalkOnRelease = false;
#endif

// Whether a record holds storage of its own, found from its type alone: the record's
// fields are enumerated when compiling, and a string holds storage when its bytes lie
// outside it. A field of any other type that owns storage stops the build, so no field
// added to a record can leak when its list is given back without a walk.
namespace JwwOwned {

struct TAnyField {
  template <class U>
  operator U() const noexcept;  // only named when compiling, never called
};

template <class T, class... A>
constexpr std::size_t FieldCount() {
  if constexpr (requires { T{A{}..., TAnyField{}}; }) {
    return FieldCount<T, A..., TAnyField>();
  } else {
    return sizeof...(A);
  }
}

template <class T>
inline constexpr bool kMayOwn = !std::is_trivially_destructible_v<T>;

template <class T>
bool Owns(const T& field) noexcept;

template <class... F>
bool AnyOwns(const F&... fields) noexcept {
  return (0u | ... | static_cast<unsigned>(Owns(fields))) != 0;  // no branch a field
}

// One case a field count: structured bindings need the count when compiling.
#define JWW_OWNED_FIELDS(n, ...)        \
  else if constexpr (kFields == n) {    \
    const auto& [__VA_ARGS__] = record; \
    return AnyOwns(__VA_ARGS__);        \
  }

template <class T>
bool Owns(const T& record) noexcept {
  if constexpr (!kMayOwn<T>) {
    return false;
  } else if constexpr (std::is_same_v<T, std::string>) {
    const auto bytes = reinterpret_cast<std::uintptr_t>(record.data());
    const auto self = reinterpret_cast<std::uintptr_t>(&record);
    return bytes - self >= sizeof(std::string);  // below `self` wraps round to large
  } else {
    static_assert(std::is_aggregate_v<T>,
                  "a record field that owns storage is a std::string or a record of them");
    constexpr std::size_t kFields = FieldCount<T>();
    static_assert(kFields >= 1 && kFields <= 16, "a record of 1 to 16 fields");
    if constexpr (false) {
    }
    JWW_OWNED_FIELDS(1, a)
    JWW_OWNED_FIELDS(2, a, b)
    JWW_OWNED_FIELDS(3, a, b, c)
    JWW_OWNED_FIELDS(4, a, b, c, d)
    JWW_OWNED_FIELDS(5, a, b, c, d, e)
    JWW_OWNED_FIELDS(6, a, b, c, d, e, f)
    JWW_OWNED_FIELDS(7, a, b, c, d, e, f, g)
    JWW_OWNED_FIELDS(8, a, b, c, d, e, f, g, h)
    JWW_OWNED_FIELDS(9, a, b, c, d, e, f, g, h, i)
    JWW_OWNED_FIELDS(10, a, b, c, d, e, f, g, h, i, j)
    JWW_OWNED_FIELDS(11, a, b, c, d, e, f, g, h, i, j, k)
    JWW_OWNED_FIELDS(12, a, b, c, d, e, f, g, h, i, j, k, l)
    JWW_OWNED_FIELDS(13, a, b, c, d, e, f, g, h, i, j, k, l, m)
    JWW_OWNED_FIELDS(14, a, b, c, d, e, f, g, h, i, j, k, l, m, n)
    JWW_OWNED_FIELDS(15, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o)
    JWW_OWNED_FIELDS(16, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p)
  }
}
#undef JWW_OWNED_FIELDS

}  // namespace JwwOwned

// Room for one more entry of a table of blocks, which then grows by half, so that the
// append after it cannot fail: reserve(size + 1) would move the whole table at every
// block, n^2 / 2000 copies for n entries.
template <class E>
void ReserveOneMore(std::vector<E>& v) {
  if (v.size() < v.capacity()) return;
  v.reserve(v.size() + v.size() / 2 + 16);
}

template <class T>
struct TJwwListStore {
  using TList = TJwwList<T>;
  using TRun = typename TList::TRun;
  static constexpr std::int32_t kBlock = TList::kBlock;
  static constexpr std::size_t kBlockBytes = sizeof(T) * kBlock;
  // A list takes its first blocks one at a time from the heap, so a file of some ten
  // thousand elements costs exactly what it holds. From one huge page of storage on it
  // takes runs of at least one huge page of blocks from the system: the pages a list
  // faults in are then few (a small page's fault costs more than its parsing), at the
  // cost of the last run's unused blocks (less than one huge page, while it is filled)
  // and less than a small page a run once the file is read.
  static constexpr std::size_t kSmallBytesMax =
      kJwwListHeapBytes<T> != 0 ? kJwwListHeapBytes<T> : kJwwPageRunAlign;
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
    NoteLastOwns(l);
    T* const entry = ::new (static_cast<void*>(l.next_)) T;
    if constexpr (JwwOwned::kMayOwn<T>) l.last_ = entry;
    ++l.next_;
    ++l.count_;
    return *entry;
  }

  // The last entry of AddToFill is complete once the next is appended or the list is
  // given back: whether it holds storage of its own is looked at then, while it is
  // still in the cache, and a list none of whose entries does is given back without a
  // walk over them.
  static void NoteLastOwns(TList& l) noexcept {
    if constexpr (JwwOwned::kMayOwn<T>) {
      if (l.last_ != nullptr) l.walkOnRelease_ = l.walkOnRelease_ | JwwOwned::Owns(*l.last_);
    }
  }

  static void MakeRoom(TList& l) {
    if (l.next_ != l.blockEnd_) return;
    ReserveOneMore(l.blocks_);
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
    if constexpr (JwwOwned::kMayOwn<T>) {
      NoteLastOwns(l);
      l.last_ = nullptr;
      if (l.walkOnRelease_ || kJwwAlwaysWalkOnRelease) {
        for (std::int32_t i = 0; i < l.count_; ++i) At(l, i).~T();
      }
    }
    l.walkOnRelease_ = false;
    // The first blocks each came alone from the heap; the rest lie in the runs.
    for (std::size_t b = 0; b < l.heapBlocks_; ++b) ::operator delete(l.blocks_[b]);
    for (const TRun& run : l.runs_) GiveBackJwwPages(run.Start, run.Bytes);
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
    ReserveOneMore(l.runs_);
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
// at once, before it appends the next: the record is not zeroed first (for a record
// that holds strings the zeroing is a `rep stos` an entry, a cost of its own on every
// text line).
template <class T>
T& AddToFill(TJwwList<T>& list) {
  return TJwwListStore<T>::AddToFill(list);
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
