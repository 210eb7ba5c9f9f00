#include "io/common/usable_cpus.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace brivane::io {
namespace {

TEST(UsableCpus, QuotaTexts) {
  const struct {
    const char* text;
    std::optional<unsigned> cpus;
  } cpuMax[] = {
      {"max 100000\n", std::nullopt},
      {"max", std::nullopt},
      {"200000 100000\n", 2u},
      {"150000 100000", 2u},  // a part of a CPU still needs one to run on
      {"50000 100000", 1u},
      {"20000 10000", 2u},
      {"100000", 1u},  // the period left out: the kernel's 100 ms
      {"", std::nullopt},
      {"mucho 100000", std::nullopt},
      {"0 100000", std::nullopt},
  };
  for (const auto& c : cpuMax) EXPECT_EQ(cpuMaxCpus(c.text), c.cpus) << c.text;
  EXPECT_EQ(cfsQuotaCpus("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(cfsQuotaCpus("250000\n", "100000\n"), 3u);
  EXPECT_EQ(cfsQuotaCpus("100000", "0"), std::nullopt);
  EXPECT_EQ(cfsQuotaCpus("", "100000"), std::nullopt);
}

TEST(UsableCpus, TheSmallerOfTheMaskAndTheQuota) {
  EXPECT_EQ(usableCpus(8, std::nullopt), 8u);
  EXPECT_EQ(usableCpus(8, 2u), 2u);
  EXPECT_EQ(usableCpus(1, 4u), 1u);
  EXPECT_EQ(usableCpus(0, std::nullopt), 1u);
}

// A made-up root with the files the kernel would show.
class FakeRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("usable_cpus_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void write(const std::string& path, const std::string& text) {
    const std::filesystem::path file = root_ / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  std::filesystem::path root_;
};

TEST_F(FakeRoot, UnifiedHierarchyTakesTheSmallestQuotaOnTheWayUp) {
  write("proc/self/mountinfo", "41 31 0:38 / /sys/fs/cgroup rw,relatime - cgroup2 cgroup2 rw\n");
  write("proc/self/cgroup", "0::/lote/trabajo\n");
  write("sys/fs/cgroup/lote/trabajo/cpu.max", "max 100000\n");
  write("sys/fs/cgroup/lote/cpu.max", "300000 100000\n");
  write("sys/fs/cgroup/cpu.max", "max 100000\n");
  EXPECT_EQ(cgroupQuotaCpus(root_), 3u);
  write("sys/fs/cgroup/lote/trabajo/cpu.max", "100000 100000\n");
  EXPECT_EQ(cgroupQuotaCpus(root_), 1u);
}

TEST_F(FakeRoot, VersionOneCpuControllerMountedAtTheContainersOwnGroup) {
  // The mount shows the cgroup /docker/abc as its root, and the escaped blank of its path is read.
  write("proc/self/mountinfo",
        "31 22 0:28 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
        "32 31 0:29 /docker/abc /sys/fs/cgroup/cpu\\040y\\040más rw,relatime - cgroup cgroup rw,cpuacct,cpu\n"
        "35 31 0:32 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n");
  write("proc/self/cgroup", "5:memory:/docker/abc\n3:cpuacct,cpu:/docker/abc\n0::/\n");
  write("sys/fs/cgroup/cpu y más/cpu.cfs_quota_us", "150000\n");
  write("sys/fs/cgroup/cpu y más/cpu.cfs_period_us", "100000\n");
  write("sys/fs/cgroup/memory/cpu.cfs_quota_us", "10000\n");  // not the cpu controller's
  write("sys/fs/cgroup/memory/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(cgroupQuotaCpus(root_), 2u);
}

TEST_F(FakeRoot, NoQuota) {
  // Both kinds of hierarchy mounted, neither limiting (as on a plain host); then no files at all.
  write("proc/self/mountinfo",
        "32 31 0:29 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
        "41 31 0:38 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n");
  write("proc/self/cgroup", "1:cpu:/\n0::/\n");
  write("sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1\n");
  write("sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(cgroupQuotaCpus(root_), std::nullopt);
  std::filesystem::remove_all(root_);
  EXPECT_EQ(cgroupQuotaCpus(root_), std::nullopt);
}

TEST(UsableCpus, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const unsigned all = usableCpus();
  EXPECT_GE(all, 1u);
  EXPECT_LE(all, static_cast<unsigned>(CPU_COUNT(&saved)));
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  // The mask of this thread alone, as `taskset -c` sets it for a whole process.
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usableCpus(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
}  // namespace brivane::io
