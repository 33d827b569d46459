#pragma once
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace morfeta {

// At most `Most` values under their keys, the least recently asked let go
// first. Not locked: its owner locks around it.
template <typename Value, std::size_t Most>
class RecentlyAsked {
 public:
  std::optional<Value> find(const std::string& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return std::nullopt;
    values_.splice(values_.begin(), values_, found->second);
    return found->second->second;
  }

  // Keeps `value` unless the key has one already.
  void keep(const std::string& key, Value value) {
    if (index_.contains(key)) return;
    values_.emplace_front(key, std::move(value));
    index_[key] = values_.begin();
    if (values_.size() > Most) {
      index_.erase(values_.back().first);
      values_.pop_back();
    }
  }

 private:
  std::list<std::pair<std::string, Value>> values_;  // most recently asked first
  std::unordered_map<std::string, typename std::list<std::pair<std::string, Value>>::iterator>
      index_;
};

}  // namespace morfeta
