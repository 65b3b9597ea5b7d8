/* The floor for a batch run: a process that has the session's exact output
 * bytes in memory, in its own image, and writes them to standard output in
 * 64 KiB blocks, as the calculator hands over its held output. Nothing can
 * write those bytes to the same file for less.
 *
 *   gcc -O2 -static -DOUTPUT_BYTES='"session.ref"' -o floor floor.c */
#include <unistd.h>

#ifndef OUTPUT_BYTES
#error "define OUTPUT_BYTES as the quoted path of the bytes to write"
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
    if (n > 64 * 1024) n = 64 * 1024;
    ssize_t written = write(1, p, n);
    if (written <= 0) return 1;
    p += written;
  }
  return 0;
}
