/*
 * Parks suspended coroutines in queues, resumes them at set points of the frame and decides when a
 * chain's frames are destroyed. A wait counts its root in with Enqueue and stores the handle; a
 * frame hook later passes the entry to ResumeQueued and then to Dequeue, in that order, since
 * Dequeue may free the root. Hooks that walk a whole list swap it out first, because resumed code
 * can add waits to it. Delayed calls take their own path: they hold an owner instead of a root and
 * run after the update's waits.
 */
#include "engine/async/Scheduler.h"

#include "engine/core/GameCode.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <fmt/format.h>

namespace engine {
namespace detail {

namespace {
// The caller keeps the root alive (a shared reference, or a queue entry).
void DestroyChain(CoroutineRoot& root) {
    if (root.destroyed) return;
    // Set before the frames go: a destructor in them may cancel this same chain, and that call
    // must return at once.
    root.destroyed = true;
    // The error slot lies inside the top frame, so the pointer would dangle after the destroy
    // below.
    root.error = nullptr;
    if (root.top) root.top.destroy();
    root.top = {};
    // While an entry still points here the root must outlive its frames; the last Dequeue then
    // drops the self reference.
    if (root.queued == 0) root.self.reset();
}

// Runs after the outermost resume of a chain. An error of an awaited child is rethrown in its
// parent, so only one that left the top frame is logged here. A chain that is neither done nor
// stopped is waiting somewhere and is left as it is.
void Finish(CoroutineRoot& root) {
    if (root.top && root.top.done()) {
        if (root.error && *root.error) {
            try {
                std::rethrow_exception(*root.error);
            } catch (const std::exception& e) {
                Log::Error(fmt::format("Unhandled exception in a routine or task: {}", e.what()));
            } catch (...) {
                Log::Error("Unhandled exception in a routine or task");
            }
        }
        DestroyChain(root);
    } else if (root.cancelled || (root.owner && !root.owner->object)) {
        DestroyChain(root);
    }
}
} // namespace

void Resume(const RootPtr& root, std::coroutine_handle<> handle) {
    if (!root || root->destroyed) return;
    if (root->Dead()) {
        // A running chain has frames on the call stack, so destroying them is left to the Finish
        // of the outermost resume.
        if (!root->running) DestroyChain(*root);
        return;
    }
    // The caller's entry keeps the root alive for the length of the resume.
    CoroutineRoot& chain = *root;
    bool nested = chain.running;
    chain.running = true;
    handle.resume();
    chain.running = nested;
    if (!nested) Finish(chain);
}

void ResumeQueued(CoroutineRoot& chain, std::coroutine_handle<> handle) {
    if (chain.destroyed) return;
    if (chain.Dead()) {
        if (!chain.running) DestroyChain(chain);
        return;
    }
    bool nested = chain.running;
    chain.running = true;
    handle.resume();
    chain.running = nested;
    if (!nested) Finish(chain);
}

CoroutineRoot* Enqueue(const RootPtr& root) {
    // The root owns itself from its first entry on, because the queues hold plain pointers. Each
    // Enqueue needs exactly one Dequeue, or the root is freed too early or not at all.
    if (!root->self) root->self = root;
    ++root->queued;
    return root.get();
}

void Dequeue(CoroutineRoot* root) {
    // A coroutine that waits again while being resumed takes the count from 1 to 2, and this
    // brings it back to 1. A count of 0 alone doesn't free the root, as the chain may be waiting
    // on a signal.
    if (--root->queued == 0 && root->destroyed) root->self.reset();
}

void Launch(const RootPtr& root) {
    if (World::HasCurrent()) Scheduler::Current().Track(root);
    Resume(root, root->top);
}

void Cancel(const RootPtr& root) {
    if (!root || root->destroyed) return;
    root->cancelled = true;
    // A routine that stops itself is only marked here and runs on to its next suspension, where
    // Finish destroys it.
    if (!root->running) DestroyChain(*root);
}

} // namespace detail

Scheduler::~Scheduler() {
    DrainAll();
    // Current() compares through this pointer, so it must not outlive the scheduler.
    if (_latest == this) _latest = nullptr;
}

void Scheduler::OnShutdown() {
    DrainAll();
}

void Scheduler::DrainAll() {
    // Drop every suspended chain: its frames are destroyed, nothing resumes.
    auto drop = [](CoroutineRoot* root) {
        if (!root->destroyed) {
            root->cancelled = true;
            if (!root->running) {
                // This reference keeps the root valid through the cancel; the entry's own count is
                // given back afterwards, also for a chain that was destroyed earlier.
                RootPtr keep = root->self;
                detail::Cancel(keep);
            }
        }
        detail::Dequeue(root);
    };
    for (auto& w : _frames)
        drop(w.root);
    for (auto& w : _fixed)
        drop(w.root);
    for (auto& w : _endOfFrame)
        drop(w.root);
    for (auto& c : _conditions)
        drop(c.waiter.root);
    while (!_scaled.empty()) {
        drop(_scaled.top().waiter.root);
        _scaled.pop();
    }
    while (!_realtime.empty()) {
        drop(_realtime.top().waiter.root);
        _realtime.pop();
    }
    auto started = std::move(_started);
    _started.clear();
    for (auto& weak : started) {
        if (auto root = weak.lock()) detail::Cancel(root);
    }
    _frames.clear();
    _fixed.clear();
    _endOfFrame.clear();
    _conditions.clear();
    _invokes.clear();
}

void Scheduler::Track(const RootPtr& root) {
    // Forget the finished ones now and then, so the list stays as long as what runs.
    if (_started.size() >= 64 && _started.size() % 64 == 0) {
        std::erase_if(_started, [](auto& weak) {
            auto root = weak.lock();
            return !root || root->destroyed;
        });
    }
    _started.push_back(root);
}

void Scheduler::WaitNextFrame(const RootPtr& root, std::coroutine_handle<> handle, int frames) {
    // In frame 10 a count of 1, 0 or less stores frame 11, so a live chain goes on in the next
    // frame at the earliest.
    _frames.push_back({detail::Enqueue(root), handle, Time::frameCount() + std::max(frames, 1)});
}

void Scheduler::WaitScaled(const RootPtr& root, std::coroutine_handle<> handle, double seconds) {
    // The running order number breaks ties, so waits with equal deadlines resume in the order they
    // were made.
    _scaled.push(
        {Time::timeAsDouble() + seconds, _order++, {detail::Enqueue(root), handle, Time::frameCount()}});
}

void Scheduler::WaitRealtime(const RootPtr& root, std::coroutine_handle<> handle, double seconds) {
    _realtime.push(
        {Time::realtimeAsDouble() + seconds, _order++, {detail::Enqueue(root), handle, Time::frameCount()}});
}

void Scheduler::WaitFixedStep(const RootPtr& root, std::coroutine_handle<> handle) {
    _fixed.push_back({detail::Enqueue(root), handle, Time::frameCount()});
}

void Scheduler::WaitEndOfFrame(const RootPtr& root, std::coroutine_handle<> handle) {
    _endOfFrame.push_back({detail::Enqueue(root), handle, Time::frameCount()});
}

void Scheduler::WaitUntil(const RootPtr& root, std::coroutine_handle<> handle,
                          std::function<bool()> condition) {
    _conditions.push_back({{detail::Enqueue(root), handle, Time::frameCount()}, std::move(condition)});
}

uint64_t Scheduler::Invoke(const Object& owner, std::string name, double seconds,
                           std::function<void()> call) {
    uint64_t id = _nextInvoke++;
    _invokes.push_back({id, owner.handle(), std::move(name), Time::timeAsDouble() + seconds,
                        Time::frameCount(), std::move(call)});
    return id;
}

void Scheduler::CancelInvoke(const Object& owner, std::string_view name) {
    // Owners are compared by their handle, and the stored handle also tells later whether the
    // object still exists.
    auto* target = owner.handle().get();
    std::erase_if(_invokes, [&](const Invocation& i) { return i.owner.get() == target && i.name == name; });
}

void Scheduler::CancelInvokes(const Object& owner) {
    auto* target = owner.handle().get();
    std::erase_if(_invokes, [&](const Invocation& i) { return i.owner.get() == target; });
}

bool Scheduler::IsInvoking(const Object& owner, std::string_view name) const {
    auto* target = owner.handle().get();
    return std::any_of(_invokes.begin(), _invokes.end(),
                       [&](const Invocation& i) { return i.owner.get() == target && i.name == name; });
}

size_t Scheduler::waitingCount() const {
    return _frames.size() + _scaled.size() + _realtime.size() + _fixed.size() + _endOfFrame.size() +
           _conditions.size();
}

void Scheduler::OnAfterPhysicsStep() {
    if (_fixed.empty()) return;
    std::vector<Waiter> ready;
    ready.swap(_fixed);
    // The stored frame isn't checked here, so a coroutine that waits again can go on at a second
    // physics step of the same frame.
    for (auto& w : ready) {
        detail::ResumeQueued(*w.root, w.handle);
        detail::Dequeue(w.root);
    }
}

void Scheduler::RunTimed(TimedQueue& queue, double now) {
    const int frame = Time::frameCount();
    // Entries added while this runs are for later frames; stop at the first one.
    std::vector<Timed> later;
    while (!queue.empty()) {
        const Timed& next = queue.top();
        if (next.deadline > now) break;
        // Copied and popped before the resume, which may push into this queue and move its
        // entries.
        Timed entry = next;
        queue.pop();
        // A wait of 0 seconds made in this frame is already due. Without setting it aside, a
        // coroutine looping on such waits would keep this loop running forever.
        if (entry.waiter.frame >= frame) {
            later.push_back(std::move(entry));
            continue;
        }
        detail::ResumeQueued(*entry.waiter.root, entry.waiter.handle);
        detail::Dequeue(entry.waiter.root);
    }
    // Put back only after the loop, which would otherwise meet the same entries again.
    for (auto& entry : later)
        queue.push(std::move(entry));
}

void Scheduler::OnAfterUpdate() {
    const int frame = Time::frameCount();
    if (!_frames.empty()) {
        // Waits added while resuming go into the emptied _frames; the due ones leave.
        std::vector<Waiter>& waiting = _framesSwap;
        waiting.swap(_frames);
        for (Waiter& w : waiting) {
            // A dead chain leaves at once, even if its frame is far off; in the timed queues it
            // stays until its deadline.
            if (w.frame <= frame || w.root->Dead()) {
                detail::ResumeQueued(*w.root, w.handle); // a dead chain is destroyed instead
                detail::Dequeue(w.root);
            } else {
                _frames.push_back(std::move(w));
            }
        }
        waiting.clear();
    }
    RunTimed(_scaled, Time::timeAsDouble());
    RunTimed(_realtime, Time::realtimeAsDouble());

    if (!_conditions.empty()) {
        std::vector<Conditional> waiting;
        waiting.swap(_conditions);
        std::vector<Conditional> keep;
        for (auto& c : waiting) {
            // Dead is tested first, so the condition of a stopped chain, which may use things that
            // are gone, isn't called. A new condition is first tested in a later frame than the
            // one it was added in.
            if (c.waiter.root->Dead() || (c.waiter.frame < frame && c.condition())) {
                detail::ResumeQueued(*c.waiter.root, c.waiter.handle);
                detail::Dequeue(c.waiter.root);
            } else {
                keep.push_back(std::move(c));
            }
        }
        // Conditions added during the loop go behind the kept ones, which preserves the order of
        // waiting.
        keep.insert(keep.end(), std::make_move_iterator(_conditions.begin()),
                    std::make_move_iterator(_conditions.end()));
        _conditions.swap(keep);
    }

    if (!_invokes.empty()) {
        const double now = Time::timeAsDouble();
        std::vector<Invocation> due;
        for (auto it = _invokes.begin(); it != _invokes.end();) {
            if (!it->owner->object) {
                it = _invokes.erase(it);
            } else if (it->deadline <= now && it->frame < frame) {
                // Due calls are moved out before any of them runs, because a call may add or
                // cancel entries and so invalidate the iterator.
                due.push_back(std::move(*it));
                it = _invokes.erase(it);
            } else {
                ++it;
            }
        }
        // Deadlines 2.0, 1.5, 2.0 run as 1.5 and then both 2.0 in the order they were requested.
        std::stable_sort(due.begin(), due.end(),
                         [](const Invocation& a, const Invocation& b) { return a.deadline < b.deadline; });
        for (auto& call : due) {
            // Tested again because an earlier call in this loop may have destroyed the owner.
            if (call.owner->object)
                GameCode::Call(call.owner->object, fmt::format("Invoke '{}'", call.name), [&call] { call.call(); });
        }
    }
}

void Scheduler::OnEndOfFrame() {
    if (_endOfFrame.empty()) return;
    std::vector<Waiter> ready;
    // A coroutine that waits for the end of the frame again lands in the emptied list and goes on
    // at the next call.
    ready.swap(_endOfFrame);
    for (auto& w : ready) {
        detail::ResumeQueued(*w.root, w.handle);
        detail::Dequeue(w.root);
    }
}

} // namespace engine
