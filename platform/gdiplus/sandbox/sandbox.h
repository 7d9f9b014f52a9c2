// What a decoder worker may still do once it holds its descriptors: compute on them. Entered
// before the first byte of a source is read, and never left; a process can only narrow it.
//
//   - no new privileges (PR_SET_NO_NEW_PRIVS): nothing it runs can gain rights;
//   - a seccomp filter: reading and writing the descriptors it holds, memory, threads,
//     futexes, clocks, signals to itself, exit. Opening, creating or removing files, sockets,
//     running programs, tracing and signalling other processes fail with an error; any other
//     system call ends the process;
//   - where the kernel offers them, no file system (Landlock, no rule granting anything) and
//     a network namespace of its own with nothing in it: these hold even if the filter had a
//     hole, and the filter holds where the kernel has neither.
#pragma once

#include <cstdint>

namespace gdiplus::sandbox {

enum class Stage {
  // The process that forks a worker per source: it may also fork and wait for its children.
  kSpawner,
  // One source's worker: no new processes, signals only to itself.
  kDecoder,
};

// A network namespace and user namespace of its own, where the kernel allows one; best effort
// (nothing in the sandbox relies on it). Only before any thread has started.
void LeaveNetwork();

// No new privileges, the file system closed where Landlock is there, then the filter for
// `stage`. False when the kernel refused the filter: the caller must then end without
// reading anything.
bool Enter(Stage stage);

// Limits of a decoder's process: its address space (left alone under the sanitizers, whose
// shadow memory is reserved up front), its processor time (limits.h), no core dumps.
void LimitResources(std::uint64_t addressSpaceBytes);

}  // namespace gdiplus::sandbox
