/*
 * Turns level triangles into a single Detour tile through Recast's voxel steps, then answers path,
 * nearest-point, random-point and height queries on it. Build keeps its results in locals and
 * hands them to the members only at the end, so a failed build leaves the mesh cleared, not half
 * set up. A non-null _query marks a usable mesh. CalculatePath, RandomPointAround and HeightAt
 * start from NearestPoint, because Detour wants the polygon a position lies on as well as the
 * position itself.
 */
#include "engine/nav/NavMesh.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Serves twice: as the node pool of the search (query->init) and as the length of the polygon
// array in CalculatePath. A route too long for either comes back shortened, which CalculatePath
// reports as partial.
constexpr int kMaxPolys = 2048;
constexpr int kMaxCorners = 256;
// A default dtQueryFilter lets through a polygon with any flag bit set and refuses one whose flags
// are 0, so this single bit decides whether queries see a polygon.
constexpr unsigned short kWalkableFlag = 1;
// About 64 MB of columns before a single span; the game level needs a tenth of it.
constexpr long long kMaxCells = 4096LL * 4096LL;

// Recast's messages go to the game's log.
class BuildContext final : public rcContext {
public:
    BuildContext() : rcContext(true) {}

protected:
    // Progress messages match neither test and are dropped.
    void doLog(const rcLogCategory category, const char* msg, const int) override {
        if (category == RC_LOG_ERROR) Log::Error(fmt::format("Navigation mesh: {}", msg));
        if (category == RC_LOG_WARNING) Log::Warning(fmt::format("Navigation mesh: {}", msg));
    }
};

// Frees whatever the build made, however it ends.
struct BuildParts {
    // The pointers start as null, which Recast's free functions accept, so a return from any stage
    // of the build frees just what exists by then.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~BuildParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

// Detour takes its random source as a plain function pointer returning values from 0 to 1, hence
// this wrapper.
float RandomValue() {
    return Random::Value();
}

// Lets a Vector3 pass as the float[3] that Detour reads. This relies on x, y and z lying side by
// side; the static_assert in Build checks that there is no padding.
const float* F(const Vector3& v) {
    return &v.x;
}

} // namespace

float NavPath::length() const {
    float total = 0;
    // Starting at 1 makes an empty path or a single corner give 0. Corners (0,0,0), (3,0,0),
    // (3,0,4) give 3 + 4 = 7.
    for (size_t i = 1; i < corners.size(); ++i)
        total += Vector3::Distance(corners[i - 1], corners[i]);
    return total;
}

NavMesh::NavMesh() = default;

NavMesh::~NavMesh() {
    Clear();
}

// The query refers to the mesh, so it goes first. Resetting both pointers makes valid() false and
// keeps a second call from freeing them again. _settings stays as it was.
void NavMesh::Clear() {
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
    _query = nullptr;
    _mesh = nullptr;
    _polygons = 0;
    _bounds = Bounds();
}

bool NavMesh::Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
    Clear();
    // Stored before anything can fail: settings() gives those of the latest attempt, and
    // NearestPoint reads its query extents from here.
    _settings = settings;
    if (geometry.empty()) {
        Log::Warning("Navigation mesh: no geometry to build from");
        return false;
    }
    static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are handed over as packed floats");
    const float* verts = &geometry.vertices().front().x;
    const int nv = static_cast<int>(geometry.vertices().size());
    const int* tris = geometry.indices().data();
    const int nt = geometry.triangleCount();

    rcConfig cfg;
    // Zeroing also leaves tileSize and borderSize at 0, as fits one tile without a border.
    std::memset(&cfg, 0, sizeof(cfg));
    // The lower limit keeps the divisions below away from zero and negative cells.
    cfg.cs = std::max(settings.cellSize, 0.01f);
    cfg.ch = std::max(settings.cellHeight, 0.01f);
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    // Rounding goes against the walker: height and radius up, climb down, so the grid never grants
    // more room than the settings allow. With cells of 0.25, height 2.0 gives 8, radius 0.3 gives
    // 1.2 and so 2, climb 0.4 gives 1.6 and so 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(settings.edgeMaxLength / cfg.cs);
    // Passed on unscaled because Recast measures this error in cells, while edgeMaxLength above is
    // in world units and has to be divided.
    cfg.maxSimplificationError = settings.edgeMaxError;
    // The setting is the side of a square, in cells, and Recast wants an area: 8 becomes 64 cells,
    // and the merge size 20 becomes 400.
    cfg.minRegionArea = settings.regionMinSize * settings.regionMinSize;
    cfg.mergeRegionArea = settings.regionMergeSize * settings.regionMergeSize;
    // Detour's limit (DT_VERTS_PER_POLYGON); dtCreateNavMeshData refuses polygons with more.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
    // Room above the highest surface for the walker.
    cfg.bmax[1] += settings.agentHeight;
    // cfg.height counts cells along z, not upwards. Only the product is limited, so at a 0.1 cell
    // a square level may be about 409 units on a side and a narrow one longer. The product is
    // taken in long long, as two large ints could overflow.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // One tile holds the whole level: a grid past this size costs gigabytes to rasterise, and
    // comes from geometry the walkers never reach (a safety floor far out) or a cell too fine.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
        Log::Error(fmt::format("Navigation mesh: the level spans {} x {} cells of {} m, more than one "
                               "tile holds; leave out far geometry or raise the cell size",
                               cfg.width, cfg.height, cfg.cs));
        return false;
    }

    BuildContext ctx;
    BuildParts parts;
    parts.solid = rcAllocHeightfield();
    if (!parts.solid ||
        !rcCreateHeightfield(&ctx, *parts.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Log::Error("Navigation mesh: cannot make the height field");
        return false;
    }
    // Zero is RC_NULL_AREA. The marking only raises triangles whose normal points up within the
    // slope limit; steep and downward-facing ones keep 0 but are still rasterised, which makes
    // them obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris, nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nv, tris, areas.data(), nt, *parts.solid, cfg.walkableClimb)) {
        Log::Error("Navigation mesh: cannot rasterise the level");
        return false;
    }
    // The order matters: the first filter can make spans walkable again (a kerb within the climb),
    // and the next two take away ledges and spans without headroom, so they have to see its
    // result.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *parts.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *parts.solid);

    // Goes over from solid spans to the open space above them, which the later steps work on.
    parts.compact = rcAllocCompactHeightfield();
    if (!parts.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb,
                                                     *parts.solid, *parts.compact)) {
        Log::Error("Navigation mesh: cannot compact the height field");
        return false;
    }
    // Erosion comes first so that regions cover only cells where the walker's centre can be, and
    // the regions are grown from the distance field, so that has to exist before them.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *parts.compact) ||
        !rcBuildDistanceField(&ctx, *parts.compact) ||
        !rcBuildRegions(&ctx, *parts.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        Log::Error("Navigation mesh: cannot build regions");
        return false;
    }
    parts.contours = rcAllocContourSet();
    if (!parts.contours ||
        !rcBuildContours(&ctx, *parts.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *parts.contours)) {
        Log::Error("Navigation mesh: cannot trace contours");
        return false;
    }
    parts.polys = rcAllocPolyMesh();
    if (!parts.polys || !rcBuildPolyMesh(&ctx, *parts.contours, cfg.maxVertsPerPoly, *parts.polys)) {
        Log::Error("Navigation mesh: cannot build polygons");
        return false;
    }
    // The polygons alone are too coarse in height; this step samples the compact field again to
    // follow the surface between their corners.
    parts.detail = rcAllocPolyMeshDetail();
    if (!parts.detail || !rcBuildPolyMeshDetail(&ctx, *parts.polys, *parts.compact, cfg.detailSampleDist,
                                                cfg.detailSampleMaxError, *parts.detail)) {
        Log::Error("Navigation mesh: cannot build the detail mesh");
        return false;
    }
    // Tested here because dtCreateNavMeshData also fails without polygons, and its failure is
    // logged as too many vertices.
    if (parts.polys->npolys == 0) {
        Log::Warning("Navigation mesh: nothing in the level is walkable");
        return false;
    }
    // Recast allocates the flags but leaves filling them to the caller. Left at 0, the polygons
    // would be refused by the query filters.
    for (int i = 0; i < parts.polys->npolys; ++i) {
        parts.polys->flags[i] = parts.polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    }

    dtNavMeshCreateParams params;
    // Zeroing leaves out off-mesh links and puts the tile at grid position 0, 0.
    std::memset(&params, 0, sizeof(params));
    params.verts = parts.polys->verts;
    params.vertCount = parts.polys->nverts;
    params.polys = parts.polys->polys;
    params.polyAreas = parts.polys->areas;
    params.polyFlags = parts.polys->flags;
    params.polyCount = parts.polys->npolys;
    params.nvp = parts.polys->nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    // World units here, unlike the same three values in cfg, which are counted in cells.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    rcVcopy(params.bmin, parts.polys->bmin);
    rcVcopy(params.bmax, parts.polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    // Detour indexes the vertices of a tile with 16 bits and refuses 0xffff or more. On success,
    // data belongs to this function until a mesh takes it over.
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        Log::Error("Navigation mesh: too many vertices for one tile (try a larger cell size)");
        return false;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh frees data together with its tile, but only once init has
    // succeeded. On failure data is still ours to free; after this point, freeing the mesh is
    // enough.
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(mesh);
        Log::Error("Navigation mesh: cannot set up the mesh");
        return false;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kMaxPolys))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        Log::Error("Navigation mesh: cannot set up queries");
        return false;
    }
    _mesh = mesh;
    _query = query;
    _polygons = parts.polys->npolys;
    // The box of the build grid, not of the walkable surface: it includes the headroom added above
    // the highest vertex.
    _bounds.SetMinMax(Vector3(parts.polys->bmin[0], parts.polys->bmin[1], parts.polys->bmin[2]),
                      Vector3(parts.polys->bmax[0], parts.polys->bmax[1], parts.polys->bmax[2]));
    return true;
}

// Searches a box reaching queryExtents to each side of the point: with the default 4 upwards and
// downwards, a point 3 above a floor finds it and one 5 above does not. On failure onMesh is left
// alone and polygon is 0.
bool NavMesh::NearestPoint(const Vector3& point, Vector3& onMesh, uint64_t* polygon) const {
    if (polygon) *polygon = 0;
    if (!_query) return false;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    Vector3 nearest;
    // Detour reports success with a zero reference when the box holds no polygon, so both have to
    // be tested.
    if (dtStatusFailed(
            _query->findNearestPoly(F(point), F(_settings.queryExtents), &filter, &ref, &nearest.x)) ||
        !ref)
        return false;
    onMesh = nearest;
    if (polygon) *polygon = ref;
    return true;
}

bool NavMesh::SamplePosition(const Vector3& point, float maxDistance, Vector3& onMesh) const {
    // Written as a negated comparison so that NaN is refused too.
    if (!_query || !(maxDistance > 0.0f)) return false;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    Vector3 extents(maxDistance, maxDistance, maxDistance);
    Vector3 nearest;
    if (dtStatusFailed(_query->findNearestPoly(F(point), F(extents), &filter, &ref, &nearest.x)) || !ref)
        return false;
    // The search box reaches farther at its corners than maxDistance. With 1, a mesh point 0.9
    // away in both x and z is inside the box but about 1.27 away, and is refused here.
    if (Vector3::Distance(point, nearest) > maxDistance) return false;
    onMesh = nearest;
    return true;
}

// Works in two stages: findPath gives the corridor of polygons, and findStraightPath pulls a line
// taut through it, so a clear run over open floor has just two corners. The status is set last, so
// each early return gives Invalid and no corners.
NavPath NavMesh::CalculatePath(const Vector3& from, const Vector3& to) const {
    NavPath path;
    uint64_t startRef = 0, endRef = 0;
    Vector3 start, end;
    if (!NearestPoint(from, start, &startRef) || !NearestPoint(to, end, &endRef)) return path;
    dtQueryFilter filter;
    dtPolyRef polys[kMaxPolys];
    int count = 0;
    dtStatus status = _query->findPath(static_cast<dtPolyRef>(startRef), static_cast<dtPolyRef>(endRef),
                                       F(start), F(end), &filter, polys, &count, kMaxPolys);
    if (dtStatusFailed(status) || count == 0) return path;
    // The flag tells that the search did not reach the goal. Comparing the last polygon also
    // catches a corridor cut off at kMaxPolys, which Detour flags differently.
    bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[count - 1] != endRef;
    // A partial path ends at the point of its last polygon nearest to the goal.
    Vector3 goal = end;
    if (partial) _query->closestPointOnPoly(polys[count - 1], F(end), &goal.x, nullptr);
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int cornerCount = 0;
    if (dtStatusFailed(_query->findStraightPath(F(start), F(goal), polys, count, corners, flags, refs,
                                                &cornerCount, kMaxCorners)) ||
        cornerCount == 0)
        return path;
    path.corners.reserve(static_cast<size_t>(cornerCount));
    // The corners are packed as x, y, z: corner 2 starts at index 6.
    for (int i = 0; i < cornerCount; ++i)
        path.corners.emplace_back(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return path;
}

// Leaves point untouched when there is no mesh or the draw fails.
bool NavMesh::RandomPoint(Vector3& point) const {
    if (!_query) return false;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    Vector3 result;
    if (dtStatusFailed(_query->findRandomPoint(&filter, &RandomValue, &ref, &result.x)) || !ref) return false;
    point = result;
    return true;
}

// Detour walks outwards from the start polygon, so the result is connected to it. The circle
// limits which polygons are visited, not the spot chosen within one: on a large polygon the point
// can lie farther away than radius. A negative radius counts as 0.
bool NavMesh::RandomPointAround(const Vector3& center, float radius, Vector3& point) const {
    uint64_t startRef = 0;
    Vector3 start;
    if (!NearestPoint(center, start, &startRef)) return false;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    Vector3 result;
    if (dtStatusFailed(_query->findRandomPointAroundCircle(static_cast<dtPolyRef>(startRef), F(start),
                                                           std::max(radius, 0.0f), &filter, &RandomValue,
                                                           &ref, &result.x)) ||
        !ref)
        return false;
    point = result;
    return true;
}

// Asks for the height at the nearest mesh point, not at the given one, because getPolyHeight needs
// a position within the polygon. Beside the mesh this gives the height at its edge. If Detour
// finds no height there, the nearest point's own y serves, so false only means that no polygon was
// near.
bool NavMesh::HeightAt(const Vector3& point, float& height) const {
    uint64_t ref = 0;
    Vector3 nearest;
    if (!NearestPoint(point, nearest, &ref)) return false;
    float h = 0;
    if (dtStatusFailed(_query->getPolyHeight(static_cast<dtPolyRef>(ref), F(nearest), &h))) {
        height = nearest.y;
        return true;
    }
    height = h;
    return true;
}

} // namespace engine
