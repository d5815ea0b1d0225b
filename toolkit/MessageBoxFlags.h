#pragma once

// The platform's message box flags and answers, by their numbers.
namespace MessageBoxFlags {
inline constexpr unsigned ok = 0x00;
inline constexpr unsigned okCancel = 0x01;
inline constexpr unsigned buttonMask = 0x0F;
inline constexpr unsigned iconStop = 0x10;
inline constexpr unsigned iconQuestion = 0x20;
inline constexpr unsigned iconWarning = 0x30;
inline constexpr unsigned iconInformation = 0x40;
inline constexpr unsigned iconMask = 0xF0;

inline constexpr int answerOk = 1;
inline constexpr int answerCancel = 2;
} // namespace MessageBoxFlags
