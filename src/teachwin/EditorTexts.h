#pragma once

#include <cstdint>

namespace korvel {

// Texts of the program editor beyond the list's own commands (string block 44000).
inline constexpr int32_t kTextBreakpoint = 44420; // caption; the tip is the next id
inline constexpr int32_t kTextRunToHere = 44422;
inline constexpr int32_t kTextUndo = 44424;
inline constexpr int32_t kTextRedo = 44426;
inline constexpr int32_t kTextFind = 44428;
inline constexpr int32_t kTextFindPrevious = 44430;
inline constexpr int32_t kTextCheck = 44432;
inline constexpr int32_t kTextMore = 44434;
inline constexpr int32_t kTextUndoWhileRunning = 44436;
inline constexpr int32_t kTextUndoLost = 44437;
inline constexpr int32_t kTextNotFound = 44438; // %0% the text
inline constexpr int32_t kTextFindTitle = 44439;
inline constexpr int32_t kTextFindPrompt = 44440;
inline constexpr int32_t kTextCheckTitle = 44441;
inline constexpr int32_t kTextCheckIntro = 44442;
inline constexpr int32_t kTextRunAnyway = 44443;
inline constexpr int32_t kTextCheckClean = 44444;
inline constexpr int32_t kTextSelectTarget = 44445;

} // namespace korvel
