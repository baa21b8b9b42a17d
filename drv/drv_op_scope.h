// The facade's marks on the board's trace: one scope per facade operation,
// and the "k=v" text of its arguments. Shared by the facade's source files.
#pragma once

#include <sstream>
#include <string>

#include "platform/board_io.h"

namespace drv_trace {

// Marks one facade operation on the board's trace. The arguments are a
// function that formats them, called only when the board keeps a trace.
class op_scope_t {
public:
    op_scope_t(const char* name, int ch) : op_scope_t(name, ch, [] { return std::string(); }) {}
    template <typename args_fn_t>
    op_scope_t(const char* name, int ch, const args_fn_t& args) : io_(board_io()), traced_(io_.traces())
    {
        if (traced_) {
            io_.op_begin(name, ch, args());
        }
    }
    ~op_scope_t()
    {
        if (traced_) {
            io_.op_end();
        }
    }
    op_scope_t(const op_scope_t&) = delete;
    op_scope_t& operator=(const op_scope_t&) = delete;

private:
    board_io_t& io_;
    bool traced_;
};

// "k=v k=v ..." for the trace.
class args_t {
public:
    template <typename T>
    args_t& operator()(const char* key, const T& value)
    {
        if (!first_) {
            out_ << ' ';
        }
        first_ = false;
        out_ << key << '=' << value;
        return *this;
    }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
    bool first_ = true;
};

}  // namespace drv_trace
