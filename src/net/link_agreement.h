#pragma once

// What the organisers of one linked tournament must hold alike before a pair is dealt: the
// brains in their order (each name with a digest of its file), the tournament's rules (the
// games per pair and the limits, as its rules file keeps them), the rest of the play that
// decides a game, and the openings in use. Each field has a key for the wire and a label for
// the messages; a rule added to the tournament's rules is compared without a change here.
// Plain data.

#include "tournament/tournament_types.h"

#include <string>
#include <vector>

namespace korvane {

struct AgreementField {
    std::string key;
    std::string label;
    std::string value;
};

using LinkAgreement = std::vector<AgreementField>;

// The agreement of a tournament with these settings and this roster (the brains in order).
LinkAgreement AgreementOf(const TournamentSettings& settings, const std::vector<std::string>& roster);

// "key=value" lines, and back; a line without "=" is skipped.
std::string EncodeAgreement(const LinkAgreement& agreement);
LinkAgreement DecodeAgreement(const std::string& text);

// Every difference as "games per pair 2, server 4", the client's value first; empty when the
// two agree.
std::vector<std::string> AgreementDifferences(const LinkAgreement& server, const LinkAgreement& client);

} // namespace korvane
