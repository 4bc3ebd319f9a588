/*
 * Gives each main channel its twin's fixed data, one table row per channel, and ties it to its
 * strip.
 */
#include "Channel.h"

namespace playout
{

namespace
{
const ChannelTwin kTwins[2] = {
    {1, "E1555[", "E1583- ", "E2912- ", "E2705 - ", "E3491[", VideoState::Playing1, VideoState::Ended1, true},
    {2, "E1851[", "E1880- ", "E2988- ", "E2822- ", "E3540[", VideoState::Playing2, VideoState::Ended2, false},
};
} // namespace

const ChannelTwin &twinOf(int k)
{
    // Any k other than 2 gets channel 1's twin.
    return kTwins[k == 2 ? 1 : 0];
}

Channel::Channel(int k, ChannelStrip &s) : twin(twinOf(k)), strip(&s) {}

} // namespace playout
