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

// A list's first blocks come one by one from the heap, up to this many bytes of them,
// and its later ones in runs of pages (JwwPages.h); 0 means one huge page's worth, the
// module's usual. A list whose entries come thousands at a time may begin its runs
// sooner.
template <class T>
inline constexpr std::size_t kJwwListHeapBytes = 0;

// A list's storage beyond what reading it needs: where the next append goes, the
// storage of its blocks, and what giving them back needs to know. Made with the list's
// first block, given back with its last.
template <class T>
struct TJwwListStorage {
  struct TRun {  // a run of pages that holds blocks
    T* Start;
    std::size_t Bytes;
  };

  std::vector<T*> Blocks;  // the list's table of blocks (TJwwList::blocks_ reads it)
  std::vector<TRun> Runs;  // the storage of the blocks after the heap's, each given back whole
  // The entry the next append fills, and the end of its block. Entries are only ever
  // appended, so the last block is the one being filled.
  T* Next = nullptr;
  T* BlockEnd = nullptr;
  T* Spare = nullptr;           // the next unused block of the last run, if any
  std::size_t SpareBlocks = 0;  // unused blocks of the last run
  std::size_t HeapBlocks = 0;   // the first blocks, each taken alone from the heap
  T* Last = nullptr;           // the last entry appended to fill, of a record that may hold storage
  bool WalkOnRelease = false;  // an entry may hold storage of its own
};

template <class T>
struct TJwwListStore {
  using TList = TJwwList<T>;
  using TStorage = TJwwListStorage<T>;
  using TRun = typename TStorage::TRun;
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
    TStorage& s = MakeRoom(l);
    s.WalkOnRelease = true;  // whoever fills it may give it storage of its own
    T* const entry = ::new (static_cast<void*>(s.Next)) T();
    ++s.Next;
    ++l.count_;
    return *entry;
  }

  static T& AddToFill(TList& l) {
    TStorage& s = MakeRoom(l);
    NoteLastOwns(s);
    T* const entry = ::new (static_cast<void*>(s.Next)) T;
    if constexpr (JwwOwned::kMayOwn<T>) s.Last = entry;
    ++s.Next;
    ++l.count_;
    return *entry;
  }

  // The last entry of AddToFill is complete once the next is appended or the list is
  // given back: whether it holds storage of its own is looked at then, while it is
  // still in the cache, and a list none of whose entries does is given back without a
  // walk over them.
  static void NoteLastOwns(TStorage& s) noexcept {
    if constexpr (JwwOwned::kMayOwn<T>) {
      if (s.Last != nullptr) s.WalkOnRelease = s.WalkOnRelease | JwwOwned::Owns(*s.Last);
    }
  }

  // The storage, with room for one more entry.
  static TStorage& MakeRoom(TList& l) {
    TStorage* const s = l.storage_;
    if (s != nullptr && s->Next != s->BlockEnd) return *s;
    return NewBlock(l);
  }

  static TStorage& NewBlock(TList& l) {
    if (l.storage_ == nullptr) l.storage_ = new TStorage;
    TStorage& s = *l.storage_;
    ReserveOneMore(s.Blocks);
    if (s.Spare == nullptr) TakeRun(s);
    T* const block = s.Spare;
    s.Spare = --s.SpareBlocks == 0 ? nullptr : block + kBlock;
    s.Blocks.push_back(block);
    l.blocks_ = s.Blocks.data();
    ++l.blockCount_;
    s.Next = block;
    s.BlockEnd = block + kBlock;
    return s;
  }

  static void GiveBackSpare(TList& l) noexcept {
    TStorage* const s = l.storage_;
    if (s == nullptr || s->Spare == nullptr || s->Runs.empty()) return;
    TRun& run = s->Runs.back();
    const auto keep = static_cast<std::size_t>(s->Spare - run.Start) * sizeof(T);
    run.Bytes = ShrinkJwwPages(run.Start, run.Bytes, keep);
    s->Spare = nullptr;
    s->SpareBlocks = 0;
  }

  static T& At(TList& l, std::int32_t i) noexcept {
    return l.blocks_[static_cast<std::size_t>(i / kBlock)][static_cast<std::size_t>(i % kBlock)];
  }

  static void Release(TList& l) noexcept {
    TStorage* const s = l.storage_;
    if (s == nullptr) return;  // never given storage, or given it back already
    if constexpr (JwwOwned::kMayOwn<T>) {
      NoteLastOwns(*s);
      if (s->WalkOnRelease || kJwwAlwaysWalkOnRelease) {
        for (std::int32_t i = 0; i < l.count_; ++i) At(l, i).~T();
      }
    }
    // The first blocks each came alone from the heap; the rest lie in the runs.
    for (std::size_t b = 0; b < s->HeapBlocks; ++b) ::operator delete(s->Blocks[b]);
    for (const TRun& run : s->Runs) GiveBackJwwPages(run.Start, run.Bytes);
    delete s;
    l.storage_ = nullptr;
    l.blocks_ = nullptr;
    l.blockCount_ = 0;
    l.count_ = 0;
  }

  // Storage for the next blocks: one block from the heap, or a run of them once the
  // list is large.
  static void TakeRun(TStorage& s) {
    if (s.HeapBlocks * kBlockBytes < kSmallBytesMax) {
      s.Spare = static_cast<T*>(::operator new(kBlockBytes));
      s.SpareBlocks = 1;
      ++s.HeapBlocks;  // NewBlock stores it in Blocks without fail: room is reserved
      return;
    }
    ReserveOneMore(s.Runs);
    s.Spare = static_cast<T*>(TakeJwwPages(kRunBytes));
    s.SpareBlocks = kRunBlocks;
    s.Runs.push_back({s.Spare, kRunBytes});
  }

  // The runs the list holds (for the tests' accounting of pages).
  static const std::vector<TRun>* Runs(const TList& l) noexcept {
    return l.storage_ == nullptr ? nullptr : &l.storage_->Runs;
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
  (void)TJwwListStore<T>::MakeRoom(list);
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
