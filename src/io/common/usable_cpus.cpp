#include "io/common/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ascii.h"

namespace brivane::io {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::optional<std::int64_t> integer(std::string_view text) {
  text = core::trimAsciiSpace(text);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Quota over period, rounded up: a quota of one and a half CPUs keeps two busy part of the time.
std::optional<unsigned> cpusOf(std::int64_t quota, std::int64_t period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  const std::int64_t cpus = quota / period + (quota % period != 0 ? 1 : 0);
  return static_cast<unsigned>(std::min<std::int64_t>(cpus, 1 << 20));
}

std::optional<std::string> fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Paths in mountinfo write a blank, a tab, a line break and a backslash as three octal digits.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto octal = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '7'; };
    if (text[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::filesystem::path under(const std::filesystem::path& root, std::string_view absolute) {
  while (!absolute.empty() && absolute.front() == '/') absolute.remove_prefix(1);
  return root / std::filesystem::path(std::string(absolute));
}

// One hierarchy that controls CPU time: where its root directory is mounted, the directory of that
// hierarchy the mount shows, and the path of the process's cgroup in it.
struct Hierarchy {
  std::string mountRoot;
  std::string mountPoint;
  std::string cgroup;
  bool unified = false;
};

// The quota of the process's cgroup and of every cgroup above it that the mount shows, the smallest.
std::optional<unsigned> walkUp(const std::filesystem::path& root, const Hierarchy& hierarchy) {
  std::string_view relative = hierarchy.cgroup;
  if (hierarchy.mountRoot != "/") {
    // A mount of part of the hierarchy (a container's own cgroup) shows the cgroups below that part.
    if (relative.starts_with(hierarchy.mountRoot) &&
        (relative.size() == hierarchy.mountRoot.size() || relative[hierarchy.mountRoot.size()] == '/')) {
      relative.remove_prefix(hierarchy.mountRoot.size());
    } else {
      relative = {};
    }
  }
  std::vector<std::string_view> parts;
  for (const std::string_view part : split(relative, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {  // a cgroup outside the namespace: only the mount's own directory is known
      parts.clear();
      break;
    }
    parts.push_back(part);
  }
  const std::filesystem::path top = under(root, hierarchy.mountPoint);
  std::optional<unsigned> smallest;
  for (std::size_t depth = parts.size() + 1; depth-- > 0;) {
    std::filesystem::path directory = top;
    for (std::size_t i = 0; i < depth; ++i) directory /= std::filesystem::path(std::string(parts[i]));
    std::optional<unsigned> quota;
    if (hierarchy.unified) {
      if (const auto text = fileText(directory / "cpu.max")) quota = cpuMaxCpus(*text);
    } else {
      const auto quotaText = fileText(directory / "cpu.cfs_quota_us");
      const auto periodText = fileText(directory / "cpu.cfs_period_us");
      if (quotaText && periodText) quota = cfsQuotaCpus(*quotaText, *periodText);
    }
    if (quota && (!smallest || *quota < *smallest)) smallest = quota;
  }
  return smallest;
}

bool listsCpu(std::string_view list) {
  const std::vector<std::string_view> items = split(list, ',');
  return std::find(items.begin(), items.end(), "cpu") != items.end();
}

unsigned affinityCpus() {
  // Masks beyond the fixed set's 1,024 CPUs are asked for with a larger set.
  for (int count = CPU_SETSIZE; count <= 1 << 16; count *= 2) {
    cpu_set_t* set = CPU_ALLOC(count);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set);
    const bool read = sched_getaffinity(0, size, set) == 0;
    const int cpus = read ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (read) return static_cast<unsigned>(cpus);
    if (errno != EINVAL) break;
  }
  return std::thread::hardware_concurrency();
}

}  // namespace

std::optional<unsigned> cpuMaxCpus(std::string_view text) {
  const std::vector<std::string_view> fields = split(core::trimAsciiSpace(text), ' ');
  if (fields.empty() || fields[0] == "max") return std::nullopt;
  const auto quota = integer(fields[0]);
  // The period may be left out when the limit is written; it is then the kernel's 100 ms.
  const auto period = fields.size() > 1 ? integer(fields[1]) : std::optional<std::int64_t>(100'000);
  if (!quota || !period) return std::nullopt;
  return cpusOf(*quota, *period);
}

std::optional<unsigned> cfsQuotaCpus(std::string_view quota, std::string_view period) {
  const auto q = integer(quota);
  const auto p = integer(period);
  if (!q || !p) return std::nullopt;
  return cpusOf(*q, *p);
}

std::optional<unsigned> cgroupQuotaCpus(const std::filesystem::path& root) {
  const auto mounts = fileText(root / "proc/self/mountinfo");
  const auto groups = fileText(root / "proc/self/cgroup");
  if (!mounts || !groups) return std::nullopt;
  // Where the process sits: in the unified hierarchy ("0::/path") and in a v1 one that has "cpu".
  std::optional<std::string> unifiedPath;
  std::optional<std::string> cpuPath;
  for (const std::string_view line : split(*groups, '\n')) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string path(line.substr(second + 1));
    if (line.substr(0, first) == "0" && controllers.empty()) {
      unifiedPath = path;
    } else if (listsCpu(controllers)) {
      cpuPath = path;
    }
  }
  std::optional<unsigned> smallest;
  for (const std::string_view line : split(*mounts, '\n')) {
    // "id parent major:minor root mount-point options [optional fields] - type source super-options"
    const std::vector<std::string_view> fields = split(line, ' ');
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
    const std::string_view type = dash[1];
    Hierarchy hierarchy{unescaped(fields[3]), unescaped(fields[4]), {}, type == "cgroup2"};
    if (hierarchy.unified && unifiedPath) {
      hierarchy.cgroup = *unifiedPath;
    } else if (type == "cgroup" && cpuPath && listsCpu(dash[3])) {
      hierarchy.cgroup = *cpuPath;
    } else {
      continue;
    }
    const std::optional<unsigned> quota = walkUp(root, hierarchy);
    if (quota && (!smallest || *quota < *smallest)) smallest = quota;
  }
  return smallest;
}

unsigned usableCpus(unsigned affinity, std::optional<unsigned> quota) {
  return std::max(1u, quota ? std::min(affinity, *quota) : affinity);
}

unsigned usableCpus() { return usableCpus(affinityCpus(), cgroupQuotaCpus("/")); }

}  // namespace brivane::io
