#pragma once
// A full disk for a test: while one of these lives every write that would make a file larger than
// the limit fails (with EFBIG, the signal it would raise ignored), as writes on a full disk do.

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>

#include <sys/resource.h>

namespace Duskvane::Testing
{

class FileSizeLimit
{
public:
    explicit FileSizeLimit(std::size_t bytes)
    {
        EXPECT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &_saved));
        _previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = _saved;
        small.rlim_cur = bytes;
        EXPECT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _previous);
    }

private:
    rlimit _saved{};
    void (*_previous)(int) = nullptr;
};

} // namespace Duskvane::Testing
