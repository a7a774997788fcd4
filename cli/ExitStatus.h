// ExitStatus.h -- the exit statuses of mendora-cli, as --help and the README document them
#pragma once

namespace mendora::cli::exit_status {

constexpr int kWritten = 0;      // every repaired copy was written
constexpr int kFailed = 1;       // a repair or a write failed
constexpr int kRefused = 2;      // the command line, an unreadable or unsupported input, a clash
constexpr int kEmpty = 3;        // an input of zero bytes
constexpr int kEncrypted = 4;    // a password-protected package
constexpr int kOlderBinary = 5;  // an older binary Office file under an Open XML name
constexpr int kNoEntries = 6;    // nothing of a package in it, before or after the salvage

}  // namespace mendora::cli::exit_status
