// The driver module as a host meets it: the real ZORVA module file, loaded at
// run time, driven only through its exports and the IODriver dispatch table.
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IODriver.h"
#include "driver/host/ModuleLoader.h"
#include "tests/driver/DriverLifecycle.h"

namespace {

using namespace lifecycle;

const char* Name(Op op) {
    static const char* const names[] = {"Reset",      "Activate",   "Operation2", "Operation3",
                                        "Operation4", "Operation5", "Operation6", "Operation7",
                                        "Operation8", "Operation9", "Operation10"};
    return names[static_cast<int>(op)];
}

std::string Describe(const Call& call) {
    std::string text = Name(call.op);
    for (IODWord w : call.words)
        text += " " + std::to_string(w);
    return text;
}

using DriverPtr = std::unique_ptr<IODriver, IODDeleteFunction>;

class ZorvaModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.Load(ZORVA_MODULE_PATH)) << module.Error();
        create = reinterpret_cast<IODNewFunction>(module.Find("IOD_newZORVA"));
        destroy = reinterpret_cast<IODDeleteFunction>(module.Find("IOD_deleteZORVA"));
        ASSERT_NE(create, nullptr);
        ASSERT_NE(destroy, nullptr);
    }

    DriverPtr New() {
        IODriver* driver = create();
        EXPECT_NE(driver, nullptr);
        return DriverPtr(driver, destroy);
    }

    // Runs the calls; each must return its expected status, and the driver
    // must keep errorLatched == (status != 0) after every one.
    void Run(IODriver& driver, const std::vector<std::pair<Call, std::int32_t>>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const auto& [call, expected] = steps[i];
            EXPECT_EQ(Invoke(driver, call), expected) << "step " << i << ": " << Describe(call);
            EXPECT_EQ(driver.errorLatched, driver.status != 0) << "step " << i << ": " << Describe(call);
        }
    }

    ModuleLoader module;
    IODNewFunction create = nullptr;
    IODDeleteFunction destroy = nullptr;
};

TEST_F(ZorvaModule, NewDriverStartsIdleWithNothingLatched) {
    DriverPtr driver = New();
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->status, 0);
    EXPECT_FALSE(driver->errorLatched);
    EXPECT_FALSE(driver->spareFlag);
    EXPECT_FALSE(IsActive(*driver));
}

const char* Name(From from) {
    static const char* const names[] = {"idle", "active", "failed 0x800D", "failed 0x8002",
                                        "active and failed"};
    return names[static_cast<int>(from)];
}

// Every row of the state table, each operation of a rule on a driver of its own.
TEST_F(ZorvaModule, StateTable) {
    for (const Transition& row : kTransitions) {
        for (const Call& call : CallsOf(row.event)) {
            SCOPED_TRACE(std::string(Name(row.from)) + " + " + Describe(call));
            DriverPtr driver = New();
            ASSERT_TRUE(driver);
            Reach(*driver, row.from);
            driver->spareFlag = true;

            EXPECT_EQ(Invoke(*driver, call), row.returned);
            EXPECT_EQ(driver->status, row.statusAfter);
            EXPECT_EQ(driver->errorLatched, row.statusAfter != 0);
            // Only Reset touches the spare flag.
            EXPECT_EQ(driver->spareFlag, row.event != Event::Reset);
            EXPECT_EQ(IsActive(*driver), row.activeAfter);
        }
    }
}

struct Scenario {
    const char* name;
    std::vector<std::pair<Call, std::int32_t>> steps;
};

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> scenarios = {
        {"a refused strict operation blocks Activate until Reset",
         {{{Op::Operation3}, kNotActive},
          {kActivateValid, kNotActive},
          {{Op::Operation4}, kNotActive},
          {{Op::Reset}, 0},
          {kActivateValid, 0},
          {{Op::Operation3}, 0}}},
        {"a null argument error wins over a later not-active error",
         {{kActivateNullThird, kNull},
          {{Op::Operation3}, kNull},
          {{Op::Operation4}, kNull},
          {{Op::Operation9}, kNull}}},
        {"an error on an active driver: strict refuse, lenient accept, still active",
         {{kActivateValid, 0},
          {WithWord(Op::Operation2, 0), kNull},
          {{Op::Operation3}, kNull},
          {WithWord(Op::Operation5, 1), kNull},
          {WithWord(Op::Operation6, 1), kNull},
          {{Op::Operation7}, kNull},
          {{Op::Operation8}, kNull},
          {WithWord(Op::Operation10, 1), kNull},
          {{Op::Operation4}, 0},
          {{Op::Operation9}, 0},
          {kActivateValid, kNull},
          {{Op::Operation4}, 0}}},
        {"Activate twice", {{kActivateValid, 0}, {kActivateValid, 0}, {{Op::Operation3}, 0}}},
        {"Operation2 with a word leaves a new driver idle",
         {{WithWord(Op::Operation2, 9), 0}, {{Op::Operation3}, kNotActive}}},
        {"only the third word of Activate is looked at",
         {{ActivateWith(0, 0, 1, 0), 0},
          {{Op::Operation3}, 0},
          {{Op::Reset}, 0},
          {ActivateWith(~IODWord(0), ~IODWord(0), ~IODWord(0), ~IODWord(0)), 0},
          {{Op::Operation3}, 0}}},
        {"the words of Operation5, 6 and 10 are not looked at",
         {{kActivateValid, 0},
          {WithWord(Op::Operation5, 0), 0},
          {WithWord(Op::Operation6, 0), 0},
          {WithWord(Op::Operation10, 0), 0},
          {{Op::Operation3}, 0}}},
        {"Reset in every state returns 0 and makes the driver idle",
         {{{Op::Reset}, 0},
          {kActivateValid, 0},
          {{Op::Reset}, 0},
          {{Op::Operation3}, kNotActive},
          {{Op::Reset}, 0},
          {kActivateValid, 0},
          {WithWord(Op::Operation2, 0), kNull},
          {{Op::Reset}, 0},
          {{Op::Operation4}, kNotActive}}},
    };
    return scenarios;
}

TEST_F(ZorvaModule, EdgeCaseScenarios) {
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.name);
        DriverPtr driver = New();
        ASSERT_TRUE(driver);
        Run(*driver, scenario.steps);
    }
}

TEST_F(ZorvaModule, TwoDriversKeepIndependentStates) {
    DriverPtr failed = New();
    DriverPtr healthy = New();
    ASSERT_TRUE(failed && healthy);
    ASSERT_NE(failed.get(), healthy.get());

    EXPECT_EQ(failed->Activate(1, 2, 0, 4), kNull);
    EXPECT_EQ(healthy->status, 0);
    EXPECT_FALSE(healthy->errorLatched);
    EXPECT_EQ(healthy->Activate(1, 2, 3, 4), 0);
    EXPECT_EQ(healthy->Operation3(), 0);
    EXPECT_EQ(failed->Operation3(), kNull);
    EXPECT_FALSE(IsActive(*failed));

    // Reset of one leaves the other as it was.
    EXPECT_EQ(healthy->Reset(), 0);
    EXPECT_EQ(failed->status, kNull);
    EXPECT_TRUE(failed->errorLatched);
}

TEST_F(ZorvaModule, DeleteIgnoresNull) {
    destroy(nullptr);
    // The module is still usable afterwards.
    DriverPtr driver = New();
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->Reset(), 0);
}

// The exported non-virtual members are called as a host built against the
// header calls them: through the interface, the test being linked to the
// module. The compiler picks each machine's calling convention.
TEST_F(ZorvaModule, AssignmentCopiesTheInterfaceStateButNotActive) {
    struct Case {
        const char* name;
        From target;
        From source;
        bool sourceSpare;
        bool activeAfter; // the target's own, before and after
    };
    const Case cases[] = {
        {"failed idle source onto an active target", From::Active, From::FailedNull, true, true},
        {"active clean source onto an idle target", From::Idle, From::Active, false, false},
        {"idle clean source onto an active target", From::Active, From::Idle, true, true},
        {"active failed source onto an idle target", From::Idle, From::ActiveFailed, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverPtr target = New();
        DriverPtr source = New();
        ASSERT_TRUE(target && source);
        Reach(*target, c.target);
        Reach(*source, c.source);
        source->spareFlag = c.sourceSpare;
        const std::int32_t sourceStatus = source->status;
        const bool sourceLatched = source->errorLatched;

        IODriver& result = (*target = *source);

        EXPECT_EQ(&result, target.get());
        EXPECT_EQ(target->status, sourceStatus);
        EXPECT_EQ(target->errorLatched, sourceLatched);
        EXPECT_EQ(target->spareFlag, c.sourceSpare);
        // The source is unchanged, and the target still dispatches as a driver.
        EXPECT_EQ(source->status, sourceStatus);
        EXPECT_EQ(IsActive(*target), c.activeAfter);
    }
}

// What an interface's part of a derived object holds right after the
// exported constructor of the interface ran. Bases are made in order, and in
// the Itanium C++ ABI the derived class installs its own dispatch table only
// after all of them, so a base listed after the interface still sees the
// interface's table. (The Windows platform compiler's ABI installs it right
// after the interface; its probe host checks the data bytes only.)
template <class Interface> struct AfterInterface {
    explicit AfterInterface(const Interface* part) {
        std::memcpy(&table, part, sizeof table);
        std::memcpy(bytes, part, sizeof bytes);
    }
    const void* table;
    unsigned char bytes[sizeof(Interface)];
};

// A driver class of the host's own, made through the exported constructors.
class HostDriver : public IODriver, public AfterInterface<IODriver> {
public:
    HostDriver() : IODriver(), AfterInterface<IODriver>(this) {}
    HostDriver(const HostDriver& other) : IODriver(other), AfterInterface<IODriver>(this) {}

    // Each answers with its slot number times 1000 plus its word.
    std::int32_t Reset() override { return 0; }
    std::int32_t Activate(IODWord a, IODWord b, IODWord c, IODWord d) override {
        return static_cast<std::int32_t>(1000 + a * 1000 + b * 100 + c * 10 + d);
    }
    std::int32_t Operation2(IODWord a) override { return static_cast<std::int32_t>(2000 + a); }
    std::int32_t Operation3() override { return 3000; }
    std::int32_t Operation4() override { return 4000; }
    std::int32_t Operation5(IODWord a) override { return static_cast<std::int32_t>(5000 + a); }
    std::int32_t Operation6(IODWord a) override { return static_cast<std::int32_t>(6000 + a); }
    std::int32_t Operation7() override { return 7000; }
    std::int32_t Operation8() override { return 8000; }
    std::int32_t Operation9() override { return 9000; }
    std::int32_t Operation10(IODWord a) override { return static_cast<std::int32_t>(10000 + a); }
};

class HostConfig : public IODriverConfig, public AfterInterface<IODriverConfig> {
public:
    HostConfig() : IODriverConfig(), AfterInterface<IODriverConfig>(this) {}
    std::int32_t ConfigOperation0() override { return 0; }
    std::int32_t ConfigOperation1() override { return 1; }
    std::int32_t ConfigOperation2() override { return 2; }
    std::int32_t ConfigOperation3() override { return 3; }
};

// A vtable holds the offset to top and the type information first; an
// object points at the first slot (Itanium C++ ABI: this module is the gcc
// build, the platform compiler's build has its own probe host).
const void* const* FirstSlot(const void* table) {
    return static_cast<const void* const*>(table) + 2;
}

// What a host's own derived class gets from the exported constructors: the
// interface's dispatch table, whose slots all hold the same pure-virtual
// handler, and (copy constructor) the three members of the source.
TEST_F(ZorvaModule, ConstructorsInstallTheInterfaceDispatchTable) {
    const void* table = module.Find("_ZTV8IODriver");
    const void* configTable = module.Find("_ZTV14IODriverConfig");
    ASSERT_TRUE(table && configTable);
    const void* const* slots = FirstSlot(table);
    const void* const* configSlots = FirstSlot(configTable);
    ASSERT_NE(slots[0], nullptr);
    for (int i = 1; i < 11; ++i)
        EXPECT_EQ(slots[i], slots[0]) << "IODriver slot " << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(configSlots[i], slots[0]) << "IODriverConfig slot " << i;

    constexpr unsigned char filler = 0xA5;
    alignas(HostDriver) unsigned char raw[sizeof(HostDriver)];
    // Volatile: a plain fill of storage that an object is about to be made
    // in may be dropped by the optimizer, its bytes being indeterminate then.
    volatile unsigned char* fill = raw;
    for (std::size_t i = 0; i < sizeof raw; ++i)
        fill[i] = filler;
    HostDriver* host = new (raw) HostDriver();
    EXPECT_EQ(host->table, static_cast<const void*>(slots));
    for (std::size_t i = sizeof(void*); i < sizeof(IODriver); ++i)
        EXPECT_EQ(host->bytes[i], filler) << "byte " << i << " written by the default constructor";
    // Once made, the object dispatches to the host's own operations.
    IODriver& asDriver = *host;
    const std::int32_t expected[] = {0, 2234, 2007, 3000, 4000, 5008, 6009, 7000, 8000, 9000, 10011};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(Invoke(asDriver, kEverySlot[i]), expected[i]) << "slot " << i;

    host->status = kNull;
    host->errorLatched = true;
    host->spareFlag = true;
    const HostDriver copy(*host);
    EXPECT_EQ(copy.table, static_cast<const void*>(slots));
    EXPECT_EQ(copy.status, kNull);
    EXPECT_TRUE(copy.errorLatched);
    EXPECT_TRUE(copy.spareFlag);

    // The assignment copies a module driver's interface part into the host's
    // object and leaves the host's dispatch table.
    DriverPtr source = New();
    ASSERT_TRUE(source);
    source->Activate(1, 2, 3, 4);
    source->spareFlag = false;
    IODriver& assigned = (asDriver = *source);
    EXPECT_EQ(&assigned, &asDriver);
    EXPECT_EQ(host->status, 0);
    EXPECT_FALSE(host->errorLatched);
    EXPECT_FALSE(host->spareFlag);
    EXPECT_EQ(asDriver.Operation3(), 3000);

    const HostConfig config;
    EXPECT_EQ(config.table, static_cast<const void*>(configSlots));
}

// Every name in the expected export list can be found by name in the loaded
// module (the exact list is checked from the file by check-exports.sh).
TEST_F(ZorvaModule, ExportsEveryInterfaceNameByName) {
    std::ifstream list(ZORVA_EXPORTS_LIST);
    ASSERT_TRUE(list) << ZORVA_EXPORTS_LIST;
    std::vector<std::string> names;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    }
    EXPECT_EQ(names.size(), 14u);
    for (const std::string& name : names)
        EXPECT_NE(module.Find(name), nullptr) << name;
    EXPECT_EQ(module.Find("IOD_newOTHER"), nullptr);
}

} // namespace
