// A parser context with its own storage, the built-in commands and a set of
// instrument-like test commands, an interface that collects the answer, the
// error callbacks and the service requests, and helpers to run messages and
// read the error queue back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "remote/scpi_param_io.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_status.h"

struct scpi_harness_t {
    struct call_t {
        std::string pattern;
        std::string params;  // the parameter text the handler was given
    };

    scpi_context_storage_t storage;
    scpi_context_t ctx;
    std::vector<scpi_command_t> table;
    std::string answer;
    std::vector<int> error_callbacks;
    std::vector<uint16_t> srqs;
    std::vector<call_t> calls;

    scpi_harness_t()
    {
        for (const scpi_command_t& c : scpi_builtin_commands) {
            table.push_back(c);
        }
        static const scpi_command_t kExtra[] = {
            {"C1:BaSicWaVe", record, 7},
            {"C1:BSWV", record, 7},
            {"C2:BSWV", record, 7},
            {"C1:OUTPut", record, 7},
            {"C2:OUTPut", record, 7},
            {"[SOURce]:FREQuency", record, 7},
            {"OUTPut1:LOAD", record, 7},
            {"TEST:RESult", test_result, 2},
            {"TEST:INTeger", test_integers, 2},
            {"TEST:DOUBle", test_double, 2},
            {"TEST:BOOLean", test_bool, 2},
            {"TEST:CHOice", test_choice, 2},
            {"TEST:NUMBer", test_number, 2},
            {"TEST:STRing", test_strings, 2},
            {"TEST:TEXT", test_text, 2},
            {"TEST:TEXTTWO", test_two_texts, 2},
        };
        for (const scpi_command_t& c : kExtra) {
            table.push_back(c);
        }
        table.push_back({nullptr, nullptr, 0});
        scpi_context_bind(&ctx, &storage, table.data(), &kInterface);
        ctx.user_context = this;
        scpi_current_command_text.clear();
    }

    // Runs one message and returns the answer items it wrote.
    std::string run(const std::string& message)
    {
        answer.clear();
        std::string in = message;
        scpi_input(&ctx, in);
        return answer;
    }

    // Reads the whole error queue (without the final "+0, No error").
    std::vector<std::string> drain()
    {
        std::vector<std::string> out;
        for (int i = 0; i < SCPI_ERROR_QUEUE_SIZE + 1; ++i) {
            std::string entry = scpi_error_pop(&ctx);
            if (entry == "+0, No error") {
                break;
            }
            out.push_back(entry);
        }
        return out;
    }

    uint16_t reg(int index) const { return scpi_reg_get(&ctx, index); }

private:
    static scpi_harness_t* self(scpi_context_t* ctx)
    {
        return static_cast<scpi_harness_t*>(ctx->user_context);
    }

    static int on_error(scpi_context_t* ctx, int16_t code)
    {
        self(ctx)->error_callbacks.push_back(code);
        return 0;
    }
    static size_t on_write(scpi_context_t* ctx, const char* data, size_t len)
    {
        self(ctx)->answer.append(data, len);
        return len;
    }
    static int on_control(scpi_context_t* ctx, int control, uint16_t value)
    {
        if (control == 1) {
            self(ctx)->srqs.push_back(value);
        }
        return 1;
    }
    static int on_other(scpi_context_t*) { return 1; }

    static constexpr scpi_interface_t kInterface = {on_error, on_write, on_control,
                                                    on_other, on_other, on_other};

    // Records its parameter text and takes all of it, like a KEY,VALUE handler.
    static int record(scpi_context_t* ctx)
    {
        self(ctx)->calls.push_back(
            {ctx->current->pattern, std::string(ctx->param_ptr, ctx->param_len)});
        ctx->param_len = 0;
        return 1;
    }
    // Returns its integer parameter as the handler result.
    static int test_result(scpi_context_t* ctx)
    {
        int32_t v = 0;
        scpi_param_int(ctx, &v, 1);
        return v;
    }
    // Reads integers until one fails and answers each.
    static int test_integers(scpi_context_t* ctx)
    {
        int32_t v = 0;
        while (scpi_param_int(ctx, &v, 0)) {
            scpi_result_int(ctx, v);
        }
        return 1;
    }
    static int test_double(scpi_context_t* ctx)
    {
        double v = 0;
        if (scpi_param_double(ctx, &v, 1)) {
            scpi_result_double(ctx, v);
        }
        return 1;
    }
    static int test_bool(scpi_context_t* ctx)
    {
        int32_t v = 0;
        if (scpi_param_bool(ctx, &v, 1)) {
            scpi_result_bool(ctx, v);
        }
        return 1;
    }
    static int test_choice(scpi_context_t* ctx)
    {
        static const char* const kNames[] = {"MINimum", "MAXimum", nullptr};
        int32_t index = -1;
        if (scpi_param_choice(ctx, kNames, &index, 1)) {
            scpi_result_int(ctx, index);
        }
        return 1;
    }
    static int test_number(scpi_context_t* ctx)
    {
        scpi_number_t n = {};
        if (scpi_param_number(ctx, &n, 0)) {
            char text[64];
            scpi_number_to_text(ctx, &n, text, sizeof(text));
            scpi_result_string(ctx, text);
        }
        return 1;
    }
    // Answers each token as the raw bytes it read.
    static int test_strings(scpi_context_t* ctx)
    {
        const char* value = nullptr;
        int len = 0;
        while (scpi_param_string(ctx, &value, &len, 0)) {
            scpi_result_bytes(ctx, value, len);
        }
        return 1;
    }
    // Reads one text, answers it quoted (or FAIL) and takes the rest.
    static int test_text(scpi_context_t* ctx)
    {
        const char* value = nullptr;
        int len = 0;
        if (scpi_param_text(ctx, &value, &len, 1)) {
            scpi_result_text(ctx, std::string(value, static_cast<size_t>(len)).c_str());
        } else {
            scpi_result_string(ctx, "FAIL");
        }
        ctx->param_len = 0;
        return 1;
    }
    // Reads two texts without taking the rest in between.
    static int test_two_texts(scpi_context_t* ctx)
    {
        const char* value = nullptr;
        int len = 0;
        for (int i = 0; i < 2; ++i) {
            if (scpi_param_text(ctx, &value, &len, 1)) {
                scpi_result_bytes(ctx, value, len);
            }
        }
        ctx->param_len = 0;
        return 1;
    }
};
