// Fuzzes the scan engine: the bytes up to the first zero are the format, the rest the input.
// Every destination is large enough for any field of the input, so a write past one is the
// engine's fault; the engine must also keep the push-back rules and return a sane count.
#include <conio.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Input {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t pos = 0;
    bool may_unget = false;

    static int get(void *arg) {
        auto &in = *static_cast<Input *>(arg);
        in.may_unget = in.pos < in.size;
        return in.may_unget ? in.data[in.pos++] : -1;
    }
    static int unget(int ch, void *arg) {
        auto &in = *static_cast<Input *>(arg);
        // Only the character just read goes back, once.
        if (!in.may_unget || in.data[in.pos - 1] != ch)
            std::abort();
        in.may_unget = false;
        --in.pos;
        return 0;
    }
};

constexpr int kDestinations = 16;

int scan(Input &in, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int result = _scan_format(format, &in, Input::get, Input::unget, args);
    va_end(args);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const auto *zero = static_cast<const std::uint8_t *>(std::memchr(data, 0, size));
    if (!zero)
        return 0;
    const char *format = reinterpret_cast<const char *>(data);
    // Every argument the engine takes follows a '%'.
    int conversions = 0;
    for (const char *p = format; *p; ++p)
        conversions += *p == '%';
    if (conversions > kDestinations)
        return 0;

    Input in{zero + 1, size - static_cast<std::size_t>(zero + 1 - data)};
    // A field is at most the whole input and a terminator; numbers take at most 16 bytes.
    const std::size_t each = in.size + 16;
    std::vector<std::max_align_t> storage((each * kDestinations) / sizeof(std::max_align_t) +
                                          kDestinations);
    std::vector<void *> d(kDestinations);
    const std::size_t stride = (each + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    for (int i = 0; i < kDestinations; ++i)
        d[i] = &storage[i * stride];

    const int result = scan(in, format, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8],
                            d[9], d[10], d[11], d[12], d[13], d[14], d[15]);
    if (result < -1 || result > conversions)
        std::abort();
    return 0;
}
