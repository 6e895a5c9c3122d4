/*
 * Gathers output in a fixed buffer and passes it to writeStandardStream when the buffer fills or
 * is flushed. Both ways go through drain(), which keeps the first error; from then on it discards
 * what was buffered and reports failure.
 */
#include "cli/standard_output.h"

#include "cli/standard_stream.h"

namespace zelvaro::cli {

bool StandardOutput::readerGone() const
{
    return error_ == std::errc::broken_pipe;
}

bool StandardOutput::drain()
{
    const char* at = pbase();
    while (!error_ && at < pptr()) {
        const StreamWrite written = writeStandardStream(fd_, {at, static_cast<std::size_t>(pptr() - at)});
        error_ = written.error;
        at += written.taken;
    }
    // Emptied after a failure too, so overflow() has room for its character after a success.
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
