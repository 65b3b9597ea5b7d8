// Host calls for Windows (built with mingw-w64). Only Win32 handles are used
// for the standard streams, so no C runtime text mode or buffering gets in
// the way.
//
// Built with SHISOKU_HOST_TEXTS_UTF8 for shisoku-utf8: a console shows bytes
// through its code page, which is seldom UTF-8, so that program's texts go
// to a console as UTF-16 (WriteConsoleW), which every console shows as they
// are. Nothing about the console is changed, so nothing needs restoring
// however the process ends. A file, a pipe or NUL gets the UTF-8 bytes.
#include <windows.h>

#include <cstddef>

#include "platform/host.hpp"

namespace shisoku::host {
namespace {

// Keeps every single ReadFile/WriteFile call well inside a DWORD; older
// consoles also refuse very large writes.
constexpr std::size_t kMaxTransfer = 32 * 1024;

// The part of `size` bytes that one ReadFile or WriteFile call takes.
DWORD OneTransfer(std::size_t size) {
  return static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
}

// Why the last call failed (GetLastError), as the reason the normal end
// names in a fixed English text; FormatMessage would give it in the user's
// language.
WriteOutcome LastFailure() {
  switch (::GetLastError()) {
    // A pipe whose reader has closed it: ERROR_NO_DATA on Windows, where
    // Wine says ERROR_PIPE_NOT_CONNECTED.
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
      return WriteOutcome::ReaderGone;
    case ERROR_DISK_FULL:  // also a disk quota used up, on NTFS
    case ERROR_HANDLE_DISK_FULL:
      return WriteOutcome::NoSpace;
    case ERROR_FILE_TOO_LARGE:
      return WriteOutcome::FileTooLarge;
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
      return WriteOutcome::DeviceError;
    // A handle not open for writing: ERROR_ACCESS_DENIED on Windows, where
    // Wine says ERROR_INVALID_HANDLE, as for a closed one.
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:
      return WriteOutcome::NotWritable;
    default:
      return WriteOutcome::OtherFailure;
  }
}

// Written once at start-up and read later, both on the main thread; the
// control handler's thread never touches it, so it needs no volatile.
bool interrupt_handler_installed = false;

// TerminateProcess on ourselves stops every thread where it stands, so
// nothing more is written and no exit-time code runs; ExitProcess would run
// DLL detach code first.
[[noreturn]] void EndAtOnce(int status) {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  ::ExitProcess(static_cast<UINT>(status));
}

// Runs on a thread the system starts for the event, while the main thread
// may be blocked in ReadFile or in the middle of a write.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    EndAtOnce(1);
  }
  return FALSE;
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// A pipe handle may have been put in non-blocking mode (PIPE_NOWAIT) by
// whoever made it; the mode belongs to the open pipe, which the process
// shares with its maker. Then a read of an empty pipe fails with
// ERROR_NO_DATA, and a write to a full one succeeds having written nothing:
// "not yet", not the end of the input or a failed write. A pipe offers
// nothing to wait on for this, so wait a moment and try again.
void WaitForThePipe() { ::Sleep(1); }

// Writes one call's worth and returns how many bytes went, waiting while a
// non-blocking pipe is full; 0 means the write failed, and GetLastError
// says why.
DWORD WriteSome(HANDLE handle, const char* data, DWORD size) {
  while (true) {
    DWORD written = 0;
    // A reader that has gone makes the write fail (ERROR_NO_DATA).
    if (!::WriteFile(handle, data, size, &written, nullptr)) return 0;
    if (written > 0) return written;
    // Nothing written but no failure: a full pipe in non-blocking mode.
    // Anything else that takes nothing would take nothing forever.
    if (::GetFileType(handle) != FILE_TYPE_PIPE) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return 0;
    }
    WaitForThePipe();
  }
}

#ifdef SHISOKU_HOST_TEXTS_UTF8
constexpr bool kTextsAreUtf8 = true;
#else
constexpr bool kTextsAreUtf8 = false;
#endif

// UTF-16 code units converted at a time: more than any one text has, so
// each text still goes to the console in one call. A UTF-8 sequence never
// gives more code units than it has bytes.
constexpr std::size_t kConsoleUnits = 4096;

// How many of the first `size` bytes (size > 0) end on a character
// boundary, taking at most `limit` of them.
std::size_t WholeCharacters(const char* data, std::size_t size,
                            std::size_t limit) {
  if (size <= limit) return size;
  std::size_t end = limit;
  // Back off the continuation bytes (10xxxxxx) of a character cut in two;
  // a character has at most three of them.
  while (end > limit - 3 &&
         (static_cast<unsigned char>(data[end]) & 0xC0) == 0x80) {
    --end;
  }
  return end;
}

// Writes UTF-8 text to a console as UTF-16; stops at a failed write.
WriteOutcome WriteConsoleText(HANDLE console, const char* data,
                              std::size_t size) {
  wchar_t units[kConsoleUnits];
  while (size > 0) {
    const std::size_t bytes = WholeCharacters(data, size, kConsoleUnits);
    const int count =
        ::MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(bytes), units,
                              static_cast<int>(kConsoleUnits));
    if (count <= 0) return WriteOutcome::OtherFailure;
    const wchar_t* next = units;
    DWORD left = static_cast<DWORD>(count);
    while (left > 0) {
      DWORD written = 0;
      if (!::WriteConsoleW(console, next, left, &written, nullptr)) {
        return LastFailure();
      }
      if (written == 0) return WriteOutcome::OtherFailure;
      next += written;
      left -= written;
    }
    data += bytes;
    size -= bytes;
  }
  return WriteOutcome::Written;
}

}  // namespace

std::size_t ReadStandardInput(char* buffer, std::size_t capacity) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE || capacity == 0) {
    return 0;
  }
  const DWORD wanted = OneTransfer(capacity);
  DWORD got = 0;
  while (true) {
    ::SetLastError(0);
    if (::ReadFile(input, buffer, wanted, &got, nullptr)) break;
    // An empty non-blocking pipe. Its writer gone, the read fails with
    // ERROR_BROKEN_PIPE instead, so this ends with the input.
    if (::GetLastError() == ERROR_NO_DATA) {
      WaitForThePipe();
      continue;
    }
    // ERROR_BROKEN_PIPE is the normal end of a pipe; anything else is a
    // failure, which ends the input just the same.
    return 0;
  }
  // A console read cut short by Ctrl-C returns nothing, and the control
  // handler may not have run yet: end here, so that the empty read is never
  // taken for the end of the input and answered with output. (Wine keeps the
  // read waiting instead and ends a pipe with an empty read, not an error.)
  if (got == 0 && interrupt_handler_installed &&
      ::GetLastError() == ERROR_OPERATION_ABORTED && IsConsole(input)) {
    EndAtOnce(1);
  }
  return got;
}

WriteOutcome WriteStandardOutput(const char* data, std::size_t size) {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  // No handle at all: a process started without standard output.
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    return WriteOutcome::NotWritable;
  }
  if (kTextsAreUtf8 && IsConsole(output)) {
    return WriteConsoleText(output, data, size);
  }
  while (size > 0) {
    const DWORD written = WriteSome(output, data, OneTransfer(size));
    if (written == 0) return LastFailure();
    data += written;
    size -= written;
  }
  return WriteOutcome::Written;
}

void WriteStandardError(const char* data, std::size_t size) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE || size == 0) return;
  // Standard error is often the same pipe as standard output, so it may be
  // non-blocking and full too.
  WriteSome(error, data, static_cast<DWORD>(size));
}

bool StandardOutputIsCharacterDevice() {
  return ::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
}

bool LineBreakIsCrLf() { return true; }

// The first step of start-up, before anything else the program does: until
// the handler is in place, Ctrl-C has the system's default action, which
// ends the process with STATUS_CONTROL_C_EXIT instead of status 1. It needs
// nothing set up before it, so nothing need come before it.
void CatchInterrupt() {
  if (::SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
    interrupt_handler_installed = true;
  }
  // The flag that makes a process ignore Ctrl-C is inherited (a parent that
  // called SetConsoleCtrlHandler(NULL, TRUE), or one started with
  // CREATE_NEW_PROCESS_GROUP), and with it set no handler sees the event:
  // clear it, as the Linux host unblocks SIGINT.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  // A write to a pipe whose reader has gone already fails with
  // ERROR_NO_DATA; there is no signal to turn off. Nor is there a
  // file-size limit that raises one: a write the disk cannot take simply
  // fails, and the normal end reports it.
}

[[noreturn]] void ExitProcess(int status) { EndAtOnce(status); }

}  // namespace shisoku::host
