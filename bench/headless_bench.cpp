// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Headless throughput: virtual seconds of an idle menu per wall second, and
// the peak memory of the run. Runs the real program on a script.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void IdleMenu(benchmark::State& state) {
  const int64_t virtual_ms = state.range(0);
  const std::string script = "/tmp/gvh-bench-idle.script";
  // Past the intro and the title, then the main menu idles with its runners.
  std::ofstream(script) << "key SPACE\nidle\nrun " << virtual_ms << "\nkey ESC\n";
  const std::string command = std::string("'") + GVH_BINARY + "' --headless=" + script +
                              " --snapshots=/tmp >/dev/null 2>&1";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the run failed");
  }
  state.counters["virtual_s_per_wall_s"] = benchmark::Counter(
      static_cast<double>(virtual_ms) / 1000.0 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::remove(script.c_str());
}
BENCHMARK(IdleMenu)->Arg(600000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
