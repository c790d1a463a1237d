#pragma once
// The map of JSON objects and record maps: one vector of (key, value) pairs
// kept in ascending KeyOrder, with the part of std::map's interface that the
// code uses and the same meaning for each call (emplace and try_emplace
// never overwrite, insert_or_assign does). A tree made a node (an
// allocation) per member and walks over cold memory; objects of records are
// read, written and hashed far more than they are changed, and mostly built
// in key order, which appends.
//
// Unlike std::map, an insert moves the members after it and invalidates
// references and iterators into the map.
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/key_order.hpp"

namespace quillmere::json {

template <class V>
class FlatMap {
 public:
  using key_type = std::string;
  using mapped_type = V;
  using value_type = std::pair<std::string, V>;
  using key_compare = KeyOrder;
  using size_type = size_t;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  // A key argument: anything a std::string is made of, but not a hint.
  template <class K>
  static constexpr bool is_key = std::is_constructible_v<std::string, K> && !std::is_convertible_v<K, const_iterator>;

  FlatMap() = default;
  // A repeated key keeps its first value, as in std::map.
  FlatMap(std::initializer_list<value_type> members) {
    entries_.reserve(members.size());
    for (const value_type& member : members) try_emplace(member.first, member.second);
  }
  FlatMap(const FlatMap&) = default;
  FlatMap(FlatMap&&) noexcept = default;
  FlatMap& operator=(const FlatMap&) = default;
  FlatMap& operator=(FlatMap&&) noexcept = default;

  iterator begin() noexcept { return entries_.begin(); }
  iterator end() noexcept { return entries_.end(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  const_iterator cbegin() const noexcept { return entries_.cbegin(); }
  const_iterator cend() const noexcept { return entries_.cend(); }
  size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  void clear() noexcept { entries_.clear(); }
  void reserve(size_t n) { entries_.reserve(n); }

  iterator lower_bound(std::string_view key) { return begin() + position_of(key); }
  const_iterator lower_bound(std::string_view key) const { return begin() + position_of(key); }
  iterator find(std::string_view key) { return begin() + found_or_size(key); }
  const_iterator find(std::string_view key) const { return begin() + found_or_size(key); }
  size_t count(std::string_view key) const { return found_or_size(key) != size() ? 1 : 0; }
  bool contains(std::string_view key) const { return found_or_size(key) != size(); }

  V& at(std::string_view key) { return entries_[checked(key)].second; }
  const V& at(std::string_view key) const { return entries_[checked(key)].second; }
  V& operator[](const std::string& key) { return try_emplace(key).first->second; }
  V& operator[](std::string&& key) { return try_emplace(std::move(key)).first->second; }

  template <class K, class... A>
    requires is_key<K>
  std::pair<iterator, bool> try_emplace(K&& key, A&&... args) {
    return emplace_new(cend(), std::forward<K>(key), std::forward<A>(args)...);
  }
  template <class K, class... A>
    requires is_key<K>
  iterator try_emplace(const_iterator hint, K&& key, A&&... args) {
    return emplace_new(hint, std::forward<K>(key), std::forward<A>(args)...).first;
  }
  template <class K, class M>
    requires is_key<K>
  std::pair<iterator, bool> emplace(K&& key, M&& value) {
    return emplace_new(cend(), std::forward<K>(key), std::forward<M>(value));
  }
  template <class K, class M>
  iterator emplace_hint(const_iterator hint, K&& key, M&& value) {
    return emplace_new(hint, std::forward<K>(key), std::forward<M>(value)).first;
  }
  template <class K, class M>
    requires is_key<K>
  std::pair<iterator, bool> insert_or_assign(K&& key, M&& value) {
    return assign(cend(), std::forward<K>(key), std::forward<M>(value));
  }
  template <class K, class M>
  iterator insert_or_assign(const_iterator hint, K&& key, M&& value) {
    return assign(hint, std::forward<K>(key), std::forward<M>(value)).first;
  }

  iterator erase(const_iterator member) { return entries_.erase(member); }
  iterator erase(iterator member) { return entries_.erase(member); }
  iterator erase(const_iterator first, const_iterator last) { return entries_.erase(first, last); }
  template <class K>
    requires is_key<K>
  size_t erase(const K& key) {
    const size_t at = found_or_size(key);
    if (at == size()) return 0;
    entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(at));
    return 1;
  }

  friend bool operator==(const FlatMap& a, const FlatMap& b) { return a.entries_ == b.entries_; }

  // Builds from members that come in any order (text read from outside,
  // Python dicts) without an insert into the middle for each: members are
  // appended as they come and `finish` (or the destructor) sorts them once
  // if they came out of order, a repeated key keeping its LAST value as
  // successive insert_or_assign would. Until then the map may be out of
  // order: touch nothing of it but the value `add` returned last.
  class Appender {
   public:
    explicit Appender(FlatMap& map) : map_(map) {}
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;
    ~Appender() { finish(); }

    // The new member's value, default-made; valid until the next add.
    template <class K>
      requires is_key<K>
    V& add(K&& key) {
      std::vector<value_type>& entries = map_.entries_;
      // Objects of records mostly hold a few members: room for some at once
      // spares the first reallocations of every one of them.
      if (entries.capacity() == 0) entries.reserve(kFirstCapacity);
      if (in_order_ && !entries.empty() && !KeyOrder{}(entries.back().first, key)) in_order_ = false;
      entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)), std::forward_as_tuple());
      return entries.back().second;
    }

    void finish() {
      if (in_order_) return;
      map_.sort_keeping_last();
      in_order_ = true;
    }

   private:
    static constexpr size_t kFirstCapacity = 4;
    FlatMap& map_;
    bool in_order_ = true;
  };

 private:
  size_t position_of(std::string_view key) const {
    const KeyOrder less;
    size_t low = 0, count = entries_.size();
    while (count > 0) {
      const size_t half = count / 2;
      if (less(entries_[low + half].first, key)) {
        low += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    return low;
  }

  size_t found_or_size(std::string_view key) const {
    const size_t at = position_of(key);
    return at < entries_.size() && entries_[at].first == key ? at : entries_.size();
  }

  size_t checked(std::string_view key) const {
    const size_t at = found_or_size(key);
    if (at == entries_.size()) throw std::out_of_range("FlatMap::at");
    return at;
  }

  // Where `key` is or belongs, and whether it is there. The hint is tried
  // first (end(): probably after the last member), so building in key order
  // costs one comparison a member.
  std::pair<size_t, bool> locate(const_iterator hint, std::string_view key) const {
    const KeyOrder less;
    const size_t at = static_cast<size_t>(hint - entries_.cbegin());
    if ((at == 0 || less(entries_[at - 1].first, key)) && (at == entries_.size() || less(key, entries_[at].first))) {
      return {at, false};
    }
    const size_t found = position_of(key);
    return {found, found < entries_.size() && entries_[found].first == key};
  }

  template <class K, class... A>
  iterator insert_at(size_t at, K&& key, A&&... args) {
    return entries_.emplace(entries_.begin() + static_cast<ptrdiff_t>(at), std::piecewise_construct,
                            std::forward_as_tuple(std::forward<K>(key)), std::forward_as_tuple(std::forward<A>(args)...));
  }

  template <class K, class... A>
  std::pair<iterator, bool> emplace_new(const_iterator hint, K&& key, A&&... args) {
    const auto [at, present] = locate(hint, std::string_view(key));
    if (present) return {begin() + static_cast<ptrdiff_t>(at), false};
    return {insert_at(at, std::forward<K>(key), std::forward<A>(args)...), true};
  }

  template <class K, class M>
  std::pair<iterator, bool> assign(const_iterator hint, K&& key, M&& value) {
    const auto [at, present] = locate(hint, std::string_view(key));
    if (!present) return {insert_at(at, std::forward<K>(key), std::forward<M>(value)), true};
    entries_[at].second = std::forward<M>(value);
    return {begin() + static_cast<ptrdiff_t>(at), false};
  }

  // Sorts an index of views of the keys (cheap to move, unlike the members),
  // stably so that a repeated key's members stay in arrival order and the
  // last one is kept, then moves each kept member once into place.
  void sort_keeping_last() {
    struct Slot {
      std::string_view key;
      size_t index;
    };
    const size_t n = entries_.size();
    std::vector<Slot> slots(n);
    for (size_t i = 0; i < n; ++i) slots[i] = {entries_[i].first, i};
    std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return KeyOrder{}(a.key, b.key); });
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
      if (i + 1 < n && slots[i + 1].key == slots[i].key) continue;
      slots[kept++] = slots[i];
    }
    std::vector<value_type> sorted;
    sorted.reserve(kept);
    for (size_t i = 0; i < kept; ++i) sorted.push_back(std::move(entries_[slots[i].index]));
    entries_ = std::move(sorted);
  }

  std::vector<value_type> entries_;
};

}  // namespace quillmere::json
