#pragma once

#include <array>
#include <streambuf>
#include <system_error>

namespace zelvaro::cli {

// Standard output (or error) through a buffer of our own, so that a failed
// write is known with its reason: std::cout says only that something failed.
class StandardOutput final : public std::streambuf {
public:
    explicit StandardOutput(int fd = 1) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    ~StandardOutput() override { sync(); }

    // The reason of the first write that failed; after it, nothing more is written.
    std::error_code error() const { return error_; }
    // Whether the reader has gone (a closed pipe): the end of the output, not a failure.
    bool readerGone() const;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();

    int fd_;
    std::array<char, 1 << 16> buffer_;
    std::error_code error_;
};

}  // namespace zelvaro::cli
