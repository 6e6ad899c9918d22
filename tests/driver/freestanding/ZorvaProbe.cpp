// The probe host: a program made the way a host product of the Windows
// platform compiler is made (clang-cl, that compiler's C++ ABI, no run-time
// library), linked to ZORVA's exports through the public header. It drives
// the module's drivers through the interface, derives a class of its own
// from IODriver, deletes a driver through its one-slot virtual destructor,
// and reads the module's version record. Prints one line per failed check and a summary; exit code 0
// when every check held, 1 otherwise.
#include "IODriver.h"
#include "driver/src/freestanding/Kernel32.h"
#include "tests/driver/DriverLifecycle.h"

// From VERSION.dll, for reading the module's version record as Windows shows
// it in the file's properties.
extern "C" {
__declspec(dllimport) kernel32::Dword
    __stdcall GetFileVersionInfoSizeA(const char* path, kernel32::Dword* ignored);
__declspec(dllimport) kernel32::Bool __stdcall GetFileVersionInfoA(const char* path, kernel32::Dword ignored,
                                                                   kernel32::Dword size, void* data);
__declspec(dllimport) kernel32::Bool
    __stdcall VerQueryValueW(const void* block, const wchar_t* query, void** value, unsigned* length);
}

// Placement new, which <new> would declare: the probe has no C++ library.
inline void* operator new(decltype(sizeof 0), void* where) noexcept {
    return where;
}

namespace {

using namespace lifecycle;

// ---- Output, straight to the standard output handle.

void Write(const char* text) {
    kernel32::Dword length = 0;
    while (text[length] != '\0')
        ++length;
    kernel32::Dword written = 0;
    WriteFile(GetStdHandle(kernel32::kStdOutputHandle), text, length, &written, nullptr);
}

// 32 bits: 64-bit division would need the run-time library on i686.
void WriteNumber(uint32_t value, unsigned base = 10) {
    char digits[12];
    int at = sizeof digits - 1;
    digits[at] = '\0';
    do {
        digits[--at] = "0123456789ABCDEF"[value % base];
        value /= base;
    } while (value != 0 && at > 0);
    if (base == 16)
        Write("0x");
    Write(digits + at);
}

int checks = 0;
int failures = 0;

bool Check(bool ok, const char* what, int row = -1) {
    ++checks;
    if (!ok) {
        ++failures;
        Write("FAIL ");
        Write(what);
        if (row >= 0) {
            Write(" (row ");
            WriteNumber(static_cast<uint32_t>(row));
            Write(")");
        }
        Write("\r\n");
    }
    return ok;
}

bool CheckEqual(int32_t actual, int32_t expected, const char* what, int row = -1) {
    if (actual == expected)
        return Check(true, what, row);
    Check(false, what, row);
    Write("     got ");
    WriteNumber(static_cast<uint32_t>(actual), 16);
    Write(", expected ");
    WriteNumber(static_cast<uint32_t>(expected), 16);
    Write("\r\n");
    return false;
}

// ---- The module, bound by the loader and loaded by path as a host does.

kernel32::Module module = nullptr;
IODNewFunction create = nullptr;
IODDeleteFunction destroy = nullptr;

void* Find(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

// ---- The lifecycle, through the IODriver dispatch table.

void LifecycleTable() {
    int row = 0;
    for (const Transition& t : kTransitions) {
        for (const Call& call : CallsOf(t.event)) {
            IODriver* driver = create();
            if (!Check(driver != nullptr, "IOD_newZORVA gives a driver", row))
                return;
            Reach(*driver, t.from);
            driver->spareFlag = true;
            CheckEqual(Invoke(*driver, call), t.returned, "lifecycle: returned status", row);
            CheckEqual(driver->status, t.statusAfter, "lifecycle: status after", row);
            Check(driver->errorLatched == (t.statusAfter != 0), "lifecycle: errorLatched after", row);
            Check(driver->spareFlag == (t.event != Event::Reset), "lifecycle: only Reset clears spareFlag",
                  row);
            Check(IsActive(*driver) == t.activeAfter, "lifecycle: active after", row);
            destroy(driver);
        }
        ++row;
    }
}

// ---- Classes of the host's own, derived through the exported constructors
// and assignment operator.

// The data bytes of an interface's part of a derived object right after the
// exported constructor of the interface ran: bases are made in order. (Its
// dispatch table pointer is the derived class's own by then: in this ABI a
// derived class installs its table right after the base that brings it.)
template <class Interface> struct AfterInterface {
    explicit AfterInterface(const Interface* part) {
        const auto* from = reinterpret_cast<const unsigned char*>(part);
        for (unsigned i = 0; i < sizeof bytes; ++i)
            bytes[i] = from[i];
    }
    unsigned char bytes[sizeof(Interface)];
};

class HostDriver : public IODriver, public AfterInterface<IODriver> {
public:
    HostDriver() : IODriver(), AfterInterface<IODriver>(this), lastSlot(-1) {}
    HostDriver(const HostDriver& other) : IODriver(other), AfterInterface<IODriver>(this), lastSlot(-1) {}

    // Each answers with its slot number times 1000 plus its word.
    int32_t Reset() override { return Record(0, 0); }
    int32_t Activate(IODWord a, IODWord b, IODWord c, IODWord d) override {
        return Record(1, a * 1000 + b * 100 + c * 10 + d);
    }
    int32_t Operation2(IODWord a) override { return Record(2, a); }
    int32_t Operation3() override { return Record(3, 0); }
    int32_t Operation4() override { return Record(4, 0); }
    int32_t Operation5(IODWord a) override { return Record(5, a); }
    int32_t Operation6(IODWord a) override { return Record(6, a); }
    int32_t Operation7() override { return Record(7, 0); }
    int32_t Operation8() override { return Record(8, 0); }
    int32_t Operation9() override { return Record(9, 0); }
    int32_t Operation10(IODWord a) override { return Record(10, a); }

    int lastSlot;

private:
    int32_t Record(int slot, IODWord word) {
        lastSlot = slot;
        return static_cast<int32_t>(slot * 1000 + static_cast<int32_t>(word));
    }
};

class HostConfig : public IODriverConfig {
public:
    int32_t ConfigOperation0() override { return 10; }
    int32_t ConfigOperation1() override { return 11; }
    int32_t ConfigOperation2() override { return 12; }
    int32_t ConfigOperation3() override { return 13; }
};

void DerivedClass() {
    // The exported default constructor leaves the data members to the
    // derived class: they keep the filler.
    constexpr unsigned char kFiller = 0xA5;
    alignas(HostDriver) unsigned char raw[sizeof(HostDriver)];
    // Volatile: a plain fill of storage that an object is about to be made
    // in may be dropped by the optimizer, its bytes being indeterminate then.
    volatile unsigned char* fill = raw;
    for (unsigned i = 0; i < sizeof raw; ++i)
        fill[i] = kFiller;
    HostDriver* host = new (raw) HostDriver();
    bool untouched = true;
    for (unsigned i = sizeof(void*); i < sizeof(IODriver); ++i)
        untouched = untouched && host->bytes[i] == kFiller;
    Check(untouched, "derived: the default constructor leaves the data members alone");
    HostConfig config;
    IODriverConfig& asConfig = config;
    Check(asConfig.ConfigOperation0() == 10 && asConfig.ConfigOperation3() == 13,
          "derived: a configuration class of the host's own dispatches to its operations");

    // Every slot reaches the host's own operation with its words.
    IODriver& driver = *host;
    static constexpr int32_t expected[] = {0, 2234, 2007, 3000, 4000, 5008, 6009, 7000, 8000, 9000, 10011};
    for (int slot = 0; slot < 11; ++slot) {
        CheckEqual(Invoke(driver, kEverySlot[slot]), expected[slot],
                   "derived: slot reaches the host's operation", slot);
        CheckEqual(host->lastSlot, slot, "derived: the operation of the slot ran", slot);
    }

    // The exported copy constructor copies the three members.
    host->status = kNull;
    host->errorLatched = true;
    host->spareFlag = true;
    HostDriver copy(*host);
    Check(copy.status == kNull && copy.errorLatched && copy.spareFlag, "derived: copy constructor copies");
    CheckEqual(static_cast<IODriver&>(copy).Operation3(), 3000, "derived: the copy dispatches to the host");

    // The exported assignment copies a module driver's interface part into
    // the host's object; the host's table stays.
    IODriver* source = create();
    if (!Check(source != nullptr, "IOD_newZORVA gives a driver"))
        return;
    source->Activate(1, 2, 0, 4);
    source->spareFlag = false;
    IODriver& assigned = (static_cast<IODriver&>(copy) = *source);
    Check(&assigned == &copy, "derived: assignment returns its left operand");
    Check(copy.status == kNull && copy.errorLatched && !copy.spareFlag, "derived: assignment copies");
    CheckEqual(static_cast<IODriver&>(copy).Reset(), 0, "derived: assignment keeps the host's table");
    CheckEqual(copy.lastSlot, 0, "derived: assignment keeps the host's table");
    destroy(source);
}

// ---- The exported members between the module's own drivers.

void Assignment() {
    struct Case {
        From target;
        From source;
        bool sourceSpare;
        bool activeAfter; // the target's own, before and after
    };
    static constexpr Case cases[] = {
        {From::Active, From::FailedNull, true, true},
        {From::Idle, From::Active, false, false},
        {From::Active, From::Idle, true, true},
        {From::Idle, From::ActiveFailed, true, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        IODriver* target = create();
        IODriver* source = create();
        if (!Check(target && source, "IOD_newZORVA gives a driver"))
            return;
        Reach(*target, c.target);
        Reach(*source, c.source);
        source->spareFlag = c.sourceSpare;
        const int32_t sourceStatus = source->status;
        const bool sourceLatched = source->errorLatched;

        IODriver& result = (*target = *source);

        Check(&result == target, "assignment returns its left operand", row);
        CheckEqual(target->status, sourceStatus, "assignment copies status", row);
        Check(target->errorLatched == sourceLatched, "assignment copies errorLatched", row);
        Check(target->spareFlag == c.sourceSpare, "assignment copies spareFlag", row);
        CheckEqual(source->status, sourceStatus, "assignment leaves the source", row);
        Check(IsActive(*target) == c.activeAfter, "assignment leaves the target's active flag", row);
        destroy(target);
        destroy(source);
        ++row;
    }
}

// ---- The exported dispatch tables: in this ABI the table's name is its
// first slot, and every slot of an interface holds the pure-virtual handler.

void DispatchTables() {
    void* const* driverTable = static_cast<void* const*>(Find("??_7IODriver@@6B@"));
    void* const* configTable = static_cast<void* const*>(Find("??_7IODriverConfig@@6B@"));
    if (!Check(driverTable && configTable, "both dispatch tables are exported by their names"))
        return;
    Check(driverTable[0] != nullptr, "IODriver slot 0 holds a handler");
    for (int slot = 1; slot < 11; ++slot)
        Check(driverTable[slot] == driverTable[0], "IODriver slot holds the pure-virtual handler", slot);
    for (int slot = 0; slot < 4; ++slot)
        Check(configTable[slot] == driverTable[0], "IODriverConfig slot holds the pure-virtual handler",
              slot);
}

// ---- Deleting through the driver class's virtual destructor.

// IODriverImpl as a host may see it: the 11 operations, then the virtual
// destructor in the twelfth slot. In this ABI that one slot destroys the
// object and, asked to, frees it with the module's own operator delete.
class DestructibleDriver : public IODriver {
public:
    virtual ~DestructibleDriver() = 0;
};
// Never runs: no object of this class is made here; a delete through it
// calls the destructor in the object's own table.
DestructibleDriver::~DestructibleDriver() {}

void VirtualDestructor() {
    kernel32::Handle heap = GetProcessHeap();
    for (int i = 0; i < 3; ++i) {
        IODriver* driver = create();
        if (!Check(driver != nullptr, "IOD_newZORVA gives a driver", i))
            return;
        driver->Activate(1, 2, 3, 4);
        const uintptr_t size = HeapSize(heap, 0, driver);
        Check(size != static_cast<uintptr_t>(-1) && size >= sizeof(IODriver) + 1,
              "the driver object lives on the process heap", i);
        Check(HeapValidate(heap, 0, driver) != 0, "the process heap holds the driver before the delete", i);
        delete static_cast<DestructibleDriver*>(driver);
        Check(HeapValidate(heap, 0, driver) == 0, "the delete through slot 11 freed the driver", i);
    }
    destroy(nullptr);
    Check(true, "IOD_deleteZORVA(null) returns");
}

// ---- Out of memory: IOD_newZORVA gives null. The module's import of
// HeapAlloc is pointed at a function that fails, then put back.

void* __stdcall FailingHeapAlloc(kernel32::Handle, kernel32::Dword, uintptr_t) {
    return nullptr;
}

bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
}

// The module's import address table entry of KERNEL32's FUNCTION, or null.
void** ImportSlot(const char* function) {
    auto* base = static_cast<unsigned char*>(module);
    auto read32 = [](const unsigned char* at) {
        return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
               static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    };
    const unsigned char* headers = base + read32(base + 0x3C);
    const unsigned char* optional = headers + 24;
    // The data directories follow the fixed part of the optional header,
    // whose size differs between PE32 and PE32+; entry 1 is the imports.
    const unsigned char* directories = optional + (sizeof(void*) == 8 ? 112 : 96);
    const uint32_t imports = read32(directories + 8);
    if (imports == 0)
        return nullptr;
    for (const unsigned char* descriptor = base + imports; read32(descriptor + 12) != 0; descriptor += 20) {
        if (!SameName(reinterpret_cast<const char*>(base + read32(descriptor + 12)), "KERNEL32.dll"))
            continue;
        auto* names = reinterpret_cast<const uintptr_t*>(base + read32(descriptor));
        auto* addresses = reinterpret_cast<void**>(base + read32(descriptor + 16));
        for (int i = 0; names[i] != 0; ++i) {
            if (names[i] >> (sizeof(uintptr_t) * 8 - 1))
                continue; // imported by ordinal
            if (SameName(reinterpret_cast<const char*>(base + names[i] + 2), function))
                return &addresses[i];
        }
    }
    return nullptr;
}

void OutOfMemory() {
    void** slot = ImportSlot("HeapAlloc");
    if (!Check(slot != nullptr, "the module imports HeapAlloc from KERNEL32"))
        return;
    kernel32::Dword protection = 0;
    if (!Check(VirtualProtect(slot, sizeof *slot, kernel32::kPageReadWrite, &protection) != 0,
               "the import address table can be written"))
        return;
    void* original = *slot;
    *slot = reinterpret_cast<void*>(&FailingHeapAlloc);
    IODriver* driver = create();
    *slot = original;
    kernel32::Dword ignored = 0;
    VirtualProtect(slot, sizeof *slot, protection, &ignored);
    Check(driver == nullptr, "IOD_newZORVA gives null when the heap has no memory");

    // And the module works as before once memory is back.
    driver = create();
    if (Check(driver != nullptr, "IOD_newZORVA gives a driver once memory is back")) {
        CheckEqual(driver->Operation3(), kNotActive, "a new driver after the failure starts idle");
        destroy(driver);
    }
}

// ---- The version record, as in the gcc build: 1.0.0.0, Japanese, the
// module's name and the words for dynamic link library.

bool SameText(const wchar_t* a, const wchar_t* b) {
    for (; *a == *b; ++a, ++b)
        if (*a == L'\0')
            return true;
    return false;
}

void VersionRecord() {
    static unsigned char data[4096];
    kernel32::Dword ignored = 0;
    const kernel32::Dword size = GetFileVersionInfoSizeA(ZORVA_MODULE_PATH, &ignored);
    if (!Check(size > 0 && size <= sizeof data, "the module has a version record") ||
        !Check(GetFileVersionInfoA(ZORVA_MODULE_PATH, 0, size, data) != 0, "the version record reads"))
        return;

    // VS_FIXEDFILEINFO: signature, structure version, file version (high,
    // low), product version (high, low), flags mask, flags, OS, type, subtype.
    void* value = nullptr;
    unsigned length = 0;
    if (Check(VerQueryValueW(data, L"\\", &value, &length) != 0 && length >= 13 * 4, "fixed version info")) {
        const uint32_t* fixed = static_cast<const uint32_t*>(value);
        CheckEqual(static_cast<int32_t>(fixed[0]), static_cast<int32_t>(0xFEEF04BD), "fixed info signature");
        CheckEqual(static_cast<int32_t>(fixed[2]), 0x00010000, "file version 1.0");
        CheckEqual(static_cast<int32_t>(fixed[3]), 0, "file version .0.0");
        CheckEqual(static_cast<int32_t>(fixed[4]), 0x00010000, "product version 1.0");
        CheckEqual(static_cast<int32_t>(fixed[5]), 0, "product version .0.0");
        CheckEqual(static_cast<int32_t>(fixed[9]), 2, "file type DLL");
    }
    if (Check(VerQueryValueW(data, L"\\VarFileInfo\\Translation", &value, &length) != 0 && length >= 4,
              "translation")) {
        const uint16_t* translation = static_cast<const uint16_t*>(value);
        CheckEqual(translation[0], 1041, "language Japanese");
        CheckEqual(translation[1], 1200, "code page Unicode");
    }

    static constexpr wchar_t kDescription[] =
        L"ZORVA \u30C0\u30A4\u30CA\u30DF\u30C3\u30AF \u30EA\u30F3\u30AF "
        L"\u30E9\u30A4\u30D6\u30E9\u30EA";
    struct Entry {
        const wchar_t* query;
        const wchar_t* value;
    };
    static constexpr Entry kEntries[] = {
        {L"\\StringFileInfo\\041104b0\\FileVersion", L"1, 0, 0, 0"},
        {L"\\StringFileInfo\\041104b0\\ProductVersion", L"1, 0, 0, 0"},
        {L"\\StringFileInfo\\041104b0\\InternalName", L"ZORVA"},
        {L"\\StringFileInfo\\041104b0\\OriginalFilename", L"ZORVA.dll"},
        {L"\\StringFileInfo\\041104b0\\FileDescription", kDescription},
        {L"\\StringFileInfo\\041104b0\\ProductName", kDescription},
    };
    int row = 0;
    for (const Entry& entry : kEntries) {
        Check(VerQueryValueW(data, entry.query, &value, &length) != 0 &&
                  SameText(static_cast<const wchar_t*>(value), entry.value),
              "version record string", row);
        ++row;
    }
}

} // namespace

extern "C" void __stdcall ProbeMain() {
    module = LoadLibraryA(ZORVA_MODULE_PATH);
    if (Check(module != nullptr, "the module loads by its path")) {
        Check(module == GetModuleHandleA("ZORVA.dlm"),
              "the module loaded by path is the one the loader bound to the probe");
        create = reinterpret_cast<IODNewFunction>(Find("IOD_newZORVA"));
        destroy = reinterpret_cast<IODDeleteFunction>(Find("IOD_deleteZORVA"));
        Check(create == &IOD_newZORVA && destroy == &IOD_deleteZORVA,
              "the factory pair resolves by name to the bound exports");
        if (create && destroy) {
            LifecycleTable();
            DerivedClass();
            Assignment();
            DispatchTables();
            VirtualDestructor();
            OutOfMemory();
        }
        VersionRecord();
        FreeLibrary(module);
    }
    Write(failures == 0 ? "zorva-probe: all " : "zorva-probe: FAILED ");
    WriteNumber(static_cast<uint32_t>(failures == 0 ? checks : failures));
    Write(failures == 0 ? " checks passed\r\n" : " checks\r\n");
    ExitProcess(failures == 0 ? 0 : 1);
}
