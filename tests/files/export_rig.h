// Running `kobaltine export` inside a test: its exit status and what it printed.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/export_command.h"

namespace kobtest {

struct CmdResult {
  int status;
  std::string err, out;
};

inline CmdResult exportCmd(std::vector<std::string> args) {
  args.insert(args.begin(), "export");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int st = kob::runExportCommand(static_cast<int>(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  return {st, testing::internal::GetCapturedStderr(), out};
}

}  // namespace kobtest
