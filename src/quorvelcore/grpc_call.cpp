#include "quorvelcore/grpc_call.h"

#include <QThreadPool>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zelno {

GrpcError grpcErrorOf(const grpc::Status& status) {
    const auto& message = status.error_message();
    return GrpcError(static_cast<int>(status.error_code()),
                     message.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(message)));
}

grpc::CompletionQueue* callQueue() {
    // Never shut down: a call may complete until the very end, and the process leaves without destroying statics.
    static grpc::CompletionQueue* const queue = [] {
        auto* created = new grpc::CompletionQueue();
        std::thread([created] {
#ifdef __linux__
            pthread_setname_np(pthread_self(), "core-calls");
#endif
            void* tag = nullptr;
            bool ok = false;
            while (created->Next(&tag, &ok))
                static_cast<detail::PendingOperation*>(tag)->completed(ok);
        }).detach();
        return created;
    }();
    return queue;
}

namespace detail {

namespace {

#ifdef __linux__
// Each block a mapping of its own, so it goes back to the system when freed, whatever malloc's thresholds are by now.
void* mapBlock(std::size_t size) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker does not look into mappings by itself, and the answer's strings are reached only from here.
    __lsan_register_root_region(block, size);
#endif
    return block;
}

void unmapBlock(void* block, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_unregister_root_region(block, size);
#endif
    munmap(block, size);
}
#endif

} // namespace

void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

std::shared_ptr<google::protobuf::Arena> makeAnswerArena() {
    google::protobuf::ArenaOptions options;
    options.start_block_size = 256 * 1024;
    options.max_block_size = 4 * 1024 * 1024;
#ifdef __linux__
    options.block_alloc = mapBlock;
    options.block_dealloc = unmapBlock;
#endif
    return std::shared_ptr<google::protobuf::Arena>(new google::protobuf::Arena(options),
                                                    [](google::protobuf::Arena* arena) {
                                                        QThreadPool::globalInstance()->start([arena] {
                                                            delete arena;
                                                            releaseFreedMemory();
                                                        });
                                                    });
}

} // namespace detail

} // namespace zelno
