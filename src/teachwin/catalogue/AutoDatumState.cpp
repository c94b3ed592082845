/*
 * Keeps the two auto-datum flags and performs the one-shot read of the user's AutoDatum setting;
 * ReadUserAutoDatum is the reader meant for TakeAutoDatum.
 */
#include "teachwin/catalogue/AutoDatumState.h"

#include "automation/NumberedError.h"
#include "services/RegEntry.h"

namespace korvel {

void AutoDatumState::Reset()
{
    m_check = true;
    m_autoDatum = false;
}

bool AutoDatumState::TakeAutoDatum(const std::function<bool()> &readSetting)
{
    if (m_check) {
        // The setting is read into a local before either flag is written, so a throwing reader
        // leaves both flags unchanged. Example: after Reset with the setting true, the first call
        // returns true and the second returns false without reading again.
        const bool setting = readSetting();
        m_autoDatum = setting;
        m_check = false;
    }
    const bool answer = m_autoDatum;
    m_autoDatum = false;
    return answer;
}

bool ReadUserAutoDatum(const std::string &userKey)
{
    try {
        RegEntry entry;
        // An empty key, or a key that does not exist, reads as false without opening anything.
        if (userKey.empty() || !entry.TestKey(userKey))
            return false;
        entry.OpenKey(userKey);
        return entry.GetBoolean("AutoDatum");
    } catch (const NumberedError &) {
        // An unreadable setting reads as "": no automatic datum.
        return false;
    }
}

} // namespace korvel
