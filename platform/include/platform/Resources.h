// The program's resources: its string table in the user-interface language,
// and its dialog templates.
//
// A program hands its resources to the platform once at start-up, before any
// text or dialog is used (UseResources). Windows: the texts and templates
// are those linked into the program from its compiled resource script
// (LoadStringA, the resource loader picks the language); the tables handed
// over are not read. POSIX: the tables that rcgen made from the same script;
// the language comes from LC_ALL, LC_MESSAGES, then LANG (the first that is
// set and not empty), read when the resources are handed over: a value
// beginning with "ja" selects Japanese, anything else English. Texts come in
// the active narrow encoding (Text.h).
#pragma once

#include <string>

#include "platform/ResourceTables.h"

namespace platform {

enum class Language { English, Japanese };

// The string ids of the texts of message-box buttons, where a side draws its
// own (the terminal); Windows takes them from the system. 0: none, the side
// then shows English. `keyHint`: the line of keys that the terminal shows at
// a dialog's foot (Windows has none); 0: no hint.
struct MessageBoxTexts {
    unsigned yes = 0;
    unsigned no = 0;
    unsigned ok = 0;
    unsigned keyHint = 0;
};

// Hands over the program's resources; the tables must outlive their use
// (the generated ones are static). Also reads the language anew.
void UseResources(const ResourceTables& tables, const MessageBoxTexts& buttons);

// What was handed over; empty tables before.
const ResourceTables& ResourcesInUse();
const MessageBoxTexts& MessageBoxTextIds();

// The language the resources are loaded in.
Language UiLanguage();

// The string `id` in the user-interface language; empty when there is none.
std::string LoadText(unsigned id);

// String `id` with its one "%s" replaced by `argument`. Only the first %s is
// replaced, "%%" gives "%"; the text is never used as a printf format.
std::string FormatText(unsigned id, const std::string& argument);

} // namespace platform
