/*
 * Turns the static physics calls into work on the current world's PhysicsScene, and keeps the
 * global physics settings. Ray, sweep and overlap queries share one path: reject bad input, get
 * the scene ready, resolve the trigger setting to a bool, and let the scene report colliders to a
 * sink or callback that decides what to keep and whether to go on. Ray and sweep hits are
 * converted to RaycastHit only after the scene has finished. Settings can be changed with no world
 * present, while a query without one finds nothing.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Static.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// One settings object serves all worlds and needs none to exist. A scene built later reads its
// gravity from here, so values set beforehand are not lost.
Static<PhysicsSettings> settings;

// Null means there is no current world or the scene refused the query in BeginQuery; callers
// answer both as a miss. With autoSyncTransforms set, this call also asks the scene to pick up
// moved transforms, so it has to come before the query itself.
PhysicsScene* QueryScene() {
    if (!World::HasCurrent()) return nullptr;
    PhysicsScene& scene = World::Current().System<PhysicsWorld>().scene();
    return scene.BeginQuery(settings->autoSyncTransforms) ? &scene : nullptr;
}

// The query's own choice comes first: Collide gives true whatever the global setting is, and
// Ignore matches neither test and gives false. Only UseGlobal reads the setting.
bool HitsTriggers(QueryTriggerInteraction triggers) {
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && settings->queriesHitTriggers);
}

// Scales the direction to unit length, so its size never changes the reach of a query: (0, 0, 10)
// with a maxDistance of 5 searches 5 units along z. On false, out holds an unusable vector and the
// caller has to give up.
bool Direction(const Vector3& direction, btVector3& out) {
    out = ToBt(direction);
    float length = out.length();
    // The negated comparison also catches a NaN length, which a plain length <= 1e-6f would let
    // through. An infinite length needs the second test.
    if (!(length > 1e-6f) || !std::isfinite(length)) return false;
    out /= length;
    return true;
}

// Also used for the half extents of boxes, so it tests only that the numbers are finite, not their
// sign or size.
bool ValidOrigin(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A hit as the scene reports it, in Bullet's types. Finding the body and transform is left to
// Fill, so hits that are replaced or cut off never pay for it.
struct FoundHit {
    Collider* collider;
    float distance;
    btVector3 point;
    btVector3 normal;
    int triangle;
};

// Needs a found hit with a collider, since it dereferences the pointer; single-hit callers test
// for null first. It writes every field of the hit.
void Fill(RaycastHit& hit, const FoundHit& found) {
    Rigidbody* body = PhysicsScene::AttachedBody(*found.collider);
    hit.collider = found.collider;
    hit.rigidbody = body;
    hit.transform = body ? &body->transform() : &found.collider->transform();
    hit.point = FromBt(found.point);
    hit.normal = FromBt(found.normal);
    hit.distance = found.distance;
    hit.triangleIndex = found.triangle;
}

// Keeps one hit and narrows the search as it goes. With a maxDistance of 100, a hit at 12 lowers
// best to 12, and a later one at 30 is then dropped.
struct ClosestSink : PhysicsScene::HitSink {
    float best;
    // The null collider is the sign that nothing was found; callers test it instead of a separate
    // flag.
    FoundHit found{nullptr, 0, {}, {}, -1};
    explicit ClosestSink(float maxDistance) : best(maxDistance) {}
    bool Add(Collider& collider, float distance, const btVector3& point, const btVector3& normal,
             int triangle) override {
        // Equality counts, so a hit exactly at maxDistance is accepted. Of two hits at the same
        // distance, the one reported later wins.
        if (distance <= best) {
            best = distance;
            found = FoundHit{&collider, distance, point, normal, triangle};
        }
        return true;
    }
    // Shrinks with each nearer hit, telling the scene that anything beyond it no longer matters.
    float limit() const override { return best; }
};

// For yes-or-no rays: the first reported hit settles the answer, so Add returns false to end the
// search. It doesn't look at the distance, and leaves the range to the query.
struct AnySink : PhysicsScene::HitSink {
    float maxDistance;
    bool found = false;
    explicit AnySink(float maxDistance) : maxDistance(maxDistance) {}
    bool Add(Collider&, float, const btVector3&, const btVector3&, int) override {
        found = true;
        return false;
    }
    float limit() const override { return maxDistance; }
};

// Every collider's nearest hit.
struct AllSink : PhysicsScene::HitSink {
    float maxDistance;
    std::vector<FoundHit> hits;
    explicit AllSink(float maxDistance) : maxDistance(maxDistance) {}
    bool Add(Collider& collider, float distance, const btVector3& point, const btVector3& normal,
             int triangle) override {
        // A collider may be reported more than once, for instance at 8 and then at 5; its entry is
        // updated to 5 instead of a second one being added. The scan is linear, so the cost grows
        // with the square of the number of colliders hit.
        for (FoundHit& hit : hits) {
            if (hit.collider != &collider) continue;
            // At equal distances the first report stays, unlike in ClosestSink.
            if (distance < hit.distance) hit = FoundHit{&collider, distance, point, normal, triangle};
            return true;
        }
        hits.push_back(FoundHit{&collider, distance, point, normal, triangle});
        return true;
    }
    // Stays at the full range, because a near hit doesn't make farther colliders unwanted.
    float limit() const override { return maxDistance; }
    // Hits are stored in the order the scene found them, so this must run before they are copied
    // out or cut to a span. The stable sort keeps that order among equal distances.
    void Sort() {
        std::stable_sort(hits.begin(), hits.end(),
                         [](const FoundHit& a, const FoundHit& b) { return a.distance < b.distance; });
    }
};

// A NaN limit would make every distance comparison false, so it becomes a range of zero. Infinity,
// the default range, passes through unchanged.
float MaxDistance(float maxDistance) {
    return std::isnan(maxDistance) ? 0.0f : maxDistance;
}

// The scene copies this counter when it is built, so a difference between the two tells that the
// matrix has changed since.
void NotifyMatrixChanged() {
    ++settings->matrixRevision;
}

} // namespace

// The reference is writable. Code that edits collisionMask through it bypasses both the mirrored
// write and the revision count of IgnoreLayerCollision.
PhysicsSettings& GetPhysicsSettings() {
    return settings.get();
}

Vector3 Physics::gravity() {
    return settings->gravity;
}

// The value is stored before the world is looked for, so it holds even when there is no scene to
// tell yet.
void Physics::SetGravity(const Vector3& value) {
    settings->gravity = value;
    if (!World::HasCurrent()) return;
    if (auto* world = World::Current().FindSystem<PhysicsWorld>()) world->scene().GravityChanged();
}

bool Physics::queriesHitTriggers() {
    return settings->queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool value) {
    settings->queriesHitTriggers = value;
}
bool Physics::queriesHitBackfaces() {
    return settings->queriesHitBackfaces;
}
void Physics::SetQueriesHitBackfaces(bool value) {
    settings->queriesHitBackfaces = value;
}
bool Physics::autoSyncTransforms() {
    return settings->autoSyncTransforms;
}
void Physics::SetAutoSyncTransforms(bool value) {
    settings->autoSyncTransforms = value;
}

// Passes true whatever autoSyncTransforms says. The result is ignored because no query follows.
void Physics::SyncTransforms() {
    if (!World::HasCurrent()) return;
    PhysicsScene& scene = World::Current().System<PhysicsWorld>().scene();
    scene.BeginQuery(true);
}

// Keeps the matrix symmetric: ignoring layers 3 and 8 clears bit 8 in row 3 and bit 3 in row 8.
// Two colliders touch only if each accepts the other's layer, so allowing a pair needs both bits,
// and the getters can read a single row. A layer outside 0..31 changes nothing.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return;
    uint32_t* mask = settings->collisionMask;
    const uint32_t before1 = mask[layer1], before2 = mask[layer2];
    if (ignore) {
        mask[layer1] &= ~(1u << layer2);
        mask[layer2] &= ~(1u << layer1);
    } else {
        mask[layer1] |= 1u << layer2;
        mask[layer2] |= 1u << layer1;
    }
    // Content sets its layers up again each time it builds a new instance (a bot for the
    // pool, mid-game): a matrix that stays as it was must not refresh and wake the world.
    if (mask[layer1] != before1 || mask[layer2] != before2) NotifyMatrixChanged();
}

// Reads only layer1's row, relying on the symmetry above. A layer out of range reads as not
// ignored.
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return (settings->collisionMask[layer1] & (1u << layer2)) == 0;
}

// A row with all 32 bits set comes back as -1, the same value as AllLayers. An invalid layer gives
// 0.
int Physics::GetLayerCollisionMask(int layer) {
    if (layer < 0 || layer > 31) return 0;
    return static_cast<int>(settings->collisionMask[layer]);
}

// Goes pair by pair so that the other layers' rows follow. For layer 2, a mask of 5 (bits 0 and 2)
// lets it collide with layers 0 and 2 and ignores the other 30 pairs. Pairs that already match
// don't raise the revision.
void Physics::SetLayerCollisionMask(int layer, int mask) {
    if (layer < 0 || layer > 31) return;
    for (int other = 0; other < 32; ++other)
        IgnoreLayerCollision(layer, other, (static_cast<uint32_t>(mask) & (1u << other)) == 0);
}

// Answers only whether something is hit, so it can stop at the first hit found, which need not be
// the nearest. Input is tested before QueryScene, so a bad call doesn't trigger a transform sync.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    btVector3 d;
    if (!ValidOrigin(origin) || !Direction(direction, d)) return false;
    PhysicsScene* scene = QueryScene();
    if (!scene) return false;
    AnySink sink(MaxDistance(maxDistance));
    scene->RayQuery(ToBt(origin), d, MaxDistance(maxDistance), static_cast<uint32_t>(layerMask),
                    HitsTriggers(triggers), settings->queriesHitBackfaces, sink);
    return sink.found;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    // Cleared before any early return, so a failed call never leaves an older hit in the caller's
    // variable.
    hit = RaycastHit{};
    btVector3 d;
    if (!ValidOrigin(origin) || !Direction(direction, d)) return false;
    PhysicsScene* scene = QueryScene();
    if (!scene) return false;
    ClosestSink sink(MaxDistance(maxDistance));
    scene->RayQuery(ToBt(origin), d, MaxDistance(maxDistance), static_cast<uint32_t>(layerMask),
                    HitsTriggers(triggers), settings->queriesHitBackfaces, sink);
    if (!sink.found.collider) return false;
    Fill(hit, sink.found);
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> result;
    btVector3 d;
    if (!ValidOrigin(origin) || !Direction(direction, d)) return result;
    PhysicsScene* scene = QueryScene();
    if (!scene) return result;
    AllSink sink(MaxDistance(maxDistance));
    scene->RayQuery(ToBt(origin), d, MaxDistance(maxDistance), static_cast<uint32_t>(layerMask),
                    HitsTriggers(triggers), settings->queriesHitBackfaces, sink);
    // Sorted before the copy, since the result takes over the sink's order.
    sink.Sort();
    result.resize(sink.hits.size());
    for (size_t i = 0; i < sink.hits.size(); ++i)
        Fill(result[i], sink.hits[i]);
    return result;
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return RaycastSorted(origin, direction, results, maxDistance, layerMask, triggers,
                         settings->queriesHitBackfaces);
}

// Fills the span from the front and returns the count; slots past it keep their old contents.
int Physics::RaycastSorted(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                           bool hitBackfaces) {
    btVector3 d;
    if (results.empty() || !ValidOrigin(origin) || !Direction(direction, d)) return 0;
    PhysicsScene* scene = QueryScene();
    if (!scene) return 0;
    // With one slot only the nearest hit matters, so ClosestSink does the job without a list and
    // with a shrinking range.
    if (results.size() == 1) {
        ClosestSink sink(MaxDistance(maxDistance));
        scene->RayQuery(ToBt(origin), d, MaxDistance(maxDistance), static_cast<uint32_t>(layerMask),
                        HitsTriggers(triggers), hitBackfaces, sink);
        if (!sink.found.collider) return 0;
        results[0] = RaycastHit{};
        Fill(results[0], sink.found);
        return 1;
    }
    AllSink sink(MaxDistance(maxDistance));
    scene->RayQuery(ToBt(origin), d, MaxDistance(maxDistance), static_cast<uint32_t>(layerMask),
                    HitsTriggers(triggers), hitBackfaces, sink);
    sink.Sort();
    // All hits have to be gathered before cutting, as they don't arrive by distance. Hits at 9, 4
    // and 6 with two slots give 4 and 6.
    size_t count = std::min(results.size(), sink.hits.size());
    for (size_t i = 0; i < count; ++i) {
        results[i] = RaycastHit{};
        Fill(results[i], sink.hits[i]);
    }
    return static_cast<int>(count);
}

// Raycast scales the direction itself, so the segment's length has to go in as the maximum
// distance. When start equals end the direction is zero and the answer is false.
bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask,
                       QueryTriggerInteraction triggers) {
    return Raycast(start, end - start, Vector3::Distance(start, end), layerMask, triggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction triggers) {
    return Raycast(start, end - start, hit, Vector3::Distance(start, end), layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    hit = RaycastHit{};
    btVector3 d;
    // The radius test is negated to refuse NaN along with negative values; a radius of zero is
    // accepted.
    if (!ValidOrigin(origin) || !Direction(direction, d) || !(radius >= 0.0f)) return false;
    PhysicsScene* scene = QueryScene();
    if (!scene) return false;
    ClosestSink sink(MaxDistance(maxDistance));
    scene->SphereSweepQuery(ToBt(origin), radius, d, MaxDistance(maxDistance),
                            static_cast<uint32_t>(layerMask), HitsTriggers(triggers), sink);
    if (!sink.found.collider) return false;
    Fill(hit, sink.found);
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask,
                                               QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> result;
    btVector3 d;
    if (!ValidOrigin(origin) || !Direction(direction, d) || !(radius >= 0.0f)) return result;
    PhysicsScene* scene = QueryScene();
    if (!scene) return result;
    AllSink sink(MaxDistance(maxDistance));
    scene->SphereSweepQuery(ToBt(origin), radius, d, MaxDistance(maxDistance),
                            static_cast<uint32_t>(layerMask), HitsTriggers(triggers), sink);
    sink.Sort();
    result.resize(sink.hits.size());
    for (size_t i = 0; i < sink.hits.size(); ++i)
        Fill(result[i], sink.hits[i]);
    return result;
}

// Unlike RaycastSorted, it uses the collecting sink for every span size, even a single slot.
int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                std::span<RaycastHit> results, float maxDistance, int layerMask,
                                QueryTriggerInteraction triggers) {
    btVector3 d;
    if (results.empty() || !ValidOrigin(origin) || !Direction(direction, d) || !(radius >= 0.0f)) return 0;
    PhysicsScene* scene = QueryScene();
    if (!scene) return 0;
    AllSink sink(MaxDistance(maxDistance));
    scene->SphereSweepQuery(ToBt(origin), radius, d, MaxDistance(maxDistance),
                            static_cast<uint32_t>(layerMask), HitsTriggers(triggers), sink);
    sink.Sort();
    size_t count = std::min(results.size(), sink.hits.size());
    for (size_t i = 0; i < count; ++i) {
        results[i] = RaycastHit{};
        Fill(results[i], sink.hits[i]);
    }
    return static_cast<int>(count);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> result;
    if (!ValidOrigin(position) || !(radius >= 0.0f)) return result;
    PhysicsScene* scene = QueryScene();
    if (!scene) return result;
    scene->OverlapSphereQuery(ToBt(position), radius, static_cast<uint32_t>(layerMask),
                              HitsTriggers(triggers), [&](Collider& collider, const PhysicsObject&) {
                                  result.push_back(&collider);
                                  // Returning true asks the scene to continue, since every match
                                  // is wanted.
                                  return true;
                              });
    return result;
}

// When more colliders match than fit, those the scene finds first are kept, not the nearest.
int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                   int layerMask, QueryTriggerInteraction triggers) {
    if (results.empty() || !ValidOrigin(position) || !(radius >= 0.0f)) return 0;
    PhysicsScene* scene = QueryScene();
    if (!scene) return 0;
    size_t count = 0;
    scene->OverlapSphereQuery(ToBt(position), radius, static_cast<uint32_t>(layerMask),
                              HitsTriggers(triggers), [&](Collider& collider, const PhysicsObject&) {
                                  results[count++] = &collider;
                                  // Ends the search once the span is full: with three slots, the
                                  // third write makes count 3 and returns false. The write comes
                                  // before this test, which is why an empty span must be turned
                                  // away at the top.
                                  return count < results.size();
                              });
    return static_cast<int>(count);
}

int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<OverlapHit> results,
                                   int layerMask, QueryTriggerInteraction triggers) {
    if (results.empty() || !ValidOrigin(position) || !(radius >= 0.0f)) return 0;
    PhysicsScene* scene = QueryScene();
    if (!scene) return 0;
    size_t count = 0;
    scene->OverlapSphereQuery(ToBt(position), radius, static_cast<uint32_t>(layerMask),
                              HitsTriggers(triggers), [&](Collider& collider, const PhysicsObject& entry) {
                                  OverlapHit& hit = results[count++];
                                  hit.collider = &collider;
                                  // One call supplies both values: the body is returned and its
                                  // position goes into hit.bodyPosition.
                                  hit.body = PhysicsScene::HitBody(collider, entry, hit.bodyPosition);
                                  return count < results.size();
                              });
    return static_cast<int>(count);
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask,
                          QueryTriggerInteraction triggers) {
    if (!ValidOrigin(position) || !(radius >= 0.0f)) return false;
    PhysicsScene* scene = QueryScene();
    if (!scene) return false;
    bool found = false;
    scene->OverlapSphereQuery(ToBt(position), radius, static_cast<uint32_t>(layerMask),
                              HitsTriggers(triggers), [&](Collider&, const PhysicsObject&) {
                                  // One match is enough, so the false below ends the search.
                                  found = true;
                                  return false;
                              });
    return found;
}

int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents,
                                std::span<Collider*> results, const Quaternion& orientation, int layerMask,
                                QueryTriggerInteraction triggers) {
    if (results.empty() || !ValidOrigin(center) || !ValidOrigin(halfExtents)) return 0;
    PhysicsScene* scene = QueryScene();
    if (!scene) return 0;
    std::vector<Collider*> found;
    // The orientation is normalized so that a quaternion of another length still acts as a pure
    // rotation. The span's size goes along as the cap on the number of results.
    scene->OverlapBoxQuery(ToBt(center), ToBt(halfExtents), ToBt(orientation.Normalized()),
                           static_cast<uint32_t>(layerMask), HitsTriggers(triggers), found, results.size());
    // The copy has no bound of its own and relies on the cap passed to the query.
    std::copy(found.begin(), found.end(), results.begin());
    return static_cast<int>(found.size());
}

// Borrows the overlap with a single local slot, which caps the search at one collider. The
// collider itself is discarded.
bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                       int layerMask, QueryTriggerInteraction triggers) {
    Collider* first = nullptr;
    return OverlapBoxNonAlloc(center, halfExtents, std::span<Collider*>(&first, 1), orientation, layerMask,
                              triggers) > 0;
}

// The drawer belongs to the current world's PhysicsWorld, not to the shared settings, so a call
// made before a world exists has no effect later.
void Physics::SetDebugDraw(IPhysicsDebugDraw* drawer, int flags) {
    if (!World::HasCurrent()) return;
    World::Current().System<PhysicsWorld>().SetDebugDraw(drawer, flags);
}

void Physics::DrawDebug(IPhysicsDebugDraw& drawer, int flags) {
    if (!World::HasCurrent()) return;
    World::Current().System<PhysicsWorld>().DrawDebug(drawer, flags);
}

} // namespace engine
