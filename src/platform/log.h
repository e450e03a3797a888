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
};

}  // namespace gloam
