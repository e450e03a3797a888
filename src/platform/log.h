// One info log and one error log: plain lines, also kept in memory for tests.
#pragma once

#include <string>
#include <vector>

namespace gloam {

class Log {
  public:
    virtual ~Log() = default;
    virtual void info(const std::string& line) = 0;
    virtual void error(const std::string& line) = 0;
    // A bare trace for whoever reads the log, such as a number: kept with the info lines, but not
    // shown on the terminal among the messages.
    virtual void trace(const std::string& line) { info(line); }
};

}  // namespace gloam
