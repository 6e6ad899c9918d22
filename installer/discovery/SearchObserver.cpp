/*
 * Maps each search decision to its fixed text code.
 */
#include "installer/discovery/SearchObserver.h"

const char* SearchDecisionCode(SearchDecision decision) {
    switch (decision) {
    case SearchDecision::NoMatch:
        return "no-match";
    case SearchDecision::Excluded:
        return "excluded";
    case SearchDecision::TooOld:
        return "too-old";
    case SearchDecision::Duplicate:
        return "duplicate";
    case SearchDecision::NoSourceFolder:
        return "no-source-folder";
    case SearchDecision::GuidNotFound:
        return "guid-not-found";
    }
    // The switch covers every enumerator, so only a value cast from outside the enumeration gets
    // here.
    return "unknown";
}
