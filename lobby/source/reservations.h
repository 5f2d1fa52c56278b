#pragma once
// Seat reservations the lobby keeps for its user: the text a launcher gave
// with /r= or a game handed over, saved in "Lobby/reservations.pref" (one
// section per user) so that a login within the hour can offer it again.

#include <cstdint>
#include <string>

namespace lobbyClientNS {

// How long a saved reservation is offered, in seconds.
inline constexpr uint32_t kReservationLifetime = 3600;

// The reservation text the lobby keeps (sent with its login).
std::string& keptReservation();
// Keeps the text and saves it under the user with the time, every TAB
// stored as the byte 0xEA; saves it again every minute from then on.
void saveReservation(std::string const& text, std::string const& user);
// The user's reservation when it was saved less than an hour ago, its TABs
// restored; empty otherwise.
std::string loadReservation(std::string const& user);
// Stops the minute's saving; with erase also empties the saved reservation
// and the kept text, unless a failed connect asked to keep them.
void forgetReservation(std::string const& user, bool erase);
// Set by a failed connect: the reservation outlives that object.
void keepReservation(bool keep);

}  // namespace lobbyClientNS
