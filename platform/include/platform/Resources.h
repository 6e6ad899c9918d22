// The string table, in the user-interface language.
//
// Windows: LoadStringA from the program's own resources (the resource loader
// picks the language). POSIX: tables generated from Quarnel.rc at build time;
// the language comes from LC_ALL, LC_MESSAGES, then LANG (the first that is
// set and not empty): a value beginning with "ja" selects Japanese, anything
// else English. Texts come in the active narrow encoding (Text.h).
#pragma once

#include <string>

namespace platform {

enum class Language { English, Japanese };

// The language the resources are loaded in.
Language UiLanguage();

// The string `id` in the user-interface language; empty when there is none.
std::string LoadText(unsigned id);

// String `id` with its one "%s" replaced by `argument`. Only the first %s is
// replaced, "%%" gives "%"; the text is never used as a printf format.
std::string FormatText(unsigned id, const std::string& argument);

} // namespace platform
