#include "engine/physics/PhysicsScene.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <type_traits>

namespace engine {

#if defined(__SSE2__)

// ---------------------------------------------------------------------------------
// The solver's inner step: one constraint row (a joint axis, a contact's normal, its
// friction) brought to its target once. Bullet as packaged here is built without its
// vector paths, and this step, run some ten times over every row of every awake island,
// is a third of a busy step. The same sums, four lanes at a time.

namespace {

inline __m128 Load(const btVector3& v) {
    return _mm_loadu_ps(v.m_floats);
}

// x + y + z of a vector (its fourth lane is padding and never read).
inline float Sum3(__m128 v) {
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(v, y), z));
}

// Adds the first three lanes of `v` to `to`, leaving its padding as it was.
inline void AddXyz(btVector3& to, __m128 v) {
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    _mm_storeu_ps(to.m_floats, _mm_add_ps(Load(to), _mm_and_ps(v, xyz)));
}

// How fast the row's two sides drift apart along it from what the solver has applied so far,
// each side's part in its own lanes, summed once.
inline float RowSpeed(const btSolverBody& a, const btSolverBody& b, const btSolverConstraint& c) {
    const __m128 sideA = _mm_add_ps(_mm_mul_ps(Load(c.m_contactNormal1), Load(a.m_deltaLinearVelocity)),
                                    _mm_mul_ps(Load(c.m_relpos1CrossNormal), Load(a.m_deltaAngularVelocity)));
    const __m128 sideB = _mm_add_ps(_mm_mul_ps(Load(c.m_contactNormal2), Load(b.m_deltaLinearVelocity)),
                                    _mm_mul_ps(Load(c.m_relpos2CrossNormal), Load(b.m_deltaAngularVelocity)));
    return Sum3(_mm_add_ps(sideA, sideB));
}

// A fixed body (the world, a kinematic body) takes no impulse.
inline void Push(btSolverBody& body, const btVector3& normal, const btVector3& angular, float impulse) {
    if (!body.m_originalBody) return;
    const __m128 amount = _mm_set1_ps(impulse);
    AddXyz(body.m_deltaLinearVelocity,
           _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.m_invMass)), amount),
                      Load(body.m_linearFactor)));
    AddXyz(body.m_deltaAngularVelocity,
           _mm_mul_ps(Load(angular), _mm_mul_ps(amount, Load(body.m_angularFactor))));
}

template <bool Upper>
inline btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    const float impulse0 = c.m_rhs - c.m_appliedImpulse * c.m_cfm;
    float impulse = impulse0 - RowSpeed(a, b, c) * c.m_jacDiagABInv;
    const float sum = c.m_appliedImpulse + impulse;
    if (sum < c.m_lowerLimit) {
        impulse = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (Upper && sum > c.m_upperLimit) {
        impulse = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    Push(a, c.m_contactNormal1, c.m_angularComponentA, impulse);
    Push(b, c.m_contactNormal2, c.m_angularComponentB, impulse);
    // The row's share of the residual the solver stops on.
    return impulse / c.m_jacDiagABInv;
}

} // namespace

// One pass over every row of the group, in Bullet's order and with its rules: joint rows for
// as many passes as their joints ask, contacts, then their friction (bounded by what the
// contact holds), then rolling friction, for the world's passes. The rows are solved in
// place (Bullet's pass calls out for each one). Every joint here is a row constraint, which
// has no solving of its own to call. Returns the largest squared change, which the solver
// stops on.
btScalar SceneSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                           btPersistentManifold** manifolds, int numManifolds,
                                           btTypedConstraint** constraints, int numConstraints,
                                           const btContactSolverInfo& info, btIDebugDraw* draw) {
    if (info.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS))
        return btSequentialImpulseConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, draw);
    if (m_tmpSolverBodyPool.size() == 0) return 0.0f;
    btSolverBody* pool = &m_tmpSolverBodyPool[0];
    float residual = 0.0f;
    auto solve = [&](const btSolverConstraint& row, auto upper) {
        const float change =
            SolveRow<decltype(upper)::value>(pool[row.m_solverBodyIdA], pool[row.m_solverBodyIdB], row);
        residual = std::max(residual, change * change);
    };
    using Both = std::true_type;
    using Lower = std::false_type;
    const int joints = m_tmpSolverNonContactConstraintPool.size();
    for (int j = 0; j < joints; ++j) {
        const btSolverConstraint& row =
            m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
        if (iteration < row.m_overrideNumSolverIterations) solve(row, Both{});
    }
    if (iteration >= info.m_numIterations) return residual;
    const int contacts = m_tmpSolverContactConstraintPool.size();
    for (int j = 0; j < contacts; ++j)
        solve(m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]], Lower{});
    const int frictions = m_tmpSolverContactFrictionConstraintPool.size();
    for (int j = 0; j < frictions; ++j) {
        btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
        const float held = m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse;
        if (held > 0.0f) {
            row.m_lowerLimit = -(row.m_friction * held);
            row.m_upperLimit = row.m_friction * held;
            solve(row, Both{});
        }
    }
    const int rolling = m_tmpSolverContactRollingFrictionConstraintPool.size();
    for (int j = 0; j < rolling; ++j) {
        btSolverConstraint& row = m_tmpSolverContactRollingFrictionConstraintPool[j];
        const float held = m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse;
        if (held > 0.0f) {
            const float most = std::min(row.m_friction * held, row.m_friction);
            row.m_lowerLimit = -most;
            row.m_upperLimit = most;
            solve(row, Both{});
        }
    }
    return residual;
}

// Bullet picks its own row solvers again as it sets up each group.
btScalar SceneSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                   btPersistentManifold** manifolds, int numManifolds,
                                                   btTypedConstraint** constraints, int numConstraints,
                                                   const btContactSolverInfo& info, btIDebugDraw* draw) {
    const btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, draw);
    setConstraintRowSolverGeneric(&SolveRow<true>);
    setConstraintRowSolverLowerLimit(&SolveRow<false>);
    return result;
}

#else

// Without the vector instructions Bullet's own passes serve.
btScalar SceneSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                           btPersistentManifold** manifolds, int numManifolds,
                                           btTypedConstraint** constraints, int numConstraints,
                                           const btContactSolverInfo& info, btIDebugDraw* draw) {
    return btSequentialImpulseConstraintSolver::solveSingleIteration(
        iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, draw);
}

btScalar SceneSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                   btPersistentManifold** manifolds, int numManifolds,
                                                   btTypedConstraint** constraints, int numConstraints,
                                                   const btContactSolverInfo& info, btIDebugDraw* draw) {
    return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, draw);
}

#endif

} // namespace engine
