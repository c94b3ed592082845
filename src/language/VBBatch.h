#pragma once

#include "automation/TextUtil.h"
#include "automation/Variant.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class MachineAgent;

// The pending command batch of a running part program and the block state machine every
// queued command passes through: named blocks ("BB name" ... "EB") that can be suppressed in a
// run, their skip sections ("BQ" ... "EQ"), and "~E" error commands for malformed markers.
//
// Number of characters of UTF-8 text (bytes that do not continue a character).
size_t CharacterCount(std::string_view text);

// Invariant: the open block name is "" or at most 10 upper-case characters; skip open and
// block suppressed only mean something while a block is open.
class VBBatch
{
public:
    // Block marker error codes, queued as "~E code,command".
    enum MarkerError : int16_t {
        kBlockAlreadyOpen = -14,
        kNoOpenBlock = -15,
        kSkipAlreadyOpen = -16,
        kNoOpenSkip = -17,
        kBadMarkerArgument = -21,
    };
    static constexpr size_t kMaxBlockName = 10;

    // Splits text at ";" (except inside the first "@...@" pair before each ";") and queues each
    // piece; empty pieces give nothing.
    void AddCommand(std::string_view text, bool blockOnMove);
    void AddCommand(std::string &&text, bool blockOnMove);
    void AddCommand(const char *text, bool blockOnMove)
    {
        AddCommand(std::string_view(text), blockOnMove);
    }
    // Runs one command through the block state machine; blanks-only commands are ignored.
    void QueueCommand(std::string_view command, bool blockOnMove);
    void QueueCommand(std::string &&command, bool blockOnMove);
    void QueueCommand(const char *command, bool blockOnMove)
    {
        QueueCommand(std::string_view(command), blockOnMove);
    }
    // Sends the pending commands as one batch through the agent; nothing when none is pending.
    // A lone command after a move taught with blocking gets "WM XI0" appended.
    void SendCommands(MachineAgent &agent);
    // Queues "~E " + code in signed decimal form + "," + command.
    void DisplayFcsError(std::string_view command, int16_t error);

    // The name (in upper case) joins the blocks skipped in this run.
    void EnableBlock(std::string_view block);
    bool IsBlockEnabled(std::string_view block) const;

    // What Start clears: the open block, its flags and the skip-block set. Pending commands and
    // the move flag survive.
    void ResetBlocks();

    const std::vector<std::string> &Pending() const { return m_pending; }
    bool MovePending() const { return m_movePending; }
    const std::string &OpenBlock() const { return m_openBlock; }
    bool SkipOpen() const { return m_skipOpen; }
    bool BlockSuppressed() const { return m_blockSuppressed; }

private:
    void Append(std::string command) { m_pending.push_back(std::move(command)); }
    // Handles a blank command or a block word (true); false for a command to be queued as it is.
    bool BlockMarker(std::string_view command, bool blockOnMove);

    std::vector<std::string> m_pending;
    bool m_movePending = false;
    std::string m_openBlock;
    bool m_skipOpen = false;
    bool m_blockSuppressed = false;
    std::set<std::string> m_skipBlocks;
};

} // namespace korvel
