/* Times two commands side by side: A B A B ..., each sample the mean wall
 * time of BATCH back-to-back runs, and prints both medians and A/B.
 *
 *   timer SAMPLES BATCH IN_A OUT_A PROG_A [ARGS...] -- IN_B OUT_B PROG_B ...
 *
 * Standard input comes from IN, standard output goes to OUT (truncated
 * before each run, outside the timed span); "-" for OUT means /dev/null.
 * Output, one line: median_a_s median_b_s ratio max_rss_a_kib max_rss_b_kib
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

struct command {
  const char* in;
  const char* out;
  char** argv;
  double* samples;
  long max_rss_kib;
};

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int open_or_die(const char* path, int flags) {
  int fd = open(path, flags, 0644);
  if (fd < 0) {
    perror(path);
    exit(2);
  }
  return fd;
}

/* One run; returns its wall time. */
static double run_once(struct command* c) {
  int in = open_or_die(c->in, O_RDONLY);
  int out = strcmp(c->out, "-") == 0
                ? open_or_die("/dev/null", O_WRONLY)
                : open_or_die(c->out, O_WRONLY | O_CREAT | O_TRUNC);
  double start = now();
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    exit(2);
  }
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    execv(c->argv[0], c->argv);
    perror(c->argv[0]);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0) {
    perror("wait4");
    exit(2);
  }
  double elapsed = now() - start;
  close(in);
  close(out);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    fprintf(stderr, "%s failed (status %d)\n", c->argv[0], status);
    exit(2);
  }
  if (usage.ru_maxrss > c->max_rss_kib) c->max_rss_kib = usage.ru_maxrss;
  return elapsed;
}

static int compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* v, int n) {
  qsort(v, (size_t)n, sizeof *v, compare);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc < 10) {
    fprintf(stderr,
            "usage: %s SAMPLES BATCH IN_A OUT_A PROG_A [ARGS...] -- "
            "IN_B OUT_B PROG_B [ARGS...]\n",
            argv[0]);
    return 2;
  }
  int samples = atoi(argv[1]);
  int batch = atoi(argv[2]);
  int split = 0;
  for (int i = 3; i < argc; ++i)
    if (strcmp(argv[i], "--") == 0) split = i;
  if (samples < 1 || batch < 1 || split < 6 || argc - split < 4) {
    fprintf(stderr, "bad arguments\n");
    return 2;
  }
  argv[split] = NULL;
  struct command c[2] = {
      {argv[3], argv[4], argv + 5, calloc((size_t)samples, sizeof(double)), 0},
      {argv[split + 1], argv[split + 2], argv + split + 3,
       calloc((size_t)samples, sizeof(double)), 0},
  };

  /* One untimed run each: page cache, first-touch of the output file. */
  run_once(&c[0]);
  run_once(&c[1]);
  for (int s = 0; s < samples; ++s) {
    for (int k = 0; k < 2; ++k) {
      double total = 0;
      for (int r = 0; r < batch; ++r) total += run_once(&c[k]);
      c[k].samples[s] = total / batch;
    }
  }
  double a = median(c[0].samples, samples);
  double b = median(c[1].samples, samples);
  printf("%.6f %.6f %.3f %ld %ld\n", a, b, a / b, c[0].max_rss_kib,
         c[1].max_rss_kib);
  return 0;
}
