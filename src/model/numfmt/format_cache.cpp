// The process-wide cache of parsed codes: the program's one shared mutable structure. Lookups and
// insertions happen under one mutex, parsing outside it; the map is dropped whole at 1024 entries.
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "model/numfmt/format_code.h"

namespace brivane::model::numfmt {
namespace {

constexpr std::size_t kCacheLimit = 1024;
constexpr char kKeySeparator = '\x1F';

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

struct FormatCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const ParsedFormat>, KeyHash, std::equal_to<>> entries;
};

FormatCache& formatCache() {
  static FormatCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const ParsedFormat> cachedFormat(std::string_view code, const FormatLocale& locale) {
  // The key is rebuilt in a per-thread buffer so a hit allocates nothing.
  thread_local std::string key;
  key.assign(locale.name);
  key += kKeySeparator;
  key.append(code);

  FormatCache& cache = formatCache();
  {
    std::lock_guard lock(cache.mutex);
    if (auto found = cache.entries.find(std::string_view(key)); found != cache.entries.end()) return found->second;
  }
  auto parsed = std::make_shared<const ParsedFormat>(code, locale);
  {
    std::lock_guard lock(cache.mutex);
    if (cache.entries.size() >= kCacheLimit) cache.entries.clear();
    cache.entries.try_emplace(key, parsed);
  }
  return parsed;
}

}  // namespace brivane::model::numfmt
