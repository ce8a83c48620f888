/* Runs a program and writes its peak resident set (ru_maxrss, KiB) to a
 * file when it ends.
 *
 *   rss_run OUT_FILE PROGRAM [ARGUMENTS...]
 *
 * The figure must come from a fork of a small process: the kernel counts
 * into a process's peak the peak of the memory image it replaced at exec,
 * so a program spawned straight from the benchmark would report the
 * benchmark's size. The figure includes the program's own children that it
 * waited for (the kernel reports the larger of the two). */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    while (wait4(child, &status, 0, &usage) < 0) {
    }
    FILE* out = fopen(argv[1], "w");
    if (out != NULL) {
        fprintf(out, "%ld\n", usage.ru_maxrss);
        fclose(out);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
