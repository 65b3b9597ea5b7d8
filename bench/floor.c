/* The floor for a batch run: a process that has the session's exact output
 * bytes in memory, in its own image, and writes them to standard output in
 * blocks of BLOCK_BYTES (64 KiB unless defined). Nothing that computes
 * those bytes can write them to the same file in blocks of that size for
 * less; the calculator hands its held output over in 256 KiB blocks, and
 * run.sh measures the floor at both sizes.
 *
 *   gcc -O2 -static -DOUTPUT_BYTES='"session.ref"' -o floor floor.c */
#include <unistd.h>

#ifndef OUTPUT_BYTES
#error "define OUTPUT_BYTES as the quoted path of the bytes to write"
#endif
#ifndef BLOCK_BYTES
#define BLOCK_BYTES (64 * 1024)
#endif

__asm__(
    ".section .rodata\n"
    ".balign 4096\n"
    "floor_bytes:\n"
    ".incbin \"" OUTPUT_BYTES
    "\"\n"
    "floor_bytes_end:\n"
    ".previous\n");
extern const char floor_bytes[], floor_bytes_end[];

int main(void) {
  const char* p = floor_bytes;
  while (p != floor_bytes_end) {
    size_t n = (size_t)(floor_bytes_end - p);
    if (n > BLOCK_BYTES) n = BLOCK_BYTES;
    ssize_t written = write(1, p, n);
    if (written <= 0) return 1;
    p += written;
  }
  return 0;
}
