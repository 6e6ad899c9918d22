// Linked into every test program that shows the program's texts or dialogs
// (quarnel_test ... RESOURCES): before any test runs, the program's
// resources are handed to the platform, as the program's main does.
#include <gtest/gtest.h>

#include "installer/resources/ProgramResources.h"

namespace {

class ProgramResources : public ::testing::Environment {
public:
    void SetUp() override { quarnel::UseProgramResources(); }
};

// Owned and deleted by GoogleTest.
[[maybe_unused]] ::testing::Environment* const kProgramResources =
    ::testing::AddGlobalTestEnvironment(new ProgramResources);

} // namespace
