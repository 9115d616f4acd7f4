/*
 * Answers geometric queries against a single box, sphere, capsule or triangle mesh in world space:
 * nearest point, sphere overlap, ray cast, sphere sweep, bounding box and volume. RayShape and
 * SweepSphereShape dispatch on the shape's kind and build on the small ray and closest-point
 * routines; a sweep becomes a ray against the shape grown by the sphere's radius. Boxes are solved
 * in their own space, while mesh triangles are brought to world space one at a time by callbacks
 * that Bullet's mesh shape feeds. Ray directions must have unit length, because the sphere test
 * leaves out the division by the squared length and distances are compared with maxT. Output
 * values mean something only when the function returns true.
 */
#include "engine/physics/ShapeGeometry.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Start value for nearest-so-far searches and for empty boxes, so that the first real candidate
// replaces it.
constexpr float kBig = std::numeric_limits<float>::max();

btVector3 AxisVector(int axis) {
    return btVector3(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
}

// Slab test in box space: entering hit only (a start inside or on the box gives none).
bool RayBoxLocal(const btVector3& o, const btVector3& d, const btVector3& h, float maxT, float& t,
                 int& axisHit, float& sign) {
    // The ray is inside the box between the latest entry and the earliest exit over the three
    // slabs. With o = (-5,0,0), d = (1,0,0) and h = (1,1,1), only x limits it: t1 = 4, t2 = 6, so
    // the hit is at 4 on axis 0 with sign -1.
    float tmin = -kBig, tmax = kBig;
    axisHit = -1;
    sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab would divide by almost zero. It misses if it starts outside
        // the slab; otherwise the slab sets no limit on t.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv;
        float t2 = (h[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axisHit = i;
            // The face that is entered looks against the ray, so the sign is the opposite of the
            // direction's.
            sign = d[i] > 0.0f ? -1.0f : 1.0f;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // axisHit stays -1 when every component of d is near zero. An entry at or before 0 means the
    // start is in or on the box, or the box lies behind it.
    if (axisHit < 0 || tmin <= 0.0f || tmin > maxT) return false;
    t = tmin;
    return true;
}

// A point inside the box comes back unchanged. The half extents must not be negative, since
// std::clamp needs its lower bound not to exceed the upper.
btVector3 ClampToBox(const btVector3& local, const btVector3& h) {
    return btVector3(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                     std::clamp(local.z(), -h.z(), h.z()));
}

// Triangles of a mesh shape in world space.
struct MeshView {
    // A reference, so the shape must outlive the view and any callback that holds one.
    const ShapeGeom& shape;
    // Scale comes first, then the pose; ToLocal undoes them in the reverse order.
    btVector3 World(const btVector3& local) const { return shape.pose * (local * shape.meshScale); }
    // ToLocal divides by each scale component, so check this before calling it or LocalAabb. World
    // works with a zero scale too.
    bool ValidScale() const {
        return shape.meshScale.x() != 0.0f && shape.meshScale.y() != 0.0f && shape.meshScale.z() != 0.0f;
    }
    btVector3 ToLocal(const btVector3& world) const { return shape.pose.invXform(world) / shape.meshScale; }
    // Local (unscaled) box around a world-space box.
    void LocalAabb(const btVector3& worldMin, const btVector3& worldMax, btVector3& lo, btVector3& hi) const {
        // Starts as an inverted box that the first corner replaces. All eight corners are needed,
        // because rotation or a negative scale can make any of them the extreme one on a local
        // axis.
        lo = btVector3(kBig, kBig, kBig);
        hi = -lo;
        for (int i = 0; i < 8; ++i) {
            btVector3 corner((i & 1) ? worldMax.x() : worldMin.x(), (i & 2) ? worldMax.y() : worldMin.y(),
                             (i & 4) ? worldMax.z() : worldMin.z());
            btVector3 local = ToLocal(corner);
            lo.setMin(local);
            hi.setMax(local);
        }
    }
};

// Solves for the distance and for the weights u (of v1) and v (of v2) at the crossing, leaving
// early once one is out of range. Both ends of the range count: a start on the triangle hits at 0,
// and so does a hit at exactly maxT. t and normal are written only on a hit.
bool RayTriangle(const btVector3& o, const btVector3& d, const btVector3& v0, const btVector3& v1,
                 const btVector3& v2, bool backfaces, float maxT, float& t, btVector3& normal) {
    btVector3 e1 = v1 - v0, e2 = v2 - v0;
    btVector3 n = e1.cross(e2);
    // Negative when the ray meets the side from which v0, v1, v2 run counter-clockwise. Without
    // backfaces, rays along the plane are dropped here as well.
    float facing = d.dot(n);
    if (!backfaces && facing >= 0.0f) return false;
    btVector3 p = d.cross(e2);
    float det = e1.dot(p);
    // det equals -facing, so this rejects rays parallel to the plane and triangles without area
    // before the division.
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    btVector3 s = o - v0;
    float u = s.dot(p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    btVector3 q = s.cross(e1);
    float v = d.dot(q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    float hit = e2.dot(q) * inv;
    if (hit < 0.0f || hit > maxT) return false;
    t = hit;
    float len = n.length();
    normal = len > 0.0f ? n / len : btVector3(0, 1, 0);
    // With backfaces on, the normal is turned so that it still looks against the ray.
    if (facing > 0.0f) normal = -normal;
    return true;
}

// Sphere of radius r swept against one triangle: the ray against the triangle grown by r
// (its two offset faces and its three edge capsules).
bool SweepTriangle(const btVector3& o, float r, const btVector3& d, const btVector3& v0, const btVector3& v1,
                   const btVector3& v2, float maxT, float& t) {
    // A start already within r of the triangle must be ruled out beforehand, as SweepSphereShape
    // does: from between the two offset faces, the ray would report the face it leaves through.
    btVector3 n = (v1 - v0).cross(v2 - v0);
    float len = n.length();
    if (len < 1e-12f) return false;
    n /= len;
    float best = maxT;
    bool found = false;
    float hit;
    btVector3 unused;
    // Passing best as the limit keeps the nearer face whatever the order. For a triangle at y = 0,
    // r = 0.5 and a start 3 above it moving down, the faces lie at 2.5 and 3.5, and 2.5 remains.
    for (float side : {1.0f, -1.0f}) {
        btVector3 offset = n * (r * side);
        if (RayTriangle(o, d, v0 + offset, v1 + offset, v2 + offset, true, best, hit, unused)) {
            best = hit;
            found = true;
        }
    }
    const btVector3* corners[3] = {&v0, &v1, &v2};
    for (int i = 0; i < 3; ++i) {
        // RayCapsule takes no distance limit, so the hit is compared with best here. The capsules'
        // round ends also cover the triangle's corners.
        if (RayCapsule(o, d, *corners[i], *corners[(i + 1) % 3], r, hit) && hit <= best) {
            best = hit;
            found = true;
        }
    }
    if (found) t = best;
    return found;
}

// Keeps the nearest ray hit among the triangles Bullet hands over. The caller sets o, d, backfaces
// and best (the greatest distance allowed) before the query; best then shrinks with each hit, so
// farther triangles fail inside RayTriangle.
struct RayTriangleCallback : btTriangleCallback {
    MeshView view;
    btVector3 o, d;
    bool backfaces;
    float best;
    bool found = false;
    btVector3 normal;
    int triangle = -1;
    RayTriangleCallback(const ShapeGeom& shape) : view{shape} {}
    void processTriangle(btVector3* tri, int, int index) override {
        float t;
        btVector3 n;
        // Testing in world space keeps t in world units even when the mesh is scaled unevenly.
        if (RayTriangle(o, d, view.World(tri[0]), view.World(tri[1]), view.World(tri[2]), backfaces, best, t,
                        n)) {
            best = t;
            normal = n;
            triangle = index;
            found = true;
        }
    }
};

// The sweep's counterpart of RayTriangleCallback, with o, d, r and best set by the caller. It also
// keeps the winning triangle's world corners, from which SweepSphereShape works out the contact
// once the traversal is over.
struct SweepTriangleCallback : btTriangleCallback {
    MeshView view;
    btVector3 o, d;
    float r;
    float best;
    bool found = false;
    int triangle = -1;
    btVector3 a, b, c;
    SweepTriangleCallback(const ShapeGeom& shape) : view{shape} {}
    void processTriangle(btVector3* tri, int, int index) override {
        float t;
        btVector3 v0 = view.World(tri[0]), v1 = view.World(tri[1]), v2 = view.World(tri[2]);
        if (SweepTriangle(o, r, d, v0, v1, v2, best, t)) {
            best = t;
            triangle = index;
            a = v0;
            b = v1;
            c = v2;
            found = true;
        }
    }
};

// Records whether any triangle comes within the radius whose square is r2; touching counts.
struct NearTriangleCallback : btTriangleCallback {
    MeshView view;
    btVector3 center;
    float r2;
    bool found = false;
    NearTriangleCallback(const ShapeGeom& shape) : view{shape} {}
    void processTriangle(btVector3* tri, int, int) override {
        // processTriangle has no way to stop Bullet's traversal, so after a match the remaining
        // triangles are merely skipped.
        if (found) return;
        btVector3 q =
            ClosestPointOnTriangle(center, view.World(tri[0]), view.World(tri[1]), view.World(tri[2]));
        if ((q - center).length2() <= r2) found = true;
    }
};

// Tests the mesh as a surface: a sphere wholly inside a closed mesh that reaches no triangle does
// not overlap it. The local box only selects candidates, and the callback makes the exact test in
// world space.
bool MeshNear(const ShapeGeom& shape, const btVector3& center, float r) {
    MeshView view{shape};
    if (!shape.mesh || !shape.mesh->bulletShape() || !view.ValidScale()) return false;
    NearTriangleCallback callback(shape);
    callback.center = center;
    callback.r2 = r * r;
    btVector3 extent(r, r, r), lo, hi;
    view.LocalAabb(center - extent, center + extent, lo, hi);
    shape.mesh->bulletShape()->processAllTriangles(&callback, lo, hi);
    return callback.found;
}

// Visits each triangle without using the Bullet shape, so the cost grows with the triangle count.
// With no mesh or no triangles, the result is the shape's origin.
btVector3 ClosestOnMesh(const ShapeGeom& shape, const btVector3& p) {
    MeshView view{shape};
    if (!shape.mesh) return shape.pose.getOrigin();
    const auto& vertices = shape.mesh->vertices();
    const auto& indices = shape.mesh->indices();
    btVector3 best = shape.pose.getOrigin();
    float bestDistance = kBig;
    auto vertex = [&](int i) {
        const Vector3& v = vertices[static_cast<size_t>(i)];
        return view.World(btVector3(v.x, v.y, v.z));
    };
    // The bound leaves out an incomplete group of one or two indices at the end.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        btVector3 q =
            ClosestPointOnTriangle(p, vertex(indices[i]), vertex(indices[i + 1]), vertex(indices[i + 2]));
        float dist = (q - p).length2();
        if (dist < bestDistance) {
            bestDistance = dist;
            best = q;
        }
    }
    return best;
}

} // namespace

// The segment's ends are the centres of the capsule's round caps, so halfHeight does not include
// the radius.
btVector3 ShapeGeom::SegmentA() const {
    return pose.getOrigin() - pose.getBasis().getColumn(axis) * halfHeight;
}
btVector3 ShapeGeom::SegmentB() const {
    return pose.getOrigin() + pose.getBasis().getColumn(axis) * halfHeight;
}

// Solves for the first crossing with d of unit length; a start inside or on the sphere gives no
// hit. With o = (-5,0,0), d = (1,0,0), c at the origin and r = 1: cc = 24, b = -5, disc = 1, so t
// = 4. There is no distance limit, so callers compare t themselves.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t) {
    btVector3 m = o - c;
    float cc = m.dot(m) - r * r;
    if (cc <= 0.0f) return false;
    float b = m.dot(d);
    // The start is outside here, so a ray heading away from the centre can never enter.
    if (b > 0.0f) return false;
    float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// Takes the nearest of the hits on the side wall and the two end spheres. The start must be
// outside the capsule: from the middle of a segment 4 long with r = 1, a ray along the axis would
// report the far sphere at 1. A segment of almost no length leaves just the spheres.
bool RayCapsule(const btVector3& o, const btVector3& d, const btVector3& a, const btVector3& b, float r,
                float& t) {
    float best = kBig;
    bool found = false;
    btVector3 ba = b - a;
    float length = ba.length();
    if (length > 1e-7f) {
        btVector3 u = ba / length;
        btVector3 oa = o - a;
        // Removing the part along the axis turns the side wall into a circle, giving the quadratic
        // A t^2 + B t + C = 0.
        btVector3 dPerp = d - u * d.dot(u);
        btVector3 oPerp = oa - u * oa.dot(u);
        float A = dPerp.dot(dPerp);
        float B = 2.0f * oPerp.dot(dPerp);
        float C = oPerp.dot(oPerp) - r * r;
        // A ray parallel to the axis, or one starting within the endless cylinder, can enter the
        // capsule only through an end sphere.
        if (A > 1e-12f && C > 0.0f) {
            float disc = B * B - 4.0f * A * C;
            if (disc >= 0.0f) {
                float t0 = (-B - std::sqrt(disc)) / (2.0f * A);
                if (t0 >= 0.0f) {
                    float s = (oa + d * t0).dot(u);
                    // The quadratic describes an endless cylinder, so a hit beyond either end of
                    // the segment is left to the spheres.
                    if (s >= 0.0f && s <= length) {
                        best = t0;
                        found = true;
                    }
                }
            }
        }
    }
    float hit;
    if (RaySphere(o, d, a, r, hit) && hit < best) {
        best = hit;
        found = true;
    }
    if (RaySphere(o, d, b, r, hit) && hit < best) {
        best = hit;
        found = true;
    }
    if (found) t = best;
    return found;
}

btVector3 ClosestPointOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    btVector3 ab = b - a;
    float len2 = ab.length2();
    // Points that nearly coincide would mean dividing by almost zero; either end then serves as
    // the answer.
    if (len2 < 1e-14f) return a;
    float s = std::clamp((p - a).dot(ab) / len2, 0.0f, 1.0f);
    return a + ab * s;
}

// Finds which part of the triangle p projects to, trying corners and edges before the interior.
// With a = (0,0,0), b = (2,0,0), c = (0,2,0) and p = (1,-1,0): d1 = 2, d3 = -2 and vc = -8, so
// edge ab wins with weight 2 / 4, giving (1,0,0).
btVector3 ClosestPointOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                                 const btVector3& c) {
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    btVector3 bp = p - b;
    float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    btVector3 cp = p - c;
    float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // No corner or edge claimed p, so va, vb and vc are the weights of a, b and c once divided by
    // their sum.
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// For the solid kinds a point inside is its own nearest point. A mesh has no inside here and
// yields a point on its surface.
btVector3 ClosestPointShape(const ShapeGeom& shape, const btVector3& p) {
    switch (shape.kind) {
    case ColliderShape::Box: {
        btVector3 local = shape.pose.invXform(p);
        return shape.pose * ClampToBox(local, shape.half);
    }
    case ColliderShape::Sphere: {
        btVector3 c = shape.pose.getOrigin();
        btVector3 offset = p - c;
        float dist = offset.length();
        if (dist <= shape.radius) return p;
        // dist is greater than the radius here, so the division cannot be by zero.
        return c + offset * (shape.radius / dist);
    }
    case ColliderShape::Capsule: {
        btVector3 q = ClosestPointOnSegment(p, shape.SegmentA(), shape.SegmentB());
        btVector3 offset = p - q;
        float dist = offset.length();
        if (dist <= shape.radius) return p;
        return q + offset * (shape.radius / dist);
    }
    case ColliderShape::Mesh:
        return ClosestOnMesh(shape, p);
    }
    return p;
}

// Touching counts as overlap. SweepSphereShape relies on this to refuse sweeps that start in
// contact.
bool SphereOverlapsShape(const ShapeGeom& shape, const btVector3& center, float r) {
    switch (shape.kind) {
    case ColliderShape::Box: {
        btVector3 local = shape.pose.invXform(center);
        return (ClampToBox(local, shape.half) - local).length2() <= r * r;
    }
    case ColliderShape::Sphere: {
        float reach = r + shape.radius;
        return (center - shape.pose.getOrigin()).length2() <= reach * reach;
    }
    case ColliderShape::Capsule: {
        float reach = r + shape.radius;
        return (ClosestPointOnSegment(center, shape.SegmentA(), shape.SegmentB()) - center).length2() <=
               reach * reach;
    }
    case ColliderShape::Mesh:
        return MeshNear(shape, center, r);
    }
    return false;
}

// A start inside a box, sphere or capsule gives no hit. backfaces matters only for meshes, and
// triangle stays -1 for the other kinds.
bool RayShape(const ShapeGeom& shape, const btVector3& o, const btVector3& d, float maxT, bool backfaces,
              float& t, btVector3& normal, int& triangle) {
    triangle = -1;
    switch (shape.kind) {
    case ColliderShape::Box: {
        btVector3 lo = shape.pose.invXform(o);
        // The direction takes only the rotation, whose transpose is its inverse. Its length is
        // kept, so t is the same in box space and in the world.
        btVector3 ld = shape.pose.getBasis().transpose() * d;
        int axis;
        float sign;
        if (!RayBoxLocal(lo, ld, shape.half, maxT, t, axis, sign)) return false;
        normal = shape.pose.getBasis() * (AxisVector(axis) * sign);
        return true;
    }
    case ColliderShape::Sphere: {
        btVector3 c = shape.pose.getOrigin();
        if (!RaySphere(o, d, c, shape.radius, t) || t > maxT) return false;
        normal = ((o + d * t) - c).normalized();
        return true;
    }
    case ColliderShape::Capsule: {
        btVector3 a = shape.SegmentA(), b = shape.SegmentB();
        // RayCapsule needs a start outside the capsule, which its own tests do not establish.
        if ((ClosestPointOnSegment(o, a, b) - o).length2() <= shape.radius * shape.radius) return false;
        if (!RayCapsule(o, d, a, b, shape.radius, t) || t > maxT) return false;
        btVector3 p = o + d * t;
        normal = (p - ClosestPointOnSegment(p, a, b)).normalized();
        return true;
    }
    case ColliderShape::Mesh: {
        MeshView view{shape};
        if (!shape.mesh || !shape.mesh->bulletShape() || !view.ValidScale()) return false;
        RayTriangleCallback callback(shape);
        callback.o = o;
        callback.d = d;
        callback.backfaces = backfaces;
        callback.best = maxT;
        // Bullet gets the ray's ends in unscaled mesh space and only proposes triangles; the
        // callback measures the distance in world space. The end point is computed from maxT,
        // which therefore has to be finite.
        shape.mesh->bulletShape()->performRaycast(&callback, view.ToLocal(o), view.ToLocal(o + d * maxT));
        if (!callback.found) return false;
        t = callback.best;
        normal = callback.normal;
        triangle = callback.triangle;
        return true;
    }
    }
    return false;
}

// On a hit, t is how far the sphere's centre travels, point is the contact on the shape and normal
// leads from there to the centre.
bool SweepSphereShape(const ShapeGeom& shape, const btVector3& o, float r, const btVector3& d, float maxT,
                      float& t, btVector3& point, btVector3& normal, int& triangle) {
    triangle = -1;
    // A sphere without size is a ray. Back faces are on, to match the mesh sweep below, which also
    // hits triangles from both sides.
    if (r <= 0.0f) {
        if (!RayShape(shape, o, d, maxT, true, t, normal, triangle)) return false;
        point = o + d * t;
        return true;
    }
    // The tests below assume a start clear of the grown shape, so an initial overlap or touch is
    // reported as no hit.
    if (SphereOverlapsShape(shape, o, r)) return false;
    bool found = false;
    switch (shape.kind) {
    case ColliderShape::Box: {
        btVector3 lo = shape.pose.invXform(o);
        btVector3 ld = shape.pose.getBasis().transpose() * d;
        const btVector3& h = shape.half;
        float best = maxT, hit;
        int axis;
        float sign;
        for (int i = 0; i < 3; ++i) {
            // A box grown by r has rounded edges, so it is built from three boxes, each longer
            // along one axis, and twelve edge capsules. Growing all axes at once would add sharp
            // corners: with r = 0.5 they lie about 0.87 from the real corner, and the sweep would
            // stop too early.
            btVector3 grown = h + AxisVector(i) * r;
            if (RayBoxLocal(lo, ld, grown, best, hit, axis, sign)) {
                best = hit;
                found = true;
            }
        }
        for (int i = 0; i < 3; ++i) {
            // The signs on the two other axes pick the four edges parallel to axis i. The
            // capsules' ends cover the box's corners.
            int j = (i + 1) % 3, k = (i + 2) % 3;
            for (int corner = 0; corner < 4; ++corner) {
                btVector3 a(0, 0, 0);
                a[j] = (corner & 1) ? h[j] : -h[j];
                a[k] = (corner & 2) ? h[k] : -h[k];
                btVector3 b = a;
                a[i] = -h[i];
                b[i] = h[i];
                if (RayCapsule(lo, ld, a, b, r, hit) && hit <= best) {
                    best = hit;
                    found = true;
                }
            }
        }
        if (found) t = best;
        break;
    }
    case ColliderShape::Sphere:
        found = RaySphere(o, d, shape.pose.getOrigin(), shape.radius + r, t) && t <= maxT;
        break;
    case ColliderShape::Capsule:
        found = RayCapsule(o, d, shape.SegmentA(), shape.SegmentB(), shape.radius + r, t) && t <= maxT;
        break;
    case ColliderShape::Mesh: {
        MeshView view{shape};
        if (!shape.mesh || !shape.mesh->bulletShape() || !view.ValidScale()) return false;
        SweepTriangleCallback callback(shape);
        callback.o = o;
        callback.d = d;
        callback.r = r;
        callback.best = maxT;
        btVector3 end = o + d * maxT;
        btVector3 extent(r, r, r);
        // Covers the sphere along its whole path: the box around both end positions of the centre,
        // widened by r.
        btVector3 worldMin = o, worldMax = o;
        worldMin.setMin(end);
        worldMax.setMax(end);
        btVector3 lo, hi;
        view.LocalAabb(worldMin - extent, worldMax + extent, lo, hi);
        shape.mesh->bulletShape()->processAllTriangles(&callback, lo, hi);
        if (!callback.found) return false;
        t = callback.best;
        triangle = callback.triangle;
        btVector3 centre = o + d * t;
        // Uses the stored triangle; going through ClosestPointShape would scan the whole mesh
        // again.
        point = ClosestPointOnTriangle(centre, callback.a, callback.b, callback.c);
        btVector3 n = centre - point;
        normal = n.length2() > 1e-12f ? n.normalized() : -d;
        return true;
    }
    }
    if (!found) return false;
    btVector3 centre = o + d * t;
    point = ClosestPointShape(shape, centre);
    btVector3 n = centre - point;
    // When the centre practically lies on the contact point, the difference has no usable
    // direction, so the normal opposes the motion.
    normal = n.length2() > 1e-12f ? n.normalized() : -d;
    return true;
}

// The box is tight for boxes, spheres and capsules. For a mesh it encloses the transformed local
// bounds and can be larger than the triangles need.
void ShapeAabb(const ShapeGeom& shape, btVector3& aabbMin, btVector3& aabbMax) {
    const btMatrix3x3& basis = shape.pose.getBasis();
    const btVector3& origin = shape.pose.getOrigin();
    switch (shape.kind) {
    case ColliderShape::Box: {
        btMatrix3x3 absBasis = basis.absolute();
        // Each row of the absolute rotation adds up how far the half extents reach along one world
        // axis. A box with half extents of 1 turned 45 degrees about z reaches 0.707 + 0.707 =
        // 1.414 along x.
        btVector3 extent(absBasis[0].dot(shape.half), absBasis[1].dot(shape.half),
                         absBasis[2].dot(shape.half));
        aabbMin = origin - extent;
        aabbMax = origin + extent;
        return;
    }
    case ColliderShape::Sphere: {
        btVector3 extent(shape.radius, shape.radius, shape.radius);
        aabbMin = origin - extent;
        aabbMax = origin + extent;
        return;
    }
    case ColliderShape::Capsule: {
        btVector3 a = shape.SegmentA(), b = shape.SegmentB();
        btVector3 extent(shape.radius, shape.radius, shape.radius);
        aabbMin = a;
        aabbMin.setMin(b);
        aabbMax = a;
        aabbMax.setMax(b);
        aabbMin -= extent;
        aabbMax += extent;
        return;
    }
    case ColliderShape::Mesh: {
        if (!shape.mesh) {
            // Without a mesh the box shrinks to a single point at the shape's origin.
            aabbMin = aabbMax = origin;
            return;
        }
        MeshView view{shape};
        Vector3 lo = shape.mesh->bounds().min(), hi = shape.mesh->bounds().max();
        aabbMin = btVector3(kBig, kBig, kBig);
        aabbMax = -aabbMin;
        for (int i = 0; i < 8; ++i) {
            btVector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            btVector3 world = view.World(corner);
            aabbMin.setMin(world);
            aabbMax.setMax(world);
        }
        return;
    }
    }
}

// Exact for the three simple kinds. A mesh counts as its world bounding box, so its value changes
// with rotation: a unit cube mesh turned 45 degrees about z gives 1.414 * 1.414 * 1 = 2.
float ShapeVolume(const ShapeGeom& shape) {
    constexpr float pi = 3.14159265358979f;
    switch (shape.kind) {
    case ColliderShape::Box:
        return 8.0f * shape.half.x() * shape.half.y() * shape.half.z();
    case ColliderShape::Sphere:
        return 4.0f / 3.0f * pi * shape.radius * shape.radius * shape.radius;
    case ColliderShape::Capsule: {
        float r = shape.radius;
        // A cylinder between the cap centres plus two half spheres: r = 0.5 and halfHeight = 0.5
        // give about 0.785 + 0.524 = 1.309.
        return pi * r * r * (2.0f * shape.halfHeight) + 4.0f / 3.0f * pi * r * r * r;
    }
    case ColliderShape::Mesh: {
        btVector3 lo, hi;
        ShapeAabb(shape, lo, hi);
        btVector3 size = hi - lo;
        return size.x() * size.y() * size.z();
    }
    }
    return 0.0f;
}

} // namespace engine
