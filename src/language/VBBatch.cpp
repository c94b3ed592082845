/*
 * Queues controller commands for a run. AddCommand splits text at semicolons, and BlockMarker
 * either lets each piece through to the pending list or consumes it as a block or skip marker,
 * appending switch or error commands in its place. Block state carries from command to command and
 * across batches until ResetBlocks. SendCommands hands the whole pending list to the agent as one
 * batch.
 */
#include "language/VBBatch.h"

#include "automation/TextUtil.h"
#include "language/MachineAgent.h"

namespace korvel {

// Counts the bytes that are not 10xxxxxx continuation bytes, so the three bytes of "Ä1" count as
// 2.
size_t CharacterCount(std::string_view text)
{
    size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

void VBBatch::AddCommand(std::string_view text, bool blockOnMove)
{
    std::string_view rest = text;
    for (;;) {
        size_t end = rest.find(';');
        if (end == std::string_view::npos)
            break;
        // A ";" inside the first "@...@" text argument before it does not end the command.
        const size_t open = rest.find('@');
        // For "ID @a;b@;WM", the first ";" lies after an "@", so the search resumes after the
        // closing "@" and the pieces are "ID @a;b@" and "WM". An unclosed "@" makes the rest one
        // command.
        if (open != std::string_view::npos && open < end) {
            const size_t close = rest.find('@', open + 1);
            if (close == std::string_view::npos)
                break;
            end = rest.find(';', close + 1);
            if (end == std::string_view::npos)
                break;
        }
        // Empty pieces from ";;" are skipped. An empty last piece is dropped by the blank test in
        // BlockMarker.
        if (end > 0)
            QueueCommand(rest.substr(0, end), blockOnMove);
        rest = rest.substr(end + 1);
    }
    QueueCommand(rest, blockOnMove);
}

namespace {

// The block words, compared without regard to case.
enum class BlockWord { None, BlockStart, SkipStart, SkipEnd, BlockEnd };

// head equals word (upper case) without regard to case.
inline bool IsWord(std::string_view head, std::string_view word)
{
    if (head.size() != word.size())
        return false;
    for (size_t i = 0; i < head.size(); ++i)
        if (UpperAscii(head[i]) != word[i])
            return false;
    return true;
}

// Called for every queued command: the common heads leave after a length test or two letters.
BlockWord BlockWordOf(std::string_view head)
{
    // Only heads of length 2, 6 or 7 can be block words, so the length decides before any letter
    // is compared.
    switch (head.size()) {
    case 2: {
        const char a = UpperAscii(head[0]);
        const char b = UpperAscii(head[1]);
        if (a == 'B' && b == 'B')
            return BlockWord::BlockStart;
        if (a == 'B' && b == 'Q')
            return BlockWord::SkipStart;
        if (a == 'E' && b == 'Q')
            return BlockWord::SkipEnd;
        if (a == 'E' && b == 'B')
            return BlockWord::BlockEnd;
        break;
    }
    case 6:
        if (IsWord(head, "ENDBLK"))
            return BlockWord::BlockEnd;
        break;
    case 7:
        if (IsWord(head, "BEGSSEQ"))
            return BlockWord::SkipStart;
        if (IsWord(head, "ENDSSEQ"))
            return BlockWord::SkipEnd;
        break;
    }
    return BlockWord::None;
}

bool IsMove(std::string_view head)
{
    return IsWord(head, "AM");
}

} // namespace

void VBBatch::AddCommand(std::string &&text, bool blockOnMove)
{
    // A text without ";" is one command: queue it without copying.
    if (text.find(';') == std::string::npos)
        QueueCommand(std::move(text), blockOnMove);
    else
        AddCommand(std::string_view(text), blockOnMove);
}

void VBBatch::QueueCommand(std::string_view command, bool blockOnMove)
{
    if (BlockMarker(command, blockOnMove))
        return;
    Append(std::string(command));
}

void VBBatch::QueueCommand(std::string &&command, bool blockOnMove)
{
    if (BlockMarker(command, blockOnMove))
        return;
    Append(std::move(command));
}

bool VBBatch::BlockMarker(std::string_view command, bool blockOnMove)
{
    if (command.find_first_not_of(' ') == std::string_view::npos)
        return true;

    // The head is the text up to the first blank. A command starting with a blank has an empty
    // head and is queued as written.
    const size_t blank = command.find(' ');
    const std::string_view head = command.substr(0, blank);
    // Only the block words are looked at in upper case; every other command is queued as written.
    const BlockWord word = BlockWordOf(head);
    if (word == BlockWord::None) {
        if (blockOnMove && IsMove(head))
            m_movePending = true;
        return false;
    }
    const std::string tail = blank == std::string_view::npos
        ? std::string()
        : UpperAscii(TrimSpaces(command.substr(blank + 1)));
    // A malformed or misplaced marker is replaced by its "~E" command and is never queued itself;
    // the block state stays as it was.
    switch (word) {
    case BlockWord::BlockStart:
        if (tail.empty())
            DisplayFcsError(command, kBadMarkerArgument);
        else if (!m_openBlock.empty())
            DisplayFcsError(command, kBlockAlreadyOpen);
        else if (CharacterCount(tail) > kMaxBlockName)
            DisplayFcsError(command, kBadMarkerArgument);
        else {
            m_openBlock = tail;
            m_skipOpen = false;
            // A block whose name is in the skip set is suppressed, and "S1" is queued at once.
            m_blockSuppressed = m_skipBlocks.count(tail) != 0;
            if (m_blockSuppressed)
                Append("S1");
        }
        break;
    case BlockWord::SkipStart:
        if (!tail.empty())
            DisplayFcsError(command, kBadMarkerArgument);
        else if (m_openBlock.empty())
            DisplayFcsError(command, kNoOpenBlock);
        else if (m_skipOpen)
            DisplayFcsError(command, kSkipAlreadyOpen);
        else {
            m_skipOpen = true;
            // Taken together, the markers make "S1" … "S0" enclose a suppressed block outside its
            // BQ…EQ section, and only that section in a block that is not suppressed. EB queues
            // "S0" in both cases.
            Append(m_blockSuppressed ? "S0" : "S1");
        }
        break;
    // EQ needs both an open block and an open skip. EB leaves m_skipOpen as it was, and the next
    // BB clears it.
    case BlockWord::SkipEnd:
        if (!tail.empty())
            DisplayFcsError(command, kBadMarkerArgument);
        else if (!m_skipOpen || m_openBlock.empty())
            DisplayFcsError(command, kNoOpenSkip);
        else {
            m_skipOpen = false;
            Append(m_blockSuppressed ? "S1" : "S0");
        }
        break;
    case BlockWord::BlockEnd:
        if (!tail.empty())
            DisplayFcsError(command, kBadMarkerArgument);
        else if (m_openBlock.empty())
            DisplayFcsError(command, kNoOpenBlock);
        else {
            m_openBlock.clear();
            Append("S0");
        }
        break;
    case BlockWord::None:
        break;
    }
    return true;
}

void VBBatch::SendCommands(MachineAgent &agent)
{
    if (m_pending.empty())
        return;
    // m_movePending stays set after the send; neither this method nor ResetBlocks clears it.
    if (m_pending.size() == 1 && m_movePending)
        m_pending.push_back("WM XI0");
    VariantArray batch;
    batch.reserve(m_pending.size());
    for (auto &command : m_pending)
        batch.emplace_back(std::move(command));
    // Pending is cleared before the agent is called, so an exception from the send leaves nothing
    // pending.
    m_pending.clear();
    agent.AgentSendCommand(Variant(std::move(batch)));
}

void VBBatch::DisplayFcsError(std::string_view command, int16_t error)
{
    std::string text = "~E ";
    // kNoOpenBlock for "EB" gives "~E -15,EB".
    text += Variant(error).StrForm();
    text += ',';
    text += command;
    Append(std::move(text));
}

void VBBatch::EnableBlock(std::string_view block)
{
    // Names are stored upper case, matching the upper-cased name that BB looks up.
    m_skipBlocks.insert(UpperAscii(block));
}

bool VBBatch::IsBlockEnabled(std::string_view block) const
{
    return m_skipBlocks.count(UpperAscii(block)) != 0;
}

void VBBatch::ResetBlocks()
{
    m_openBlock.clear();
    m_skipOpen = false;
    m_blockSuppressed = false;
    m_skipBlocks.clear();
}

} // namespace korvel
