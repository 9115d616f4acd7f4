#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <stdexcept>

namespace engine {

// How long a buffer is meant to live; every kind is a heap buffer here.
enum class Allocator { Temp, TempJob, Persistent };
enum class NativeArrayOptions { ClearMemory, UninitializedMemory };

// A fixed-size buffer that jobs and the main thread share. Copies are handles to the same
// memory (a scheduled job keeps its copy alive until it has finished); Dispose releases
// the buffer for every handle: afterwards IsCreated() is false and element access throws.
// Make persistent buffers when a component wakes and dispose of them when it is
// destroyed. The main thread must not write a buffer while a job that reads it runs.
template <class T>
class NativeArray {
public:
    NativeArray() = default;
    explicit NativeArray(int length, Allocator allocator = Allocator::Persistent,
                         NativeArrayOptions options = NativeArrayOptions::ClearMemory)
        : _block(std::make_shared<Block>()) {
        (void)allocator;
        if (length < 0) throw std::invalid_argument("NativeArray length must not be negative");
        _block->length = length;
        if (options == NativeArrayOptions::ClearMemory) {
            _block->data.reset(new T[static_cast<size_t>(length)]());
        } else {
            _block->data.reset(new T[static_cast<size_t>(length)]);
        }
    }

    bool IsCreated() const { return _block && !_block->disposed.load(std::memory_order_acquire); }
    int Length() const { return IsCreated() ? _block->length : 0; }

    T& operator[](int index) { return _block->data[Checked(index)]; }
    const T& operator[](int index) const { return _block->data[Checked(index)]; }

    T* data() { return IsCreated() ? _block->data.get() : nullptr; }
    const T* data() const { return IsCreated() ? _block->data.get() : nullptr; }
    std::span<T> AsSpan() { return std::span<T>(data(), static_cast<size_t>(Length())); }
    std::span<const T> AsSpan() const { return std::span<const T>(data(), static_cast<size_t>(Length())); }
    T* begin() { return data(); }
    T* end() { return data() + Length(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + Length(); }

    void Dispose() {
        if (!_block) return;
        _block->disposed.store(true, std::memory_order_release);
        _block.reset();
    }

private:
    struct Block {
        std::unique_ptr<T[]> data;
        int length = 0;
        std::atomic<bool> disposed{false};
    };

    size_t Checked(int index) const {
        if (!IsCreated()) throw std::logic_error("NativeArray used after Dispose or before it was made");
        if (index < 0 || index >= _block->length) throw std::out_of_range("NativeArray index out of range");
        return static_cast<size_t>(index);
    }

    std::shared_ptr<Block> _block;
};

} // namespace engine
