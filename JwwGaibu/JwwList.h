// The list behind every element list and the element order: a table of fixed blocks of
// 1000 entries, so an entry never moves once stored. A tool reads and walks the lists
// the module fills; appending and giving storage back are the module's own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace JwwGaibu {

// The module's side of a list: appending and giving storage back, and the storage's
// bookkeeping (JwwGaibu/internal/JwwListStore.h, not installed).
template <class T>
struct TJwwListStore;
template <class T>
struct TJwwListStorage;

template <class T>
class TJwwList {
 public:
  // Entries in use, 0 to Count() - 1.
  std::int32_t Count() const noexcept { return count_; }
  // Entries of storage: 0, or the count rounded up to a multiple of 1000.
  std::int32_t Capacity() const noexcept { return blockCount_ * kBlock; }
  // Entry i, for 0 <= i < Count(); not checked.
  const T& operator[](std::int32_t i) const noexcept {
    return blocks_[static_cast<std::size_t>(i / kBlock)][static_cast<std::size_t>(i % kBlock)];
  }
  // f(entry) for each entry in order.
  template <class F>
  void ForEach(F&& f) const {
    for (std::int32_t i = 0; i < count_; ++i) f((*this)[i]);
  }

  TJwwList() = default;
  // The list points into its own blocks: it is neither copied nor moved.
  TJwwList(const TJwwList&) = delete;
  TJwwList& operator=(const TJwwList&) = delete;
  ~TJwwList();

 private:
  friend struct TJwwListStore<T>;
  static constexpr std::int32_t kBlock = 1000;

  // Where the entries lie, kBlock of them a block: what inline indexing reads. Null
  // while the list has no storage.
  T* const* blocks_ = nullptr;
  std::int32_t blockCount_ = 0;
  std::int32_t count_ = 0;
  TJwwListStorage<T>* storage_ = nullptr;  // the module's own, null with no storage
};

}  // namespace JwwGaibu
