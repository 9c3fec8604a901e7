/*
 * Moves a follower path along a master path, turning it to the master's direction and bringing its
 * pivot to the master's point at a given parameter. Each step starts from the follower matrices
 * the previous step left behind, so the result depends on the way taken, and AlignAt visits the
 * samples in between instead of jumping. The placement is written straight into the follower's
 * local matrix.
 */
#include "VornicLinePathAligner.h"

#include "Vornic3DVertex.h"
#include "VornicBasicPath.h"
#include "VornicLinePath.h"
#include "VornicQuaternion.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

namespace
{

// The translation sits in the fourth column, M being addressed by row, then column.
CVornic3DVertex TranslationOf(const CVornicMatrix& m)
{
	return CVornic3DVertex(m.M(0, 3), m.M(1, 3), m.M(2, 3));
}

} // namespace

CVornicLinePathAligner::CVornicLinePathAligner(CVornicLinePath* master, CVornicLinePath* follower)
{
	// A master without a path leaves the parameter list empty, and AlignAtBegin and AlignAtEnd
	// then do nothing.
	Initialize(master, follower);
	if (master != nullptr && master->BasicPath() != nullptr)
		master->BasicPath()->SampleForTessellation(m_parameters);
}

CVornicLinePathAligner::CVornicLinePathAligner(CVornicLinePath* master, CVornicLinePath* follower,
	const std::vector<double>& parameters)
	: m_parameters(parameters)
{
	Initialize(master, follower);
}

void CVornicLinePathAligner::Initialize(CVornicLinePath* master, CVornicLinePath* follower)
{
	m_master = master;
	m_follower = follower;
	m_applyFollowerRotation = true;
	m_normalRotationIgnored = false;
	m_mode = eFollowerAlignmentMode_Normal;
	m_currentSample = 0;
	m_extraZRotation = 0.0;
	if (follower != nullptr)
	{
		// These two matrices are the starting point of the first step; each completed step
		// replaces them.
		m_followerWorld = follower->LocalToWorldMatrix(true);
		m_followerLocal = follower->LocalMatrix();
	}
}

void CVornicLinePathAligner::AlignAtBegin()
{
	if (!m_parameters.empty())
		AlignAt(m_parameters.front(), 0);
}

void CVornicLinePathAligner::AlignAtEnd()
{
	if (!m_parameters.empty())
		AlignAt(m_parameters.back(), m_parameters.size() - 1);
}

void CVornicLinePathAligner::AlignAt(double t, uint64_t index)
{
	// Walk one sample at a time, as the nested form would: forwards through the samples between,
	// backwards from the current one down to the one after the target.
	// Samples without a parameter are passed over.
	const uint64_t count = m_parameters.size();
	// From sample 2 to 5 the steps are 3, 4 and then 5; back from 5 to 2 they are 5, 4, 3 and then
	// 2. The same sample or the next one takes a single step. The loops run on their own counter
	// because AlignAtSample changes m_currentSample.
	if (index > m_currentSample + 1)
	{
		for (uint64_t s = m_currentSample + 1; s < index && s < count; ++s)
			AlignAtSample(m_parameters[s], s);
	}
	else if (index < m_currentSample)
	{
		for (uint64_t s = std::min(m_currentSample, count); s > index; --s)
			if (s < count)
				AlignAtSample(m_parameters[s], s);
	}
	AlignAtSample(t, index);
}

void CVornicLinePathAligner::AlignAtSample(double t, uint64_t index)
{
	if (m_master == nullptr || m_follower == nullptr)
		return;
	CVornicBasicPath* master = m_master->BasicPath();
	CVornicBasicPath* follower = m_follower->BasicPath();
	if (master == nullptr || follower == nullptr)
		return;
	const CVornicMatrix world = m_master->LocalToWorldMatrix(true);
	if (m_applyFollowerRotation)
	{
		m_follower->SetLocalMatrix(CVornicMatrix());
		CVornicMatrix local = m_followerLocal;
		// The master's direction goes to world coordinates and then into the follower's frame as
		// the previous step left it. There it can be compared with the follower's own normal f,
		// and the rotation between the two is applied on the follower's side of the local matrix.
		CVornic3DVertex d = master->EvaluateDerivative(t, false);
		d.ModifyByTransformAsVector(world);
		d.ModifyByTransformAsVector(m_followerWorld.Inverse());
		const CVornic3DVertex f = follower->EvaluateNormal(0.5, false);
		local = local * CVornicMatrix::CreateRotation(f, d, CVornic3DVertex());
		m_follower->SetLocalMatrix(local);
		if (!m_normalRotationIgnored)
		{
			// The twist turns about -f.
			const double half = m_extraZRotation / 2.0;
			const double s = std::sin(half);
			// A quaternion takes half the angle, in radians: an extra rotation of π/2 gives a half
			// of π/4, with sine and cosine both about 0.7071.
			CVornicQuaternion twist(std::cos(half), -f.X() * s, -f.Y() * s, -f.Z() * s);
			const CVornicMatrix q = twist.ToMatrix();
			// This reads the follower's pivot transform, so the first rotation has to be set on
			// the follower beforehand.
			const CVornicMatrix second = calculate_second_rotation_angle(t);
			local = local * q * second;
			m_follower->SetLocalMatrix(local);
		}
	}
	const CVornicMatrix parentWorld = m_follower->LocalToWorldMatrix(false);
	// The pivot is read after the rotations, since they can move it; the shift then brings it
	// exactly to the master's point.
	const CVornic3DVertex pivot = TranslationOf(m_follower->GetPivotGlobalTransform());
	CVornic3DVertex p = master->Evaluate(t, false);
	p.ModifyByTransform(world);
	const CVornic3DVertex move = p - pivot;
	const CVornicMatrix translation = CVornicMatrix::CreateTranslation(move.X(), move.Y(), move.Z());
	// The move is in world coordinates, while the matrix is local. With parent P, translation T
	// and local L, the new local matrix is P⁻¹TPL, so the world result P·P⁻¹TPL comes to TPL, the
	// old placement shifted by T.
	m_follower->SetLocalMatrix(parentWorld.Inverse() * translation * parentWorld * m_follower->LocalMatrix());
	m_followerWorld = m_follower->LocalToWorldMatrix(true);
	m_followerLocal = m_follower->LocalMatrix();
	m_currentSample = index;
}

// Returns a rotation matrix, not an angle: it relates the follower's y axis to the master's
// normal, or its x axis to the direction of the centre of curvature. Another mode gives the
// identity.
CVornicMatrix CVornicLinePathAligner::calculate_second_rotation_angle(double t) const
{
	CVornicBasicPath* master = m_master->BasicPath();
	CVornic3DVertex v;
	CVornic3DVertex reference;
	switch (m_mode)
	{
	case eFollowerAlignmentMode_Normal:
		v = master->EvaluateNormal(t, false);
		reference = CVornic3DVertex(0, 1, 0);
		break;
	case eFollowerAlignmentMode_CurvatureCenter:
		v = master->EvaluateCenterOfCurvatureVector(t, false);
		reference = CVornic3DVertex(1, 0, 0);
		break;
	default:
		return CVornicMatrix();
	}
	v.ModifyByTransformAsVector(m_master->LocalToWorldMatrix(true));
	v.ModifyByTransformAsVector(m_follower->GetPivotGlobalTransform().Inverse());
	// Dropping the z part keeps the turn about the pivot's z axis, so it does not tilt the
	// follower. For example, (0.6, 0, 0.8) becomes (0.6, 0, 0) and normalizes to (1, 0, 0).
	v = v - CVornic3DVertex(0, 0, 1) * v.Z();
	v.Normalize();
	const CVornicMatrix pivot = m_follower->PivoteTransform();
	// The rotation was worked out in the pivot's frame; the pivot matrix and its inverse around it
	// carry it into the follower's own frame.
	return pivot * CVornicMatrix::CreateRotation(reference, v, CVornic3DVertex()) * pivot.Inverse();
}

} // namespace Vornic
