// The door's colours, each escape spelt here once. A foreground name resets first ("0;"), so
// nothing left on from before leaks into it; an on* name changes the background alone and
// follows a foreground. Pairs are joined at compile time and send the bytes of their parts.
#pragma once
#include <array>
#include <cstddef>

namespace colour {
namespace detail {
template <const auto&... Parts>
constexpr auto joinParts() {
    std::array<char, ((sizeof(Parts) - 1) + ... + 0) + 1> out{};
    std::size_t at = 0;
    auto append = [&](const auto& part) {
        for (std::size_t i = 0; i + 1 < sizeof(part); ++i) out[at++] = part[i];
    };
    (append(Parts), ...);
    return out;
}
template <const auto&... Parts>
inline constexpr auto joined = joinParts<Parts...>();
}  // namespace detail

// Bright foregrounds.
inline constexpr char darkGrey[] = "\x1b[0;1;30m";
inline constexpr char red[] = "\x1b[0;1;31m";
inline constexpr char green[] = "\x1b[0;1;32m";
inline constexpr char yellow[] = "\x1b[0;1;33m";
inline constexpr char blue[] = "\x1b[0;1;34m";
inline constexpr char magenta[] = "\x1b[0;1;35m";
inline constexpr char cyan[] = "\x1b[0;1;36m";
inline constexpr char white[] = "\x1b[0;1;37m";
// Normal foregrounds.
inline constexpr char black[] = "\x1b[0;30m";
inline constexpr char dimRed[] = "\x1b[0;31m";
inline constexpr char dimBlue[] = "\x1b[0;34m";
inline constexpr char dimMagenta[] = "\x1b[0;35m";
inline constexpr char grey[] = "\x1b[0;37m";
// Backgrounds, and blinking.
inline constexpr char onRed[] = "\x1b[41m";
inline constexpr char onGreen[] = "\x1b[42m";
inline constexpr char onBlue[] = "\x1b[44m";
inline constexpr char onMagenta[] = "\x1b[45m";
inline constexpr char onGrey[] = "\x1b[47m";
inline constexpr char blink[] = "\x1b[5m";
// A card's face: foreground and background in one sequence.
inline constexpr char redOnGreyFace[] = "\x1b[0;31;47m";
inline constexpr char blackOnGreyFace[] = "\x1b[0;30;47m";
// The kit's prompts: bright on black without a reset, a key in red within them, and all off.
inline constexpr char promptRed[] = "\x1b[1;31;40m";
inline constexpr char promptYellow[] = "\x1b[1;33;40m";
inline constexpr char keyRed[] = "\x1b[31m";
inline constexpr char keyYellow[] = "\x1b[33m";
inline constexpr char off[] = "\x1b[0m";

// The pairs the screens use.
inline constexpr const char* blackOnRed = detail::joined<black, onRed>.data();
inline constexpr const char* blackOnGrey = detail::joined<black, onGrey>.data();
inline constexpr const char* dimRedOnGrey = detail::joined<dimRed, onGrey>.data();
inline constexpr const char* dimBlueOnGrey = detail::joined<dimBlue, onGrey>.data();
inline constexpr const char* dimMagentaOnGrey = detail::joined<dimMagenta, onGrey>.data();
inline constexpr const char* greyOnBlue = detail::joined<grey, onBlue>.data();
inline constexpr const char* darkGreyOnMagenta = detail::joined<darkGrey, onMagenta>.data();
inline constexpr const char* darkGreyOnGrey = detail::joined<darkGrey, onGrey>.data();
inline constexpr const char* redOnRed = detail::joined<red, onRed>.data();
inline constexpr const char* greenOnBlueBlinking = detail::joined<green, onBlue, blink>.data();
inline constexpr const char* yellowOnRed = detail::joined<yellow, onRed>.data();
inline constexpr const char* yellowOnGreen = detail::joined<yellow, onGreen>.data();
inline constexpr const char* yellowOnGreenBlinking = detail::joined<yellow, onGreen, blink>.data();
inline constexpr const char* yellowOnBlue = detail::joined<yellow, onBlue>.data();
inline constexpr const char* yellowOnGrey = detail::joined<yellow, onGrey>.data();
inline constexpr const char* blueOnGrey = detail::joined<blue, onGrey>.data();
inline constexpr const char* cyanOnBlue = detail::joined<cyan, onBlue>.data();
inline constexpr const char* whiteOnRed = detail::joined<white, onRed>.data();
inline constexpr const char* whiteOnBlue = detail::joined<white, onBlue>.data();
inline constexpr const char* whiteOnMagenta = detail::joined<white, onMagenta>.data();
}  // namespace colour
