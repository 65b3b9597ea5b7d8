// Host calls for Windows (built with mingw-w64). Only Win32 handles are used
// for the standard streams, so no C runtime text mode or buffering gets in
// the way.
#include <windows.h>

#include <cstddef>

#include "platform/host.hpp"

namespace shisoku::host {
namespace {

// Keeps every single ReadFile/WriteFile call well inside a DWORD; older
// consoles also refuse very large writes.
constexpr std::size_t kMaxTransfer = 32 * 1024;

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

}  // namespace

std::size_t ReadStandardInput(char* buffer, std::size_t capacity) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE || capacity == 0) {
    return 0;
  }
  DWORD wanted =
      static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer);
  DWORD got = 0;
  ::SetLastError(0);
  if (!::ReadFile(input, buffer, wanted, &got, nullptr)) {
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

bool WriteStandardOutput(const char* data, std::size_t size) {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return size == 0;
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    DWORD written = 0;
    if (!::WriteFile(output, data, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

void WriteStandardError(const char* data, std::size_t size) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE || size == 0) return;
  DWORD written = 0;
  ::WriteFile(error, data, static_cast<DWORD>(size), &written, nullptr);
}

bool StandardOutputIsCharacterDevice() {
  return ::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
}

bool LineBreakIsCrLf() { return true; }

void CatchInterrupt() {
  if (::SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
    interrupt_handler_installed = true;
  }
  // A write to a pipe whose reader has gone already fails with
  // ERROR_NO_DATA; there is no signal to turn off.
}

[[noreturn]] void ExitProcess(int status) { EndAtOnce(status); }

}  // namespace shisoku::host
