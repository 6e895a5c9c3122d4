#include "cli/standard_output.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zelvaro::cli {

bool StandardOutput::readerGone() const
{
    return error_ == std::errc::broken_pipe;
}

bool StandardOutput::drain()
{
    const char* at = pbase();
    while (!error_ && at < pptr()) {
#ifdef _WIN32
        const int n = ::_write(1, at, static_cast<unsigned>(pptr() - at));
#else
        const ssize_t n = ::write(1, at, static_cast<std::size_t>(pptr() - at));
        if (n < 0 && errno == EINTR)
            continue;
#endif
        if (n < 0)
            error_ = std::error_code(errno, std::generic_category());
        else if (n == 0)
            error_ = std::make_error_code(std::errc::io_error);
        else
            at += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !error_;
}

StandardOutput::int_type StandardOutput::overflow(int_type c)
{
    if (!drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardOutput::sync()
{
    return drain() ? 0 : -1;
}

}  // namespace zelvaro::cli
