#pragma once

// The program's own texts, by their resource ids. UTF-8.
namespace murivo::strings {

// 100: the start-up failure message.
inline constexpr const char* kStartupFailure =
    "OLE를 초기화할 수 없습니다. OLE 라이브러리 버전이 올바른지 확인하십시오.";
// 128: the frame's title.
inline constexpr const char* kAppTitle = "Murivo";

} // namespace murivo::strings
