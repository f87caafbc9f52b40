// What instance creation does to the process-wide state, and the new-handler
// loop of the interface objects. These run the library's code in this process,
// where the test can see xtraState and install its own new-handler (the
// 32-bit library carries a runtime, and so a new-handler, of its own).
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "fileaccess/text_lines.h"
#include "host/host_adapter.h"
#include "host/xtra_state.h"
#include "services/host_services.h"
#include "test_files.h"
#include "xtra/instance.h"
#include "xtra/interface_objects.h"
#include "xtra_test_support.h"

namespace tarvex::testing {
namespace {

using standalone::StandaloneHost;

// An instance as a host lays it out, counting its own references.
struct TestInstance {
    // Must stay the first member, because of() casts the instance's address back to the whole
    // TestInstance.
    XtraInstance instance{};
    // Starts at the test's own reference, so a count of 1 later means that the library holds none.
    uint32_t references = 1;

    static TestInstance* of(XtraInstance* self) { return reinterpret_cast<TestInstance*>(self); }
    static HostStatus TV_CALL query(XtraInstance*, const Guid*, void** out) {
        *out = nullptr;
        return statusNoInterface;
    }
    static uint32_t TV_CALL addRef(XtraInstance* self) { return ++of(self)->references; }
    // Only counts and never frees, since the instance is a local variable of the test.
    static uint32_t TV_CALL release(XtraInstance* self) { return --of(self)->references; }

    // The operations and the service provider have to be in place before createInstance, which
    // requests its services through them. The table is static so that it outlives every instance
    // pointing to it.
    explicit TestInstance(StandaloneHost& host) {
        static const InstanceOps ops = {&query, &addRef, &release};
        instance.header.ops = &ops;
        instance.header.serviceProvider = host.serviceProvider();
    }
};

class InstanceStateTest : public ::testing::Test {
protected:
    // xtraState belongs to the whole process, so it is reset before and after each test to keep
    // one test's settings out of the next. The new-handler is removed in TearDown for the same
    // reason, even when an assertion ended the test early.
    void SetUp() override { xtraState = XtraState{}; }
    void TearDown() override {
        std::set_new_handler(nullptr);
        xtraState = XtraState{};
    }
    StandaloneHost host_;
};

TEST_F(InstanceStateTest, ANewInstanceKeepsLastResultAndResetsTheSettings) {
    // Each of the four is set to a value that a reset would change, so the checks below can tell a
    // kept value from a fresh one.
    xtraState.lastResult = resultBadRecord;
    xtraState.listFailureCount = 3;
    xtraState.byteOrder = highByteFirst;
    xtraState.returnStyle = returnUnix;
    TestInstance a(host_);
    ASSERT_EQ(createInstance(&a.instance), statusOk);
    EXPECT_EQ(xtraState.lastResult, resultBadRecord);
    EXPECT_EQ(xtraState.listFailureCount, 3);
    EXPECT_EQ(xtraState.byteOrder, lowByteFirst);
    EXPECT_EQ(xtraState.returnStyle, returnWindows);
    EXPECT_EQ(xtraState.services.memory, host_.memory());
    EXPECT_EQ(xtraState.services.path, host_.path());
    destroyInstance(&a.instance);
}

// A held file's read-ahead buffer goes back to the memory service that gave
// it when that instance goes away; the file stays open and reads on where the
// script's pointer stood.
TEST_F(InstanceStateTest, DestructionGivesTheReadAheadBack) {
    const ScratchFolder scratch("tarvex-instance-");
    const std::string path = scratch.file("read-ahead.txt");
    writeFileBytes(path, "first\r\nsecond\nthird");
    TestInstance a(host_);
    ASSERT_EQ(createInstance(&a.instance), statusOk);
    const uint32_t before = host_.liveBlockCount();
    const FileHandle file = openScriptFile(path.c_str(), "r");
    ASSERT_NE(file, noFile);
    // The line is freed at once, so the one block left over before is the read-ahead buffer.
    host::freeMemory(readLine(file));
    EXPECT_EQ(host_.liveBlockCount(), before + 1) << "the buffer";
    destroyInstance(&a.instance);
    EXPECT_EQ(host_.liveBlockCount(), before);

    // Reading needs a memory service again, and the first instance took its own away, so a second
    // instance provides one for the file that is still open.
    TestInstance b(host_);
    ASSERT_EQ(createInstance(&b.instance), statusOk);
    // "first" and its two line-end bytes make 5 + 2 = 7. The pointer stands after the line handed
    // out, not at the end of what had been read ahead.
    EXPECT_EQ(currentPosition(file), 7u);
    char* line = readLine(file);
    EXPECT_STREQ(line, "second");
    host::freeMemory(line);
    closeScriptFile(file);
    EXPECT_EQ(host_.liveBlockCount(), before);
    destroyInstance(&b.instance);
}

TEST_F(InstanceStateTest, AFailedCreationLeavesTheSettingsAlone) {
    xtraState.byteOrder = highByteFirst;
    xtraState.returnStyle = returnMac;
    // Memory is requested after the second value service and before the list service, so the
    // failure leaves the first of these handles set and the other null, as checked below.
    host_.failServiceRequest(serviceMemory, static_cast<HostStatus>(0x80049999u));
    TestInstance a(host_);
    EXPECT_EQ(createInstance(&a.instance), static_cast<HostStatus>(0x80049999u));
    EXPECT_EQ(xtraState.byteOrder, highByteFirst);
    EXPECT_EQ(xtraState.returnStyle, returnMac);
    EXPECT_EQ(a.instance.services.list, nullptr);
    EXPECT_EQ(a.instance.services.secondValue, host_.secondValue()) << "obtained handles stay with the instance";
    // A failed creation still needs this call: it is what returns the handles the instance
    // obtained before the failure.
    destroyInstance(&a.instance);
    EXPECT_EQ(host_.serviceReferences(serviceSecondValue), 1u);
}

TEST_F(InstanceStateTest, ANewInstanceOutsideDirectorDropsTheOlderPathService) {
    TestInstance director(host_);
    ASSERT_EQ(createInstance(&director.instance), statusOk);
    ASSERT_NE(xtraState.services.path, nullptr);
    // A host with another product name gives its instance no path or ninth service. The older
    // instance is still alive, so its handles would remain in xtraState if the new one did not
    // overwrite them with null.
    StandaloneHost other(standalone::HostSettings{"Player", ""});
    TestInstance player(other);
    ASSERT_EQ(createInstance(&player.instance), statusOk);
    EXPECT_EQ(xtraState.services.path, nullptr) << "\"@\" must not expand through another host's service";
    EXPECT_EQ(xtraState.services.ninth, nullptr);
    EXPECT_EQ(xtraState.services.memory, other.memory());
    destroyInstance(&player.instance);
    destroyInstance(&director.instance);
}

int newHandlerCalls = 0;
// Returns without freeing anything, so the allocation is simply tried again. As only one failure
// was ordered, the second try succeeds and the handler is called exactly once.
void countingNewHandler() { ++newHandlerCalls; }

TEST_F(InstanceStateTest, TheNewHandlerIsAskedUntilTheObjectFits) {
    TestInstance a(host_);
    ASSERT_EQ(createInstance(&a.instance), statusOk);

    newHandlerCalls = 0;
    std::set_new_handler(&countingNewHandler);
    host_.failAllocation(1);
    void* object = nullptr;
    ASSERT_EQ(createInterfaceObject(&a.instance, iidScripting, &object), statusOk);
    EXPECT_EQ(newHandlerCalls, 1);
    EXPECT_EQ(std::get_new_handler(), &countingNewHandler) << "the handler stays installed";
    EXPECT_EQ(xtraState.liveObjectCount, 1);
    auto* scripting = static_cast<ScriptingObject*>(object);
    scripting->ops->release(scripting);

    // With no handler installed the first failure is final. The output starts non-null so that its
    // clearing can be seen, and neither the live object count nor the instance's count may have
    // moved.
    std::set_new_handler(nullptr);
    host_.failAllocation(1);
    object = &a;
    EXPECT_EQ(createInterfaceObject(&a.instance, iidRegistration, &object), statusOutOfMemory);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(xtraState.liveObjectCount, 0);
    EXPECT_EQ(a.references, 1u) << "a failed object takes no instance references";
    destroyInstance(&a.instance);
}

TEST_F(InstanceStateTest, AnInstanceWithoutMemoryNeverLoopsOnTheNewHandler) {
    // The first value service is requested first, so creation ends before a memory service is
    // obtained. A handler that returns would then be asked forever, as no retry could succeed; the
    // missing memory must be noticed before the handler is called.
    host_.failServiceRequest(serviceFirstValue, static_cast<HostStatus>(0x80049999u));
    TestInstance a(host_);
    ASSERT_NE(createInstance(&a.instance), statusOk);
    newHandlerCalls = 0;
    std::set_new_handler(&countingNewHandler);
    void* object = nullptr;
    EXPECT_EQ(createInterfaceObject(&a.instance, iidScripting, &object), statusOutOfMemory);
    EXPECT_EQ(newHandlerCalls, 0);
    destroyInstance(&a.instance);
}

TEST(ProductNameTest, OnlyTheWholeNameIgnoringCaseCounts) {
    // One letter too many, a mere prefix and an accented letter all fail to match; only
    // differences in case are ignored.
    const struct {
        const char* name;
        bool director;
    } kNames[] = {{"Director", true}, {"DIRECTOR", true},   {"director", true}, {"Director 11", false},
                  {"", false},        {"Directorr", false}, {"Dir", false},     {"Diréctor", false}};
    for (const auto& c : kNames) EXPECT_EQ(productIsDirector(c.name), c.director) << c.name;
}

}  // namespace
}  // namespace tarvex::testing
