#include "world/building/BTS_MagnetsList.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "world/building/BTS_LocalMagnets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fmt/format.h>

using namespace engine;

namespace Korvane::Building {

namespace {

float Manhattan(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

} // namespace

void FindNearestPairJob::Execute() {
    const int count = std::min(magnetsCount, BTS_MagnetsList::kMaxMagnets);
    const int tempCount = tempMagnetsCount;
    const float* __restrict mx = mainMagnets.x();
    const float* __restrict my = mainMagnets.y();
    const float* __restrict mz = mainMagnets.z();
    const float* tx = tempMagnets.x();
    const float* ty = tempMagnets.y();
    const float* tz = tempMagnets.z();
    // Per registered magnet, its best distance and requester index so far (on the worker's
    // stack: a search allocates nothing).
    float best[BTS_MagnetsList::kMaxMagnets];
    int bestJ[BTS_MagnetsList::kMaxMagnets];
    for (int i = 0; i < count; ++i) {
        best[i] = FLT_MAX;
        bestJ[i] = 0;
    }
    // Requesters outside, registered magnets inside: each registered magnet keeps its own
    // best, element by element, so the inner loop runs over whole planes without a
    // reduction. Going through the requesters in order with a strict test keeps, per
    // registered magnet, the lowest requester index among equals.
    for (int j = 0; j < tempCount; ++j) {
        const float px = tx[j], py = ty[j], pz = tz[j];
        for (int i = 0; i < count; ++i) {
            const float d = std::fabs(mx[i] - px) + std::fabs(my[i] - py) + std::fabs(mz[i] - pz);
            // Both written every time, the index through a mask (all ones where closer):
            // the compiler keeps a select on an int as a branch, and then does not vectorise.
            const float kept = best[i];
            const int keptJ = bestJ[i];
            const int closer = -static_cast<int>(d < kept);
            best[i] = d < kept ? d : kept;
            bestJ[i] = (j & closer) | (keptJ & ~closer);
        }
    }
    float nearest = FLT_MAX;
    int registered = 0, requester = 0;
    for (int i = 0; i < count; ++i) {
        if (best[i] < nearest) {
            nearest = best[i];
            registered = i;
            requester = bestJ[i];
        }
    }
    nearestPair[0] = registered;
    nearestPair[1] = requester;
    // The largest float times 1000 overflows to infinity, which saturates to the no-pair value.
    nearestPair[2] = TruncToInt(static_cast<double>(nearest * 1000.0f));
}

void BTS_MagnetsList::AddMagnetsS(const std::vector<Ref<BTS_LocalMagnet>>& magnets) {
    if (BTS_MagnetsList* registry = Instance()) registry->AddMagnets(magnets).Forget(registry);
}

Task<MagnetPair> BTS_MagnetsList::GetNearestMagnetS(std::span<const Vector3> requester) {
    BTS_MagnetsList* registry = Instance();
    if (!registry) co_return MagnetPair{};
    co_return co_await registry->GetNearestMagnet(requester);
}

void BTS_MagnetsList::Awake() {
    instance = Ref<BTS_MagnetsList>(this);
    MagnetsPositions = MagnetPlanes(kMaxMagnets);
    TempMagnetsPositions = MagnetPlanes(kMaxTempMagnets);
    _nearestPair = NativeArray<int>(3);
    _cachedNearestPair = NoPair();
}

void BTS_MagnetsList::OnEnable() {
    instance = Ref<BTS_MagnetsList>(this);
    _onDestroyMagnets = BTS_LocalMagnets::OnDestroyMagnets->Add(
        this, [this](const std::vector<const Transform*>& magnets) { RemoveMagnets(magnets); });
}

void BTS_MagnetsList::OnDisable() {
    BTS_LocalMagnets::OnDestroyMagnets->Remove(_onDestroyMagnets);
    _onDestroyMagnets = Connection{};
    if (Instance() == this) instance = Ref<BTS_MagnetsList>();
}

void BTS_MagnetsList::Update() {
    // A requester that went away while its search ran leaves it to be collected here.
    Collect();
}

void BTS_MagnetsList::OnDestroy() {
    findNearestPairJobHandle.Complete();
    MagnetsPositions.Dispose();
    TempMagnetsPositions.Dispose();
    _nearestPair.Dispose();
}

MagnetPair BTS_MagnetsList::NoPair() const {
    MagnetPair none;
    if (MagnetsPositions.IsCreated()) none.position = MagnetsPositions.Get(0);
    return none;
}

bool BTS_MagnetsList::Collect() {
    if (_isJobCompleted) return true;
    if (!findNearestPairJobHandle.IsCompleted()) return false;
    findNearestPairJobHandle.Complete();
    _isJobCompleted = true;
    MagnetPair result;
    result.position = MagnetsPositions.Get(_nearestPair[0]);
    result.index = _nearestPair[1];
    result.distance = _nearestPair[2];
    _cachedNearestPair = result;
    return true;
}

Task<> BTS_MagnetsList::WaitForNoJob() {
    if (Collect()) co_return;
    co_await Until([this] { return Collect(); });
}

bool BTS_MagnetsList::NearActive(const Vector3& position) const {
    for (const Entry& entry : _activeMagnets)
        if (Transform* t = entry.ref.get(); t && Manhattan(t->position(), position) <= kMergeDistance)
            return true;
    return false;
}

Task<> BTS_MagnetsList::AddMagnets(std::vector<Ref<BTS_LocalMagnet>> magnets) {
    for (const Ref<BTS_LocalMagnet>& magnet : magnets) {
        Transform* t = magnet ? &magnet->transform() : nullptr;
        if (!t) continue;
        if (NearActive(t->position())) {
            t->gameObject().SetActive(false);
            _disabledMagnets.push_back({Ref<Transform>(t), t});
        } else {
            _activeMagnets.push_back({Ref<Transform>(t), t});
        }
    }
    co_await WaitForNoJob();
    RewritePositions();
}

void BTS_MagnetsList::RewritePositions() {
    std::erase_if(_activeMagnets, [](const Entry& entry) { return !entry.ref; });
    const int active = static_cast<int>(_activeMagnets.size());
    if (active > kMaxMagnets && !_warnedMagnets) {
        _warnedMagnets = true;
        Log::Warning(fmt::format("Magnet registry: {} active magnets, the search holds {}; the rest are not "
                                 "searched",
                                 active, kMaxMagnets));
    }
    _lastMagnet = std::min(active, kMaxMagnets);
    for (int i = 0; i < _lastMagnet; ++i)
        MagnetsPositions.Set(i, _activeMagnets[static_cast<size_t>(i)].ref->position());
}

void BTS_MagnetsList::RemoveMagnets(const std::vector<const Transform*>& magnets) {
    auto destroyed = [&magnets](const Entry& entry) {
        return std::find(magnets.begin(), magnets.end(), entry.id) != magnets.end();
    };
    for (auto* list : {&_activeMagnets, &_disabledMagnets})
        for (size_t i = list->size(); i-- > 0;)
            if (destroyed((*list)[i])) list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
    if (!_isWaitingForCheck) CheckActiveMagnets().Forget(this);
}

Task<> BTS_MagnetsList::CheckActiveMagnets() {
    _isWaitingForCheck = true;
    co_await NextFrame{};
    for (size_t i = _disabledMagnets.size(); i-- > 0;) {
        Transform* t = _disabledMagnets[i].ref.get();
        if (!t) {
            _disabledMagnets.erase(_disabledMagnets.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (NearActive(t->position())) {
            t->gameObject().SetActive(false);
            continue;
        }
        // It takes part in the search again; only its position is read, so its object stays off.
        _activeMagnets.push_back(_disabledMagnets[i]);
        _disabledMagnets.erase(_disabledMagnets.begin() + static_cast<std::ptrdiff_t>(i));
    }
    co_await WaitForNoJob();
    RewritePositions();
    _isWaitingForCheck = false;
}

Task<MagnetPair> BTS_MagnetsList::GetNearestMagnet(std::span<const Vector3> requester) {
    // A search is running until its result is collected, here or by the registry's frame.
    if (!_isJobCompleted) co_return _cachedNearestPair;
    const int count = static_cast<int>(requester.size());
    if (count > kMaxTempMagnets && !_warnedTempMagnets) {
        _warnedTempMagnets = true;
        Log::Warning(fmt::format("Magnet registry: a preview has {} magnets, the search holds {}; the rest "
                                 "are not searched",
                                 count, kMaxTempMagnets));
    }
    _lastTempMagnet = std::min(count, kMaxTempMagnets);
    for (int j = 0; j < _lastTempMagnet; ++j)
        TempMagnetsPositions.Set(j, requester[static_cast<size_t>(j)]);
    _isJobCompleted = false;
    FindNearestPairJob job{MagnetsPositions, _lastMagnet, TempMagnetsPositions, _lastTempMagnet,
                           _nearestPair};
    findNearestPairJobHandle = JobSystem::ScheduleJob(std::move(job));
    // The registry may go while the search runs: then there is nothing to snap to.
    // A named wait, not a temporary: this compiler can destroy a temporary of a co_await
    // expression twice when the suspended chain is cancelled, and this one holds a handle.
    // The answer is read on a later frame, also when the worker is quicker than this call.
    Ref<BTS_MagnetsList> self(this);
    co_await NextFrame{};
    Until collected([self] { return !self || self->Collect(); });
    co_await collected;
    if (!self) co_return MagnetPair{};
    co_return _cachedNearestPair;
}

Transform* BTS_MagnetsList::GetNearestMagnet(const Vector3& point) const {
    Transform* nearest = nullptr;
    float best = FLT_MAX;
    for (const Entry& entry : _activeMagnets) {
        Transform* t = entry.ref.get();
        if (!t) continue;
        const float d = Manhattan(t->position(), point);
        if (d < best) {
            best = d;
            nearest = t;
        }
    }
    return nearest;
}

} // namespace Korvane::Building
