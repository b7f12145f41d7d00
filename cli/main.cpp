// SPDX-License-Identifier: Apache-2.0
// keymint-cli: wires the process's streams to RunCli. The standard streams
// carry bytes unchanged and the arguments arrive in UTF-8, on every system
// (cli/ProgramStart.h).
//
// Whatever escapes a command ends the process with one line and status 1,
// never with an abort: running out of memory included (cli/OutOfMemory.h).

#include <cstring>
#include <iostream>
#include <new>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "cipher/PosixIo.h"
#include "cipher/SecureWipe.h"
#include "cli/CliMain.h"
#include "cli/OutOfMemory.h"
#include "cli/ProgramStart.h"

namespace {

// Standard output without a buffer of its own: every write goes straight
// to the descriptor, so the text of a key that a command printed (and then
// wiped) stays in no stream buffer until the process ends. libstdc++'s file
// buffers ignore setbuf once open, hence a buffer of the program's own.
class UnbufferedOutput : public std::streambuf {
public:
    explicit UnbufferedOutput(int fd) : FFd(fd) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return keymint::WriteAll(FFd, &byte, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        return keymint::WriteAll(FFd, data, static_cast<std::size_t>(size)) ? size : 0;
    }

private:
    int FFd;
};

}  // namespace

int main(int argc, char** argv) {
    keymint::PrepareForOutOfMemory();
    keymint::PrepareStandardStreams();
    try {
        std::ios::sync_with_stdio(false);
        // Never freed: std::cout is flushed after main returns.
        std::cout.rdbuf(new UnbufferedOutput(keymint::kStandardOutput));
        std::vector<std::string> args = keymint::ProgramArguments(argc, argv);
        const keymint::WipeOnExit wipeArgs(args);  // any of them may be a key or a PIN
        keymint::CliStreams io{std::cin, std::cout, std::cerr, keymint::kStandardInput};
        const int status = keymint::RunCli(args, io);
        // Output that did not reach its destination must not pass as success.
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "keymint-cli: cannot write standard output\n";
            return keymint::kExitFailure;
        }
        return status;
    } catch (const std::bad_alloc&) {
        // Straight to the descriptor: an allocation that failed while the
        // standard streams were being set up can leave std::cerr unusable.
        if (!keymint::WriteAll(keymint::kStandardError, keymint::kOutOfMemoryMessage,
                               std::strlen(keymint::kOutOfMemoryMessage))) {
        }
    } catch (const std::exception& e) {
        std::cerr << "keymint-cli: " << e.what() << "\n";
    }
    return keymint::kExitFailure;
}
