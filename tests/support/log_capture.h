// Collects the glog lines written while it exists, from any thread.
#pragma once

#include <glog/logging.h>

#include <mutex>
#include <string>
#include <vector>

namespace vek_test {

class log_capture : public google::LogSink {
public:
    log_capture() { google::AddLogSink(this); }
    ~log_capture() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity, const char*, const char*, int, const google::LogMessageTime&, const char* message,
              size_t length) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.emplace_back(message, length);
    }
    // Whether a line holds the text.
    bool contains(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const std::string& l : lines_) {
            if (l.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

}  // namespace vek_test
