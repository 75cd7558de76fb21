#pragma once

#include <jack/jack.h>

#include <memory>
#include <string>

namespace quaverline
{

struct JackClientCloser
{
    void operator() (jack_client_t* client) const noexcept;
};

/** A JACK client that closes (taking its ports and their connections with it)
    when it goes.
*/
using JackClientHandle = std::unique_ptr<jack_client_t, JackClientCloser>;

/** Opens a client of exactly that name on a running server, without JACK's
    own messages; null, and in the user's words why, when it cannot.
*/
JackClientHandle openJackClient (const std::string& name, std::string& error);

/** Connects one of the client's ports to, or from, another client's audio
    port: an input of another client for our output, an output of another
    client for our input. The message of what is wrong, or empty.
*/
std::string connectToAudioPort (jack_client_t* client, jack_port_t* ours, const std::string& theirs);

} // namespace quaverline
