// An in-memory host for tests and fuzz targets: standard input comes from a
// string, standard output and error go to strings, and ending the process
// throws ProcessEnded instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"

namespace shisoku::test {

struct ProcessEnded {
  int status;
};

struct HostOptions {
  bool output_is_character_device = false;
  bool line_break_is_crlf = false;
  // Largest number of bytes one read of standard input returns, as a
  // terminal returns one line at a time or a pipe what has arrived.
  std::size_t read_limit = static_cast<std::size_t>(-1);
  // Writes to standard output fail, as on a full device, for `failure`.
  bool output_fails = false;
  host::WriteOutcome failure = host::WriteOutcome::NoSpace;
};

struct HostRecord {
  std::string input;
  std::size_t input_position = 0;
  std::size_t input_reads = 0;
  std::string output;  // what standard output received
  // How much of it had been written when each read of input began.
  std::vector<std::size_t> output_size_at_read;
  std::size_t output_writes = 0;
  std::string error;
  HostOptions options;
};

// The name RunProgram gives the program, as main() gives its own.
inline constexpr std::string_view kProgramName = "shisoku";

// The state of the in-memory host; reset by RunProgram.
HostRecord& Host();

struct RunResult {
  std::string output;
  std::string error;
  int status = -1;
};

// Runs the whole program as main() does, over `input`.
RunResult RunProgram(std::string_view input, HostOptions options = {});

}  // namespace shisoku::test
