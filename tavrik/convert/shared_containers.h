// Shared maps and lists: handles to shared storage, so that copying a handle
// gives "the same map, not a copy". Maps iterate in key order, which keeps
// every output built from them reproducible.
#ifndef TAVRIK_CONVERT_SHARED_CONTAINERS_H_
#define TAVRIK_CONVERT_SHARED_CONTAINERS_H_

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tavrik::convert {

template <typename Key, typename Mapped>
class SharedMap {
 public:
  using Storage = std::map<Key, Mapped, std::less<>>;
  using value_type = typename Storage::value_type;
  using iterator = typename Storage::iterator;
  using const_iterator = typename Storage::const_iterator;

  // A new, empty map.
  SharedMap() : data_(std::make_shared<Storage>()) {}
  SharedMap(std::initializer_list<value_type> entries)
      : data_(std::make_shared<Storage>(entries)) {}

  std::size_t size() const { return data_->size(); }
  bool empty() const { return data_->empty(); }

  // The entry's value, or null when the key is absent. Heterogeneous lookup:
  // a std::string key can be looked up with a std::string_view.
  template <typename K>
  Mapped* Find(const K& key) const {
    auto it = data_->find(key);
    return it == data_->end() ? nullptr : &it->second;
  }
  template <typename K>
  bool Contains(const K& key) const {
    return data_->find(key) != data_->end();
  }

  // Inserts or replaces.
  template <typename K, typename V>
  void Set(K&& key, V&& value) const {
    data_->insert_or_assign(Key(std::forward<K>(key)), std::forward<V>(value));
  }
  // The entry's value, inserting a default value when absent.
  template <typename K>
  Mapped& operator[](K&& key) const {
    return (*data_)[Key(std::forward<K>(key))];
  }
  template <typename K>
  bool Erase(const K& key) const {
    auto it = data_->find(key);
    if (it == data_->end()) return false;
    data_->erase(it);
    return true;
  }
  void Clear() const { data_->clear(); }

  iterator begin() const { return data_->begin(); }
  iterator end() const { return data_->end(); }

  // The underlying storage, shared by every copy of this handle.
  Storage& storage() const { return *data_; }
  const void* identity() const { return data_.get(); }

  // Handles are equal when they share storage.
  friend bool operator==(const SharedMap& a, const SharedMap& b) {
    return a.data_ == b.data_;
  }

 private:
  std::shared_ptr<Storage> data_;
};

template <typename T>
class SharedList {
 public:
  using Storage = std::vector<T>;
  using iterator = typename Storage::iterator;

  SharedList() : data_(std::make_shared<Storage>()) {}
  SharedList(std::initializer_list<T> items)
      : data_(std::make_shared<Storage>(items)) {}
  explicit SharedList(Storage items)
      : data_(std::make_shared<Storage>(std::move(items))) {}

  std::size_t size() const { return data_->size(); }
  bool empty() const { return data_->empty(); }
  T& operator[](std::size_t i) const { return (*data_)[i]; }
  void PushBack(T item) const { data_->push_back(std::move(item)); }

  iterator begin() const { return data_->begin(); }
  iterator end() const { return data_->end(); }

  Storage& storage() const { return *data_; }
  const void* identity() const { return data_.get(); }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.data_ == b.data_;
  }

 private:
  std::shared_ptr<Storage> data_;
};

}  // namespace tavrik::convert

#endif  // TAVRIK_CONVERT_SHARED_CONTAINERS_H_
