// Sets the locale for the life of an object, as a program finds it at start-up.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/Resources.h"
#include "support/Fixtures.h"

namespace testsupport {

// Sets LC_ALL to `value` (nullopt: unset) for the life of the object and
// hands the resources in use over again, so that the platform reads the
// language anew as a program does at start-up; afterwards the previous
// locale and language apply again.
class ScopedLocale {
public:
    explicit ScopedLocale(std::optional<std::string> value)
        : lcAll(std::in_place, "LC_ALL", std::move(value)) {
        HandOverAgain();
    }
    ~ScopedLocale() {
        lcAll.reset();
        HandOverAgain();
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    static void HandOverAgain() {
        const platform::ResourceTables tables = platform::ResourcesInUse();
        const platform::MessageBoxTexts buttons = platform::MessageBoxTextIds();
        platform::UseResources(tables, buttons);
    }

private:
    std::optional<ScopedEnv> lcAll;
};

} // namespace testsupport
