/*
 * Checks that the guards pass on the status of their body, turn missing pointers and exceptions
 * into RC_Failed, and still let a thread be cancelled.
 */
#include "api/guard.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <new>

namespace vexo::test {
namespace {

TEST(Guard, PassesOnTheStatusOfItsBody) {
    int object = RC_OverRange;
    int* slot = &object;
    EXPECT_EQ(WithHandle(&slot, {&object}, [](int& found) { return found; }), RC_OverRange);
    EXPECT_EQ(Guarded({}, [] {}), RC_Ok);
}

TEST(Guard, RefusesMissingPointersWithoutRunningItsBody) {
    int object = 0;
    int* slot = &object;
    int* empty = nullptr;
    const auto body = [](int&) { ADD_FAILURE(); };
    EXPECT_EQ(WithHandle(&slot, {&object, empty}, body), RC_Failed);
    EXPECT_EQ(WithHandle(&empty, {}, body), RC_Failed);
    EXPECT_EQ(WithHandle(static_cast<int**>(nullptr), {}, body), RC_Failed);
}

TEST(Guard, TurnsAnyExceptionIntoAFailure) {
    EXPECT_EQ(Guarded({}, [] { throw std::bad_alloc(); }), RC_Failed);
    EXPECT_EQ(Guarded({}, [] { throw 7; }), RC_Failed);
}

TEST(Guard, LetsTheHostCancelAThread) {
    const auto blocked = [](void*) -> void* {
        // Under glibc a cancel unwinds the stack like an exception that catch (...) sees too, and
        // the process aborts if a handler swallows it. A cancel sent before pause() is reached
        // stays pending until then.
        Guarded({}, [] { pause(); });
        return nullptr;
    };
    pthread_t thread{};
    ASSERT_EQ(pthread_create(&thread, nullptr, blocked, nullptr), 0);
    ASSERT_EQ(pthread_cancel(thread), 0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);
}

}  // namespace
}  // namespace vexo::test
