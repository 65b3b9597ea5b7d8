// What the POSIX hosts (host_posix.cpp, shared by Linux and WASI) leave to
// each of them.
#pragma once

namespace shisoku::host::posix {

// A descriptor may come with O_NONBLOCK set by whoever opened it. Then
// EAGAIN means "not yet": waits until `fd` is ready for reading (or for
// writing) and returns true, or returns false where the host cannot wait,
// which makes the call that met EAGAIN fail.
bool AwaitReady(int fd, bool for_writing);

}  // namespace shisoku::host::posix
