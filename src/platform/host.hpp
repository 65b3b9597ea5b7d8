// The few calls this program makes to the host system. Everything else is
// host-independent; the implementation is host_windows.cpp on Windows, and
// host_posix.cpp with host_linux.cpp or host_wasi.cpp (the web page)
// elsewhere; test builds link an in-memory host instead.
#pragma once

#include <cstddef>

namespace shisoku::host {

// Reads up to `capacity` bytes of standard input as raw bytes. Returns the
// number of bytes read; 0 means the input has ended or the read failed.
std::size_t ReadStandardInput(char* buffer, std::size_t capacity);

// What became of a write to standard output: every byte went, or why not.
enum class WriteOutcome : unsigned char {
  Written,
  ReaderGone,     // a pipe whose reader has closed it
  NoSpace,        // the disk or device is full
  QuotaExceeded,  // the user's share of the disk is used up
  FileTooLarge,   // beyond the file-size limit
  DeviceError,    // the device failed (an input/output error)
  NotWritable,    // not open for writing: closed, or opened for reading
  OtherFailure,
};

// Writes all `size` bytes to standard output, or as many as the host takes
// before a write fails; says which. The text that did not go is lost.
WriteOutcome WriteStandardOutput(const char* data, std::size_t size);

// Writes one message to standard error in a single call, untranslated.
void WriteStandardError(const char* data, std::size_t size);

// True when standard output is a character device (a terminal, a console,
// the null device): then nothing may be held back.
bool StandardOutputIsCharacterDevice();

// True when this host writes a line feed to standard output as carriage
// return and line feed.
bool LineBreakIsCrLf();

// Catches the keyboard interrupt (Ctrl-C, and Ctrl-Break where the keyboard
// has it) so that it ends the process with status 1, and makes a write to a
// pipe whose reader has gone, or beyond the file-size limit, fail like any
// other failed write instead of ending the process. The first step of
// start-up.
void CatchInterrupt();

// Ends the process at once with `status`; nothing held is written.
[[noreturn]] void ExitProcess(int status);

}  // namespace shisoku::host
