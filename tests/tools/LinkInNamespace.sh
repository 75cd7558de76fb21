#!/usr/bin/env bash
# Runs inside a private network namespace that the Link test makes itself
# (unshare --net): its own loopback, up and taking multicast, so that Link's
# peers find each other there and never on the machine's real interfaces.
# Starts LinkHut, its keys read from the FIFO given and its screen written to
# the file given, then runs quaverline-jack with the remaining arguments. The JACK server is the test's own (named in
# JACK_DEFAULT_SERVER), reached through its socket files.
set -euo pipefail
keys="$1"
screen="$2"
shift 2

ip link set lo up
ip link set lo multicast on
ip route add 224.0.0.0/4 dev lo

script -qfc LinkHut "$screen" < "$keys" > /dev/null 2>&1 &
exec "$@"
