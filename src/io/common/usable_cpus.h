// How many CPUs this process may keep busy: those its affinity mask lets it run on (`taskset`, a
// container's cpuset), fewer when a cgroup CPU quota grants less time than that (cgroup v2 `cpu.max`,
// v1 `cpu.cfs_quota_us` over `cpu.cfs_period_us`, in the process's cgroup or any above it).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace brivane::io {

// The CPUs a cgroup v2 `cpu.max` text ("max 100000", "150000 100000") grants, rounded up; none for
// "max" or a text that does not read.
std::optional<unsigned> cpuMaxCpus(std::string_view text);
// The same for cgroup v1's quota and period texts; a negative quota ("-1") is none.
std::optional<unsigned> cfsQuotaCpus(std::string_view quota, std::string_view period);

// The smallest quota on the way from the process's cgroup up to the root of each hierarchy that
// controls CPU time, read from the files under `root` ("/" but in tests): proc/self/mountinfo tells
// where the hierarchies are mounted, proc/self/cgroup where the process sits in them. None without one.
std::optional<unsigned> cgroupQuotaCpus(const std::filesystem::path& root);

// The CPUs of the affinity mask, limited by the quota when there is one; at least 1.
unsigned usableCpus(unsigned affinityCpus, std::optional<unsigned> quotaCpus);
// This process's, by sched_getaffinity and the cgroup files (hardware_concurrency() when the mask
// cannot be read).
unsigned usableCpus();

}  // namespace brivane::io
