/* The workload peer: the same dialogue written the way most people would,
 * with scanf, long double arithmetic checked with fetestexcept, printf
 * ("%.3f") and stdio's own buffering. It prints the same texts (Shift-JIS)
 * but makes no attempt at the calculator's exact reading, rounding or
 * rendering rules: it is a yardstick for the work, not a second program.
 *
 *   gcc -O2 -static -o obvious obvious.c */
#include <fenv.h>
#include <stdio.h>

static const char kMenu[] =
    "\n"
    "X+Y=Z \x8C\x5E\x82\xCC\x8C\x76\x8E\x5A (\x91\xAB\x82\xB5\x8E\x5A) "
    "\x82\xC8\x82\xE7 1\n"
    "X-Y=Z \x8C\x5E\x82\xCC\x8C\x76\x8E\x5A (\x88\xF8\x82\xAB\x8E\x5A) "
    "\x82\xC8\x82\xE7 2\n"
    "X*Y=Z \x8C\x5E\x82\xCC\x8C\x76\x8E\x5A (\x8A\x7C\x82\xAF\x8E\x5A) "
    "\x82\xC8\x82\xE7 3\n"
    "X/Y=Z \x8C\x5E\x82\xCC\x8C\x76\x8E\x5A (\x8A\x84\x82\xE8\x8E\x5A) "
    "\x82\xC8\x82\xE7 4\n";
static const char kChoicePrompt[] =
    "\x81\x40    "
    "\x81\x40\x81\x40\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE"
    "\x82\xB3\x82\xEA\x81\x46";
static const char* const kAnnouncements[4] = {
    "X+Y=Z "
    "\x8C\x5E\x82\xCC\x91\xAB\x82\xB5\x8E\x5A\x82\xF0\x8D\x73\x82\xA2\x82\xDC"
    "\x82\xC2",
    "X-Y=Z "
    "\x8C\x5E\x82\xCC\x88\xF8\x82\xAB\x8E\x5A\x82\xF0\x8D\x73\x82\xA2\x82\xDC"
    "\x82\xC2",
    "X*Y=Z "
    "\x8C\x5E\x82\xCC\x8A\x7C\x82\xAF\x8E\x5A\x82\xF0\x8D\x73\x82\xA2\x82\xDC"
    "\x82\xC2",
    "X/Y=Z "
    "\x8C\x5E\x82\xCC\x8A\x84\x82\xE8\x8E\x5A\x82\xF0\x8D\x73\x82\xA2\x82\xDC"
    "\x82\xC2",
};
/* The literal is broken before "1" and "4" because a hex escape takes in every hex digit that
   follows it; joined up, the digit would become part of the escape. */
static const char kRejected[] =
    "\x82\xBF\x82\xE1\x82\xF1\x82\xC6"
    "1\x81\x60"
    "4\x82\xCC\x82\xC7\x82\xEA\x82\xA9\x82\xC9\x82\xB5\x82\xC4\x82\xE2\x81\x42";
static const char kOperandsRequest[] =
    "\x82\xC5\x82\xCD\x90\x94\x92\x6C\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4"
    "\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x82\xC8";
/* These are printf formats, unlike the other texts, and each takes exactly X, Y and Z as doubles.
   Like the announcements they are indexed by choice - 1. */
static const char* const kResults[4] = {
    "%.3f+%.3f\x82\xCC\x93\x9A\x82\xA6\x82\xCD%.3f\x82\xC5\x82\xB7\n",
    "%.3f-%.3f\x82\xCC\x93\x9A\x82\xA6\x82\xCD%.3f\x82\xC5\x82\xB7\n",
    "%.3f*%.3f\x82\xCC\x93\x9A\x82\xA6\x82\xCD%.3f\x82\xC5\x82\xB7\n",
    "%.3f/%.3f\x82\xCC\x93\x9A\x82\xA6\x82\xCD%.3f\x82\xC5\x82\xB7\n",
};
static const char kAnswerOptions[] =
    "\x82\xDC\x82\xBE\x8C\x76\x8E\x5A\x82\xB7\x82\xE9\x82\xF1\x82\xE2\x82\xC1"
    "\x82\xBD\x82\xE7 0\n"
    "\x82\xE0\x82\xA4\x8E\x7E\x82\xDF\x82\xE9\x82\xF1\x82\xE2\x82\xC1\x82\xBD"
    "\x82\xE7\x81\x40 1\n"
    "\x81\x40\x81\x40\x81\x40\x81\x40\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC8"
    "\x82\xB3\x82\xEA\x81\x46";

int main(void) {
  short choice = 0, answer = 0;
  for (;;) {
    fputs(kMenu, stdout);
    fputs(kChoicePrompt, stdout);
    /* Anything but 1 means end of input or text that is no number. Both end the program with
       status 0, here and at the later reads. */
    if (scanf("%hd", &choice) != 1) break;
    putchar('\n');
    if (choice >= 1 && choice <= 4) {
      double x, y;
      printf("%s\n\n%s\nX=", kAnnouncements[choice - 1], kOperandsRequest);
      if (scanf("%lf", &x) != 1) break;
      fputs("Y=", stdout);
      if (scanf("%lf", &y) != 1) break;
      putchar('\n');
      /* Reading the operands can raise flags of its own, as an overflowing "1e999" does, so they
         are cleared to leave only those of the calculation. */
      feclearexcept(FE_ALL_EXCEPT);
      long double z = 0;
      switch (choice) {
        case 1:
          /* Widening X is enough: Y is then converted too, and the operation is done in long
             double. */
          z = (long double)x + y;
          break;
        case 2:
          z = (long double)x - y;
          break;
        case 3:
          z = (long double)x * y;
          break;
        default:
          z = (long double)x / y;
          break;
      }
      /* Narrowed before the flags are tested, so that an overflow in the conversion counts. 1e308
         x 10 fits an x87 long double but not a double. */
      const double stored = (double)z;
      /* Underflow and inexact results pass, or 1/3 would stop the program. 1/0 and 0/0 both end
         here. */
      if (fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) {
        fputs("\r\nFloating exception\n", stderr);
        return 1;
      }
      printf(kResults[choice - 1], x, y, stored);
    } else {
      printf("%s\n\n\n", kRejected);
    }
    putchar('\n');
    fputs(kAnswerOptions, stdout);
    /* Only 0 goes round again. A rejected choice comes to this question as well. */
    if (scanf("%hd", &answer) != 1 || answer != 0) break;
  }
  return 0;
}
