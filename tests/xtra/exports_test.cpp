// The five exports, the interface objects and the instance lifecycle, all
// through the library as the loader loads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "methods/method_list.h"
#include "test_files.h"
#include "xtra_test_support.h"

namespace tarvex::testing {
namespace {

using standalone::HostSettings;
using standalone::LoadedXtra;
using standalone::MethodInfo;
using standalone::StandaloneHost;

// Stands for a class the library does not serve. It only has to differ from classTarvex; the
// digits carry no meaning.
constexpr Guid foreignId = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// Gives each test a host of its own with the library loaded on it, so reference and block counts
// start afresh and a test can compare them before and after a call.
class ExportsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use xtra_ without
    // checking it for null.
    void SetUp() override {
        xtra_ = loadXtra(host_);
        ASSERT_TRUE(xtra_);
    }
    const standalone::XtraExports& exports() { return xtra_->exports(); }

    // Declared before xtra_ so that it is destroyed after it: the loaded library still gives
    // services and memory back to this host while it goes away.
    StandaloneHost host_;
    std::unique_ptr<LoadedXtra> xtra_;
};

TEST_F(ExportsTest, ClassFormFillsSizeAndOperationsForItsClassOnly) {
    // A null class identifier is accepted just like the library's own, and both must fill all
    // three outputs.
    for (const Guid* classId : {static_cast<const Guid*>(nullptr), &classTarvex}) {
        uint32_t size = 0;
        CreateInstanceOp create = nullptr;
        DestroyInstanceOp destroy = nullptr;
        EXPECT_EQ(exports().getClassForm(classId, &size, &create, &destroy), statusOk);
        EXPECT_EQ(size, expectedInstanceSize());
        EXPECT_NE(create, nullptr);
        EXPECT_NE(destroy, nullptr);
    }
    EXPECT_EQ(xtra_->instanceSize(), expectedInstanceSize());

    // The outputs start at values the call would not leave behind if it wrote to them, so 7 and
    // the two nulls still standing afterwards show that a refused class touches nothing.
    uint32_t size = 7;
    CreateInstanceOp create = nullptr;
    DestroyInstanceOp destroy = nullptr;
    EXPECT_EQ(exports().getClassForm(&foreignId, &size, &create, &destroy), statusNoClassObject);
    EXPECT_EQ(size, 7u) << "nothing is filled for another class";
    EXPECT_EQ(create, nullptr);
    EXPECT_EQ(destroy, nullptr);
}

// An allocator that records what it was asked for.
struct RecordingAllocator {
    // Must stay the first member: the callbacks receive a pointer to this object and cast it back
    // to the whole RecordingAllocator.
    MemoryService object;
    uint32_t askedBytes;
    bool refuse;
    static void* TV_CALL allocate(MemoryService* self, uint32_t byteCount) {
        auto* a = reinterpret_cast<RecordingAllocator*>(self);
        // The size is recorded before the refusal is looked at, so a refused request is seen as
        // well.
        a->askedBytes = byteCount;
        return a->refuse ? nullptr : std::calloc(byteCount, 1);
    }
    static void TV_CALL free(MemoryService*, void* block) { std::free(block); }
    static HostStatus TV_CALL query(MemoryService*, const Guid*, void** out) {
        *out = nullptr;
        return statusNoInterface;
    }
    // Fills two neighbouring slots of the table below. The allocator is a local variable of the
    // test, so its lifetime does not hang on a count and a fixed 1 will do.
    static uint32_t TV_CALL count(MemoryService*) { return 1; }
};
// The order of the entries is the order of the slots in MemoryServiceOps. The two count entries
// have the same type, but the others must not be moved.
const MemoryServiceOps recordingOps = {&RecordingAllocator::query, &RecordingAllocator::count,
                                       &RecordingAllocator::count, &RecordingAllocator::allocate,
                                       &RecordingAllocator::free};

TEST_F(ExportsTest, ClassRecordHoldsTheClassBothInterfacesAndATerminator) {
    RecordingAllocator allocator{{&recordingOps}, 0, false};
    ClassRecordEntry* record = nullptr;
    ASSERT_EQ(exports().getClassInfo(&allocator.object, &record), statusOk);
    // Four entries of 40 bytes each: the class, the two interfaces and the terminator, 4 * 40 =
    // 160.
    EXPECT_EQ(allocator.askedBytes, 160u);

    // The bytes as the host reads them: identifiers and versions little-endian.
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    // The first entry is compared as raw bytes because the field comparisons below go through the
    // same struct as the library and would not notice a change in layout or padding.
    const unsigned char classEntry[40] = {0x00, 0xBC, 0x6D, 0x5D, 0x12, 0x7A, 0x3B, 0x4E, 0x9C, 0x41,
                                          0x54, 0x61, 0x72, 0x76, 0x65, 0x78, 0xC0, 0x00, 0x01, 0x02,
                                          0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x46, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes, classEntry, 40), 0);

    // The class entry carries interface version 1, while the two real interfaces carry the
    // library's own version. The order matters, since the index into this table is also the index
    // into the record.
    const struct {
        const char* name;
        Guid interfaceId;
        uint32_t interfaceVersion;
    } kEntries[] = {{"class", iidClassEntry, 1},
                    {"registration", iidRegistration, tarvexVersion},
                    {"scripting", iidScripting, tarvexVersion}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kEntries[i].name);
        EXPECT_EQ(record[i].classId, classTarvex);
        EXPECT_EQ(record[i].classVersion, tarvexVersion);
        EXPECT_EQ(record[i].interfaceId, kEntries[i].interfaceId);
        EXPECT_EQ(record[i].interfaceVersion, kEntries[i].interfaceVersion);
    }
    // Index 3 is the entry after the last real one; a zero class and a zero interface identifier
    // mark the end of the record.
    EXPECT_EQ(record[3].classId, Guid{});
    EXPECT_EQ(record[3].interfaceId, Guid{});
    EXPECT_EQ(xtra_->classId(), classTarvex);
    // The record belongs to the caller. It came from calloc in RecordingAllocator::allocate, so
    // plain free is its counterpart.
    std::free(record);

    // From here on allocate returns null. The record pointer is cleared first, so that the check
    // after the call does not see the freed block's address.
    allocator.refuse = true;
    record = nullptr;
    EXPECT_EQ(exports().getClassInfo(&allocator.object, &record), statusOutOfMemory);
    EXPECT_EQ(record, nullptr);
    // Having no allocator at all is answered with the same status as an allocator that refuses.
    EXPECT_EQ(exports().getClassInfo(nullptr, &record), statusOutOfMemory);
}

TEST_F(ExportsTest, ClassObjectIsNeverThere) {
    void* object = nullptr;
    // The output pointer is null here, so the export has to answer without writing through it. The
    // second call shows that even the library's own class and a real interface get the same
    // answer.
    EXPECT_EQ(exports().getClassObject(nullptr, nullptr, nullptr), statusNoClassObject);
    EXPECT_EQ(exports().getClassObject(&classTarvex, &iidScripting, &object), statusNoClassObject);
}

// A null class identifier leaves the choice to the interface identifier alone. A foreign class is
// refused with statusNoInterface even for a known interface, whereas getClassForm answers
// statusNoClassObject for it.
TEST_F(ExportsTest, GetInterfaceMakesOnlyTheTwoInterfacesOfItsClass) {
    const struct {
        const char* name;
        const Guid* classId;
        const Guid* interfaceId;
        HostStatus status;
    } kCases[] = {
        {"scripting, no class", nullptr, &iidScripting, statusOk},
        {"registration, no class", nullptr, &iidRegistration, statusOk},
        {"scripting, our class", &classTarvex, &iidScripting, statusOk},
        {"class entry interface", nullptr, &iidClassEntry, statusNoInterface},
        {"a service identifier", nullptr, &serviceMemory, statusNoInterface},
        {"scripting, foreign class", &foreignId, &iidScripting, statusNoInterface},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null address, so a null afterwards proves that the export cleared the
        // output on failure and did not merely leave it alone.
        void* object = &host_;
        EXPECT_EQ(exports().getInterface(xtra_->instance(), c.classId, c.interfaceId, &object), c.status);
        if (c.status != statusOk) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        auto* scripting = static_cast<ScriptingObject*>(object);  // both share the layout
        EXPECT_EQ(scripting->owner, xtra_->instance());
        // A new object starts with one reference, which belongs to the caller. The release below
        // must therefore answer 0, and no case leaves an object behind for the next one.
        EXPECT_EQ(scripting->referenceCount, 1u);
        EXPECT_EQ(scripting->ops->release(scripting), 0u);
    }
}

// Follows the instance's count through an object's life. With n references before, making the
// object gives n + 2, addRef n + 3, the first release n + 2 and the last release n. A plain
// release thus gives back one reference, and the final one gives back two.
TEST_F(ExportsTest, AddRefAndTwoReleasesFreeTheObjectAndGiveBackTheInstance) {
    const uint32_t instanceBefore = xtra_->instanceReferences();
    const uint32_t blocksBefore = host_.liveBlockCount();
    void* object = nullptr;
    ASSERT_EQ(exports().getInterface(xtra_->instance(), nullptr, &iidScripting, &object), statusOk);
    auto* scripting = static_cast<ScriptingObject*>(object);
    EXPECT_EQ(xtra_->instanceReferences(), instanceBefore + 2);
    EXPECT_EQ(host_.liveBlockCount(), blocksBefore + 1) << "the object comes from the instance's memory";

    // The object's own count goes 1, 2, 1, 0, and each call answers the count after its change.
    EXPECT_EQ(scripting->ops->addRef(scripting), 2u);
    EXPECT_EQ(xtra_->instanceReferences(), instanceBefore + 3);
    EXPECT_EQ(scripting->ops->release(scripting), 1u);
    EXPECT_EQ(xtra_->instanceReferences(), instanceBefore + 2);
    EXPECT_EQ(scripting->ops->release(scripting), 0u);
    EXPECT_EQ(xtra_->instanceReferences(), instanceBefore);
    // The last release also returns the object's block to the host, so both counts end where they
    // began.
    EXPECT_EQ(host_.liveBlockCount(), blocksBefore);
}

#if !defined(_WIN32)
// Natively the library shares this process's runtime, and so its new-handler.
void throwingNewHandler() { throw std::bad_alloc(); }

// The exception must not leave the export, because its caller expects a status. It has to come
// back as statusOutOfMemory with the output cleared and no instance reference kept.
TEST_F(ExportsTest, ANewHandlerThatThrowsStopsAtTheExport) {
    std::set_new_handler(&throwingNewHandler);
    // Makes the next allocation fail. The object's block is that allocation, and its failure is
    // what brings the new-handler into play.
    host_.failAllocation(1);
    const uint32_t instanceBefore = xtra_->instanceReferences();
    void* object = &host_;
    EXPECT_EQ(exports().getInterface(xtra_->instance(), nullptr, &iidScripting, &object), statusOutOfMemory);
    // The handler is process-wide and would reach later tests, so it is taken out before anything
    // else is checked. The check above is an EXPECT, which does not return early, so this line is
    // reached even when it fails.
    std::set_new_handler(nullptr);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(xtra_->instanceReferences(), instanceBefore);
}
#endif

TEST_F(ExportsTest, QueryInterfaceGoesToTheInstance) {
    void* object = nullptr;
    ASSERT_EQ(exports().getInterface(xtra_->instance(), nullptr, &iidScripting, &object), statusOk);
    auto* scripting = static_cast<ScriptingObject*>(object);
    void* registration = nullptr;
    // The loader's instance answers a query by asking the library again.
    EXPECT_EQ(scripting->ops->queryInterface(scripting, &iidRegistration, &registration), statusOk);
    ASSERT_NE(registration, nullptr);
    auto* reg = static_cast<RegistrationObject*>(registration);
    EXPECT_EQ(reg->owner, xtra_->instance());
    // The query handed out a reference of its own, apart from the one on the scripting object, so
    // each object is released through its own table.
    reg->ops->release(reg);
    scripting->ops->release(scripting);
}

TEST_F(ExportsTest, CanUnloadOnlyAfterTheLastObjectIsReleased) {
    // The loader holds its scripting object.
    EXPECT_EQ(exports().canUnloadNow(), statusObjectsAlive);
    void* object = nullptr;
    ASSERT_EQ(exports().getInterface(xtra_->instance(), nullptr, &iidRegistration, &object), statusOk);
    auto* registration = static_cast<RegistrationObject*>(object);
    EXPECT_EQ(exports().canUnloadNow(), statusObjectsAlive);
    registration->ops->release(registration);
    // Releasing the registration object leaves the loader's scripting object alive, so the answer
    // stays the same: it depends on whether any object is left, not on the one released last.
    EXPECT_EQ(exports().canUnloadNow(), statusObjectsAlive);
    // Closing releases the loader's object last, then asks.
    EXPECT_EQ(xtra_->close(), statusOk);
    // After closing, nothing allocated from this host may be left, neither objects nor the
    // instance's own memory.
    EXPECT_EQ(host_.liveBlockCount(), 0u);
}

TEST_F(ExportsTest, HandlerSlotsAndCallReachTheSameHandler) {
    void* object = nullptr;
    ASSERT_EQ(exports().getInterface(xtra_->instance(), nullptr, &iidScripting, &object), statusOk);
    auto* scripting = static_cast<ScriptingObject*>(object);
    // Only the method number is set and the other fields stay zero, since tvFileResult is called
    // without arguments.
    CallRecord record{};
    record.methodNumber = tvFileResult;
    EXPECT_EQ(scripting->ops->handlers[0](scripting, &record), statusOk);
    EXPECT_EQ(host_.typeOf(record.result), typeInteger);
    std::vector<ScriptValue> none;
    ScriptValue viaCall{};
    EXPECT_EQ(xtra_->call(tvFileResult, none, viaCall), statusOk);
    // Reading the stored code does not change it, so the direct call through slot 0 and the
    // loader's call can be compared with each other. Both results belong to the test and are
    // released below.
    EXPECT_TRUE(host_.equal(record.result, viaCall));
    host_.release(viaCall);
    host_.release(record.result);
    scripting->ops->release(scripting);
}

// --- Instance creation and destruction, each on a host of its own.

// The services an instance requests, in order; the fault service last.
std::vector<Guid> allServices() {
    // The order is part of what the tests check. Path is the fifth request, memory the sixth, the
    // ninth service the ninth and the fault service the tenth; the request counts in
    // AFailingRequestEndsCreationAndTheObtainedHandlesGoBack rest on these positions.
    return {serviceFirstValue, serviceAppInfo, serviceThird,  serviceSecondValue, servicePath,
            serviceMemory,     serviceList,    serviceEighth, serviceNinth,       serviceFaults};
}
// The same order without the path and ninth services, which leaves eight of the ten requests.
std::vector<Guid> servicesWithoutDirector() {
    return {serviceFirstValue, serviceAppInfo, serviceThird,  serviceSecondValue,
            serviceMemory,     serviceList,    serviceEighth, serviceFaults};
}

// Every service back at the one reference the host holds itself.
void expectAllReturned(const StandaloneHost& host) {
    for (const Guid& id : allServices())
        EXPECT_EQ(host.serviceReferences(id), 1u) << "service " << std::hex << id.data1;
}

// The whole name has to match, whatever its case: a suffix, a missing last letter, a leading space
// or an empty name all count as another product. Such a host is not even asked for the two
// services, rather than asked and then ignored.
TEST(InstanceTest, ProductNameDecidesThePathAndNinthServices) {
    const struct {
        const char* name;
        bool director;
    } kNames[] = {{"Director", true},     {"director", true}, {"DIRECTOR", true}, {"dIrEcToR", true},
                  {"Director 11", false}, {"", false},        {"Directo", false}, {" Director", false}};
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.name);
        StandaloneHost host(HostSettings{c.name, ""});
        {
            // The inner scope destroys the library before the host's counts are checked below,
            // since the services go back only with the instance.
            auto xtra = loadXtra(host);
            ASSERT_TRUE(xtra);
            EXPECT_EQ(host.requestedServices(), c.director ? allServices() : servicesWithoutDirector());
            // Two references are the host's own and the instance's; one means that the instance
            // never took the service.
            EXPECT_EQ(host.serviceReferences(servicePath), c.director ? 2u : 1u);
            EXPECT_EQ(host.serviceReferences(serviceNinth), c.director ? 2u : 1u);
        }
        expectAllReturned(host);
    }
}

TEST(InstanceTest, DestructionReleasesEveryServiceInItsOrder) {
    StandaloneHost host;
    const HostServices s = host.directServices();
    { ASSERT_TRUE(loadXtra(host)); }
    // The fault service goes back as soon as it took the fault switch.
    const std::vector<const void*> expected = {host.faults(), s.firstValue, s.secondValue, s.third, s.path,
                                               s.list,        s.memory,     s.eighth,      s.ninth, s.appInfo};
    EXPECT_EQ(host.releasedServices(), expected);
    expectAllReturned(host);
}

TEST(InstanceTest, AFailingRequestEndsCreationAndTheObtainedHandlesGoBack) {
    // A status chosen to be easy to recognise: the loader has to carry exactly this value into its
    // error text, where it is looked for in hexadecimal.
    const HostStatus refused = static_cast<HostStatus>(0x80049999u);
    const struct {
        const char* name;
        Guid failing;
        size_t requested;  // how many requests were made, the failing one included
    } kCases[] = {
        {"first value service", serviceFirstValue, 1}, {"memory", serviceMemory, 6}, {"ninth", serviceNinth, 9}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        StandaloneHost host;
        host.failServiceRequest(c.failing, refused);
        std::string error;
        EXPECT_FALSE(LoadedXtra::load(xtraPath(), host, error));
        EXPECT_NE(error.find("0x80049999"), std::string::npos) << error;
        const std::vector<Guid> all = allServices();
        // The requests made must be the first entries of the full list, up to and including the
        // failing one. When memory fails these are six: five granted and one refused, with nothing
        // asked for afterwards.
        EXPECT_EQ(host.requestedServices(),
                  std::vector<Guid>(all.begin(), all.begin() + static_cast<long>(c.requested)));
        // The handles obtained before the failure must have gone back although no usable instance
        // came out of it.
        expectAllReturned(host);
    }
}

// What the fault switch reports: each counted operation and whether it fails.
struct Watched {
    // Holds the kind of each operation in the order counted; failing holds the numbers, counted
    // from 1, of those told to fail.
    std::vector<uint32_t> operations;
    std::vector<uint32_t> failing;
    static void TV_CALL observe(void* context, uint32_t number, uint32_t operation, int32_t fails) {
        auto* watched = static_cast<Watched*>(context);
        // Numbers run from 1 without gaps, so the next one is the count so far plus one. A record
        // that is emptied needs the library's counter to start again too.
        EXPECT_EQ(number, watched->operations.size() + 1);
        watched->operations.push_back(operation);
        if (fails) watched->failing.push_back(number);
    }
};

// Writes a text file through the library; gives the code tvWriteFile answered.
int32_t writeThrough(StandaloneHost& host, LoadedXtra& xtra, const std::string& path) {
    // The library does not take over the arguments or the result, so all of them are released
    // here. The code is read back from the result's literal text, such as "0".
    std::vector<ScriptValue> arguments = {host.makeString(path), host.makeString("text")};
    ScriptValue result{};
    EXPECT_EQ(xtra.call(tvWriteFile, arguments, result), statusOk);
    const int32_t code = std::atoi(host.literal(result).c_str());
    host.release(result);
    for (ScriptValue& argument : arguments) host.release(argument);
    return code;
}

TEST(InstanceTest, TheFaultSwitchGoesOnlyToAHostThatOffersTheFaultService) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvex-fault-switch-test";
    // The folder has a fixed name, so leftovers from an earlier run are removed first; an old
    // written.txt would spoil the check that nothing was written.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "written.txt").string();
    {
        SCOPED_TRACE("offered");
        StandaloneHost host;
        auto xtra = loadXtra(host);
        ASSERT_TRUE(xtra);
        Watched watched;
        ASSERT_TRUE(xtra->watchIo(&Watched::observe, &watched));
        ASSERT_TRUE(xtra->failIo(1));
        // The write's first operation is counted as 1 and fails: nothing is written.
        EXPECT_NE(writeThrough(host, *xtra, file), 0);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_FALSE(watched.operations.empty());
        EXPECT_EQ(watched.failing, std::vector<uint32_t>{1});
        // Counting without a failure: the same write goes through.
        ASSERT_TRUE(xtra->failIo(0));
        // Assigns into the same object, so the address given to watchIo stays valid and the
        // observer need not be set again.
        watched = Watched{};
        EXPECT_EQ(writeThrough(host, *xtra, file), 0);
        EXPECT_FALSE(watched.operations.empty());
        EXPECT_TRUE(watched.failing.empty());
        // The services go back only when the library is dropped, so this has to come before the
        // check. It also ends the library's use of the observer while watched still exists.
        xtra.reset();
        expectAllReturned(host);
    }
    {
        SCOPED_TRACE("refused, as a host without such a service does");
        StandaloneHost host;
        // Unlike the other services, a refused fault service does not end creation: the instance
        // loads, and only failIo and watchIo answer false.
        host.failServiceRequest(serviceFaults, static_cast<HostStatus>(0x80049999u));
        auto xtra = loadXtra(host);
        ASSERT_TRUE(xtra);
        EXPECT_EQ(host.requestedServices(), allServices());
        EXPECT_FALSE(xtra->failIo(1));
        Watched watched;
        EXPECT_FALSE(xtra->watchIo(&Watched::observe, &watched));
        EXPECT_EQ(writeThrough(host, *xtra, file), 0);
        EXPECT_TRUE(watched.operations.empty());
        xtra.reset();
        expectAllReturned(host);
    }
    std::filesystem::remove_all(folder);
}

TEST(InstanceTest, ANewInstanceKeepsLastResult) {
    StandaloneHost host;
    auto first = loadXtra(host);
    ASSERT_TRUE(first);
    const MethodInfo* readFile = first->find("tvReadFile");
    ASSERT_NE(readFile, nullptr);
    const ScratchFolder scratch("tarvex-exports-");
    const std::string missing = scratch.file("missing.txt");
    std::vector<ScriptValue> arguments = {host.makeString(missing)};
    ScriptValue result{};
    // The call itself succeeds with a missing file: the method answers an empty string, and the
    // reason is stored as the code that tvFileResult reads next.
    ASSERT_EQ(first->call(readFile->number, arguments, result), statusOk);
    EXPECT_EQ(host.literal(result), "\"\"");
    host.release(result);
    host.release(arguments[0]);

    std::vector<ScriptValue> none;
    ASSERT_EQ(first->call(tvFileResult, none, result), statusOk);
    EXPECT_EQ(host.literal(result), "1");
    host.release(result);
    // The second instance lives in the same loaded library and shares its state.
    auto second = loadXtra(host);
    // The first instance is still alive here, so this tests a second instance joining the shared
    // state, not a library loaded anew.
    ASSERT_TRUE(second);
    ASSERT_EQ(second->call(tvFileResult, none, result), statusOk);
    EXPECT_EQ(host.literal(result), "1");
    host.release(result);
}

// --- Registration.

TEST(RegistrationTest, StoresTheMethodTableUnderMsgTable) {
    StandaloneHost host;
    auto xtra = loadXtra(host);
    ASSERT_TRUE(xtra);
    const std::string& text = host.registry().at("msgTable");
    // The text the host parses, byte for byte as the fixture keeps it.
    const std::string expected =
        readFileBytes(std::string(TARVEX_SOURCE_DIR) + "/tests/methods/fixtures/method_table.txt");
    // Guards the comparison below, which would also pass if the fixture and the stored text were
    // both empty.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(text, expected);
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // text begins with that line.
    EXPECT_EQ(text.rfind("xtra Tarvex\n", 0), 0u);
    // The extra 1 is the terminating zero, which has to fit into the 4,000-byte buffer with the
    // text. A longer method table must keep within this limit.
    EXPECT_LT(text.size() + 1, 4000u);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    EXPECT_EQ(host.registeredClassId(), classTarvex);
    EXPECT_EQ(host.registeredInterfaceId(), iidScripting);
}

TEST(RegistrationTest, FailuresComeBackAsTheirStatus) {
    StandaloneHost host;
    auto xtra = loadXtra(host);
    ASSERT_TRUE(xtra);
    void* object = nullptr;
    ASSERT_EQ(xtra->exports().getInterface(xtra->instance(), nullptr, &iidRegistration, &object), statusOk);
    auto* registration = static_cast<RegistrationObject*>(object);
    // Taken after the registration object was made, so its block is included and only what
    // registerXtra leaves behind would show.
    const uint32_t blocks = host.liveBlockCount();

    host.failAllocation(1);  // the 4,000-byte buffer
    EXPECT_EQ(registration->ops->registerXtra(registration, host.registration(), nullptr), statusOutOfMemory);
    EXPECT_EQ(host.liveBlockCount(), blocks);

    const HostStatus refused = static_cast<HostStatus>(0x80048888u);
    host.registerClassStatus() = refused;
    // Counts allocations made rather than blocks alive: a buffer that was allocated and freed
    // again would leave liveBlockCount unchanged. This fixes the order too, with registerClass
    // coming before the buffer.
    const uint32_t allocations = host.allocationCount();
    EXPECT_EQ(registration->ops->registerXtra(registration, host.registration(), nullptr), refused);
    EXPECT_EQ(host.allocationCount(), allocations) << "nothing is allocated after registerClass fails";

    host.registerClassStatus() = statusOk;
    // The same object registers after two failures, so neither left it in a state that blocks a
    // retry. The unchanged block count shows that the buffer is freed on success as well.
    EXPECT_EQ(registration->ops->registerXtra(registration, host.registration(), nullptr), statusOk);
    EXPECT_EQ(host.liveBlockCount(), blocks);
    registration->ops->release(registration);
}

}  // namespace
}  // namespace tarvex::testing
