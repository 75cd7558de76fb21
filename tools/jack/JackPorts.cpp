/*
 * Opens the JACK client under exactly the requested name and connects its ports to other clients,
 * turning JACK's failures into messages in the user's terms. openJackClient first silences JACK's
 * own error and info output. On failure it calls openError, which opens and closes a probe client
 * to tell a taken name apart from a missing server.
 */
#include "tools/jack/JackPorts.h"

#include <cerrno>
#include <cstring>

namespace quaverline
{

namespace
{
bool serverIsRunning()
{
    // Because of JackNoStartServer, this opens only when a server is already up; the probe is
    // closed straight away.
    auto* probe = jack_client_open ("quaverline-probe", JackNoStartServer, nullptr);

    if (probe != nullptr)
        jack_client_close (probe);

    return probe != nullptr;
}

std::string openError (jack_status_t status, const std::string& name)
{
    // JACK 2 says only that it could not connect when the name is taken.
    if ((status & JackNameNotUnique) != 0 || serverIsRunning())
        return "a JACK client called \"" + name + "\" is already running: choose another name with --name";

    return "no JACK server is running: start jackd or the PipeWire JACK server first";
}

/** JACK's own messages say in its words what ours say in the user's. */
void ignoreMessage (const char*) {}
} // namespace

void JackClientCloser::operator() (jack_client_t* client) const noexcept
{
    jack_client_close (client);
}

JackClientHandle openJackClient (const std::string& name, std::string& error)
{
    jack_set_error_function (ignoreMessage);
    jack_set_info_function (ignoreMessage);
    jack_status_t status {};
    // With JackUseExactName, a taken name makes the open fail instead of being renamed.
    JackClientHandle client (
        jack_client_open (name.c_str(), jack_options_t (JackNoStartServer | JackUseExactName), &status));

    if (client == nullptr)
        error = openError (status, name);

    return client;
}

std::string connectToAudioPort (jack_client_t* client, jack_port_t* ours, const std::string& theirs)
{
    const auto* port = jack_port_by_name (client, theirs.c_str());

    if (port == nullptr)
        return "there is no JACK port \"" + theirs + "\" to connect to (jack_lsp lists them)";

    const bool ourOutput = (jack_port_flags (ours) & JackPortIsOutput) != 0;
    const auto* type = jack_port_type (port);

    // Our output must meet their input, and our input their output, and their port must be of
    // JACK's default audio type.
    if ((jack_port_flags (port) & (ourOutput ? JackPortIsInput : JackPortIsOutput)) == 0 || type == nullptr ||
        std::strcmp (type, JACK_DEFAULT_AUDIO_TYPE) != 0)
        return "\"" + theirs + "\" is not an audio " + (ourOutput ? "input" : "output");

    // jack_connect takes the source first, so the order follows our port's direction.
    const auto* from = ourOutput ? jack_port_name (ours) : theirs.c_str();
    const auto* to = ourOutput ? theirs.c_str() : jack_port_name (ours);

    // EEXIST means the two ports are already connected, which counts as success.
    if (const auto result = jack_connect (client, from, to); result != 0 && result != EEXIST)
        return "the JACK server did not connect " + std::string (from) + " to \"" + std::string (to) + "\"";

    return {};
}

} // namespace quaverline
