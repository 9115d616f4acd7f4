/*
 * Answers ray, sphere sweep and box overlap questions about the colliders in the scene. Rays and
 * sweeps first have their length clipped, then walk the broadphase, whose callback tests the shape
 * of each accepted collider and hands hits to a HitSink. The sink steers the search: its limit
 * bounds the next shape test and a false return from Add ends the query. Box overlaps go through
 * Bullet's contact test instead and gather distinct colliders in a vector. BeginQuery is a
 * separate gate that the query methods do not call themselves, so it has to succeed before them.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Rays longer than this are clipped to the space the scene occupies, so that infinite
// queries keep their precision.
constexpr float kClipDistance = 1000.0f;

// Fills in the values Bullet's broadphase reads for its box tests during rayTest. The two points
// must differ, since a zero-length direction cannot be normalized.
struct BroadphaseRay : btBroadphaseRayCallback {
    BroadphaseRay(const btVector3& from, const btVector3& to) {
        btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge finite inverse, because an infinite one times a zero
            // distance would put NaN into the box test.
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // With a unit direction this is the segment's length: from the origin to (3, 0, 4) the
        // direction is (0.6, 0, 0.8), giving 1.8 + 3.2 = 5.
        m_lambda_max = direction.dot(to - from);
    }
};

// Far end of the ray inside the box (expanded by `margin`); false when it misses.
bool ClipToBox(const btVector3& o, const btVector3& d, const btVector3& lo, const btVector3& hi, float margin,
               float& tExit) {
    // Starting at 0 rather than minus infinity makes a box wholly behind the origin a miss, while
    // an origin inside the box still passes.
    float tmin = 0.0f, tmax = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i) {
        float low = lo[i] - margin, high = hi[i] + margin;
        // A ray parallel to this pair of faces never crosses them, so it misses unless it starts
        // between them.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < low || o[i] > high) return false;
            continue;
        }
        float t1 = (low - o[i]) / d[i], t2 = (high - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    tExit = tmax;
    return true;
}

} // namespace

// Returns false, with an error logged, off the main thread or while a step is running; the caller
// must then skip the query.
bool PhysicsScene::BeginQuery(bool sync) {
    if (std::this_thread::get_id() != _mainThread) {
        Log::Error("Physics queries run on the main thread only");
        return false;
    }
    if (_stepping) {
        Log::Error("Physics queries cannot run during the physics step");
        return false;
    }
    if (sync) {
        SyncTransforms();
    } else {
        Flush();
    }
    return true;
}

// Shortens maxDistance in place; false means there is nothing to search. The direction must have
// unit length, as the exit parameter is used as a distance. An infinite ray with radius 0 in a
// scene whose bounds end 50 units ahead comes back as 51, because of the extra unit of margin.
bool PhysicsScene::ClipRay(const btVector3& origin, const btVector3& direction, float radius,
                           float& maxDistance) const {
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(maxDistance > 0.0f)) return false;
    if (maxDistance <= kClipDistance && std::isfinite(maxDistance)) return true;
    btVector3 lo, hi;
    _broadphase->getBroadphaseAabb(lo, hi);
    if (lo.x() > hi.x()) return false;
    float exit;
    if (!ClipToBox(origin, direction, lo, hi, radius + 1.0f, exit)) return false;
    maxDistance = std::min(maxDistance, exit);
    return maxDistance > 0.0f;
}

void PhysicsScene::RayQuery(const btVector3& origin, const btVector3& direction, float maxDistance,
                            uint32_t layerMask, bool hitTriggers, bool hitBackfaces, HitSink& sink) {
    if (!ClipRay(origin, direction, 0.0f, maxDistance)) return;
    struct Callback : BroadphaseRay {
        using BroadphaseRay::BroadphaseRay;
        const PhysicsScene* scene;
        btVector3 o, d;
        uint32_t mask;
        bool triggers, backfaces;
        HitSink* sink;
        float maxT;
        bool stopped = false;
        bool process(const btBroadphaseProxy* proxy) override {
            // The flag ends the work even if the broadphase keeps calling after a false return.
            if (stopped) return false;
            auto* entry = static_cast<PhysicsObject*>(
                static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
            if (!entry) return true;
            for (Collider* collider : entry->colliders) {
                if (!collider || !Accepts(*collider, mask, triggers)) continue;
                float t;
                btVector3 normal;
                int triangle;
                // Read again for every collider, so a limit the sink lowers after a hit applies to
                // the next test at once.
                float limit = std::min(sink->limit(), maxT);
                if (!RayShape(scene->PhysicsGeom(*collider), o, d, limit, backfaces, t, normal, triangle))
                    continue;
                if (!sink->Add(*collider, t, o + d * t, normal, triangle)) {
                    stopped = true;
                    return false;
                }
            }
            return true;
        }
    } callback(origin, origin + direction * maxDistance);
    callback.scene = this;
    callback.o = origin;
    callback.d = direction;
    callback.mask = layerMask;
    callback.triggers = hitTriggers;
    callback.backfaces = hitBackfaces;
    callback.sink = &sink;
    callback.maxT = maxDistance;
    _broadphase->rayTest(origin, origin + direction * maxDistance, callback);
}

void PhysicsScene::SphereSweepQuery(const btVector3& origin, float radius, const btVector3& direction,
                                    float maxDistance, uint32_t layerMask, bool hitTriggers, HitSink& sink) {
    // A zero radius is allowed; negative and NaN radii find nothing.
    if (!(radius >= 0.0f)) return;
    if (!ClipRay(origin, direction, radius, maxDistance)) return;
    struct Callback : BroadphaseRay {
        using BroadphaseRay::BroadphaseRay;
        const PhysicsScene* scene;
        btVector3 o, d;
        float r;
        uint32_t mask;
        bool triggers;
        HitSink* sink;
        float maxT;
        bool stopped = false;
        bool process(const btBroadphaseProxy* proxy) override {
            if (stopped) return false;
            auto* entry = static_cast<PhysicsObject*>(
                static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
            if (!entry) return true;
            for (Collider* collider : entry->colliders) {
                if (!collider || !Accepts(*collider, mask, triggers)) continue;
                float t;
                btVector3 point, normal;
                int triangle;
                float limit = std::min(sink->limit(), maxT);
                if (!SweepSphereShape(scene->PhysicsGeom(*collider), o, r, d, limit, t, point, normal,
                                      triangle))
                    continue;
                if (!sink->Add(*collider, t, point, normal, triangle)) {
                    stopped = true;
                    return false;
                }
            }
            return true;
        }
    } callback(origin, origin + direction * maxDistance);
    callback.scene = this;
    callback.o = origin;
    callback.d = direction;
    callback.r = radius;
    callback.mask = layerMask;
    callback.triggers = hitTriggers;
    callback.sink = &sink;
    callback.maxT = maxDistance;
    btVector3 extent(radius, radius, radius);
    // The extents widen the broadphase boxes by the radius. With radius 0.5, a centre line at
    // height 1.3 still reaches an object whose box ends at 1.0.
    _broadphase->rayTest(origin, origin + direction * maxDistance, callback, -extent, extent);
}

// Appends to `out` without clearing it, so entries already there count towards maxCount and are
// not added twice.
void PhysicsScene::OverlapBoxQuery(const btVector3& center, const btVector3& halfExtents,
                                   const btQuaternion& rotation, uint32_t layerMask, bool hitTriggers,
                                   std::vector<Collider*>& out, size_t maxCount) {
    btVector3 half = halfExtents.absolute();
    // Flat boxes get a minimal thickness on each axis, which also keeps the margin below above
    // zero.
    half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
    btBoxShape box(half);
    // The margin must stay smaller than the thinnest half extent: 0.1 gives 0.025, and from 0.16
    // upwards the 0.04 cap applies.
    box.setMargin(std::min(0.04f, std::min({half.x(), half.y(), half.z()}) * 0.25f));
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(btTransform(rotation, center));
    struct Callback : btCollisionWorld::ContactResultCallback {
        btCollisionObject* probe;
        uint32_t mask;
        bool triggers;
        std::vector<Collider*>* out;
        size_t maxCount;
        // Replaces Bullet's own group and mask filter; layers and triggers are judged per collider
        // in addSingleResult. Once the list is full, further objects are skipped.
        bool needsCollision(btBroadphaseProxy*) const override { return out->size() < maxCount; }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                                 int index0, const btCollisionObjectWrapper* wrap1, int,
                                 int index1) override {
            // A positive distance is a gap between the shapes, so only touching or penetrating
            // points count.
            if (point.getDistance() > 0.0f || out->size() >= maxCount) return 0;
            // The probe can arrive on either side of the pair, and the child index has to come
            // from the other side.
            bool probeFirst = wrap0->getCollisionObject() == probe;
            const btCollisionObject* other =
                probeFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
            auto* entry = static_cast<PhysicsObject*>(other->getUserPointer());
            if (!entry) return 0;
            Collider* collider = entry->ColliderAt(probeFirst ? index1 : index0);
            if (!collider || !Accepts(*collider, mask, triggers)) return 0;
            // One collider can yield several contact points, but it is listed once.
            if (std::find(out->begin(), out->end(), collider) == out->end()) out->push_back(collider);
            return 0;
        }
    } callback;
    callback.probe = &probe;
    callback.mask = layerMask;
    callback.triggers = hitTriggers;
    callback.out = &out;
    callback.maxCount = maxCount;
    dynamics().contactTest(&probe, callback);
}

} // namespace engine
