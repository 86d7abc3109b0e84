// pair_runs RUNS COMMAND... -- FLOOR...: times a command against its floor in
// pairs taken in turn (command, floor, command, floor ...), after one untimed
// run of each, so that a machine whose speed drifts moves both alike. Each
// run's standard input is empty; its standard output is a pipe that this
// program drains, as a shell pipeline's reader would.
//
// Prints one line:
//   ratio MIN MEDIAN MAX  prog_ms MEDIAN  floor_ms MEDIAN  prog_kib PEAK  floor_kib PEAK
// where the ratio is taken pair by pair (wall time), and PEAK is the largest
// resident size of any run (the kernel's count for the reaped child).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct run_result {
    double ms;
    long kib;
};

run_result run(char** argv)
{
    timespec start{};
    timespec end{};
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pair_runs");
        std::exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execvp(argv[0], argv);
        _exit(127);
    }
    close(out[1]);
    static char sink[1 << 16];
    while (read(out[0], sink, sizeof sink) > 0) {
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        std::perror("pair_runs");
        std::exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "pair_runs: %s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return {(end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6, usage.ru_maxrss};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int split = 2;
    while (split < argc && std::strcmp(argv[split], "--") != 0)
        ++split;
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    if (runs < 1 || split < 3 || split + 1 >= argc) {
        std::fprintf(stderr, "usage: pair_runs RUNS COMMAND... -- FLOOR...\n");
        return 2;
    }
    argv[split] = nullptr;
    char** prog = argv + 2;
    char** floor = argv + split + 1;
    run(prog);
    run(floor);
    std::vector<double> prog_ms, floor_ms, ratios;
    long prog_kib = 0;
    long floor_kib = 0;
    for (int i = 0; i < runs; ++i) {
        const run_result p = run(prog);
        const run_result f = run(floor);
        prog_ms.push_back(p.ms);
        floor_ms.push_back(f.ms);
        ratios.push_back(p.ms / f.ms);
        prog_kib = std::max(prog_kib, p.kib);
        floor_kib = std::max(floor_kib, f.kib);
    }
    std::printf("ratio %.3f %.3f %.3f  prog_ms %.2f  floor_ms %.2f  prog_kib %ld  floor_kib %ld\n",
                *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                *std::max_element(ratios.begin(), ratios.end()), median(prog_ms), median(floor_ms), prog_kib,
                floor_kib);
    return 0;
}
