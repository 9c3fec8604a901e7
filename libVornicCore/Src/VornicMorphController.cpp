/*
 * Fits morphable objects to a pair of controllers after one of them has moved. The moved
 * controller finds its partner, then for each affected object compares the line between the two
 * controllers with the line between the two bound base vertices, all in world space. The distance
 * sets the weight of one morph target, and the angle gives a rotation that goes into the object's
 * local matrix. One message after the loop reports the changed objects.
 */
#include "VornicMorphController.h"

#include "VornicArchiveBase.h"
#include "VornicGeometry.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"
#include "VornicMorphingTable.h"
#include "VornicVerticiesTable.h"

#include <cmath>

namespace Vornic
{

namespace
{
// The angle cap is this truncated value of pi.
constexpr double kMaximumAngle = 3.1415926535;

// The translation sits in column 3, so matrices here act on column vectors and a product applies
// its rightmost factor first.
CVornic3DVertex Origin(const CVornicMatrix& m)
{
	return CVornic3DVertex(m.M(0, 3), m.M(1, 3), m.M(2, 3));
}

// Transforms a point, translation included; the bottom row is ignored, so the matrix must be
// affine.
CVornic3DVertex Carried(const CVornicMatrix& m, const CVornic3DVertex& p)
{
	return CVornic3DVertex(m.M(0, 0) * p.X() + m.M(0, 1) * p.Y() + m.M(0, 2) * p.Z() + m.M(0, 3),
		m.M(1, 0) * p.X() + m.M(1, 1) * p.Y() + m.M(1, 2) * p.Z() + m.M(1, 3),
		m.M(2, 0) * p.X() + m.M(2, 1) * p.Y() + m.M(2, 2) * p.Z() + m.M(2, 3));
}
} // namespace

CVornicMorphController::CVornicMorphController() = default;

CVornicMorphController::~CVornicMorphController() = default;

CVornicMorphController* CVornicMorphController::Create(CVornicDocument* document)
{
	auto* controller = new CVornicMorphController();
	controller->Store(document);
	return controller;
}

CVornicMorphController* CVornicMorphController::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornicMorphController* copy = Create(document);
	copy->m_vertexIndex = m_vertexIndex;
	copy->m_basicLength = m_basicLength;
	copy->SynchronizeWith(this);
	return copy;
}

bool CVornicMorphController::ApplyTransformChanges()
{
	const controllerType type = GetControllerType();
	if (type != eControllerType_FIRST && type != eControllerType_SECOND)
		return false;
	std::vector<CVornicControllerNode*> paired;
	ListPairedControllers(paired);
	// Exactly one partner of the other type is required, since the two roles below would otherwise
	// be ambiguous.
	auto* partner = paired.size() == 1 ? dynamic_cast<CVornicMorphController*>(paired.front()) : nullptr;
	if (partner == nullptr || partner->GetControllerType() == type)
		return false;
	CVornicMorphController* first = type == eControllerType_FIRST ? this : partner;
	CVornicMorphController* second = type == eControllerType_FIRST ? partner : this;
	const unsigned long iA = first->m_vertexIndex;
	const unsigned long iB = second->m_vertexIndex;
	// The rest length comes from the moved controller, so both of a pair need the same value to
	// give the same weights.
	const double basic = m_basicLength;

	std::vector<CVornicSceneNode*> transformed;
	std::vector<CVornicSceneNode*> affected;
	ListAffectedNodes(affected);
	for (CVornicSceneNode* node : affected)
	{
		auto* object = dynamic_cast<CVornic3DObject*>(node);
		CVornicGeometry* geometry = object != nullptr ? object->Geometry() : nullptr;
		CVornicVerticiesTable* base = geometry != nullptr ? geometry->VerticiesTable() : nullptr;
		CVornicMorphingTable* table = base != nullptr ? object->MorphingTable() : nullptr;
		if (table == nullptr)
			continue;
		// The target named "Length" in any letter case wins; without one, the first target serves.
		CVornicGeometry* lengthTarget = table->GetMorphGeometry(CVornicString(L"Length"));
		if (lengthTarget == nullptr)
			lengthTarget = table->GetMorphGeometry(0u);
		CVornicVerticiesTable* target = lengthTarget != nullptr ? lengthTarget->VerticiesTable() : nullptr;
		// Both bound vertices must exist in the base and in the target.
		if (target == nullptr || iA >= base->Size() || iB >= base->Size() || iA >= target->Size() || iB >= target->Size())
			continue;

		// Positions afresh for every object: an earlier update may have moved a controller.
		const CVornic3DVertex p = Origin(first->LocalToWorldMatrix(true));
		const CVornic3DVertex q = Origin(second->LocalToWorldMatrix(true));
		const CVornic3DVertex d = p - q;
		const CVornicMatrix w = object->LocalToWorldMatrix(true);
		const CVornic3DVertex a0 = Carried(w, *base->At(iA));
		const CVornic3DVertex b0 = Carried(w, *base->At(iB));
		const CVornic3DVertex e = a0 - b0;
		const CVornic3DVertex a1 = Carried(w, *target->At(iA));
		const CVornic3DVertex b1 = Carried(w, *target->At(iB));

		// A zero divisor keeps the previous weight, as does a negative or NaN quotient.
		const double divisor = (a1 - b1).Length() - basic;
		if (divisor != 0.0)
		{
			// Linear between rest and target length: with basic 10, a target length of 15 and
			// controllers 12 apart, the weight is 2 / 5 = 0.4. There is no upper limit, so a
			// distance of 20 gives 2.0.
			const double weight = (d.Length() - basic) / divisor;
			if (weight >= 0.0)
				table->SetMorphWeight(lengthTarget, weight);
		}

		// If either line has zero length this is 0 / 0, and the NaN is turned into "no rotation".
		// The clamp that follows keeps rounding just past 1 from making acos return NaN.
		double cosine = (d * e) / (d.Length() * e.Length());
		if (std::isnan(cosine))
			cosine = 1.0;
		cosine = std::max(-1.0, std::min(1.0, cosine));
		const double angle = std::max(0.0, std::min(kMaximumAngle, std::acos(cosine)));
		CVornic3DVertex axis = e ^ d;
		// Parallel lines have a zero cross product; the substitute axis avoids a division by zero.
		// The negated test also catches NaN.
		if (!(axis.Length2() > 0.0))
			axis = CVornic3DVertex(0, 0, 1);
		axis = axis / axis.Length();

		// The turn is made about the controller that did not move.
		const CVornicMatrix rotation = CVornicMatrix::DefineByRotation(angle, axis, type == eControllerType_FIRST ? q : p);
		CVornicMatrix shift;
		if (type == eControllerType_FIRST)
		{
			// Rotation alone need not bring the first vertex to its controller, so the remainder
			// becomes a shift: a vertex at (3,0,0) with the controller at (5,0,0) gives (2,0,0).
			const CVornic3DVertex v = Carried(rotation * w, *base->At(iA));
			shift = CVornicMatrix::CreateTranslation(p.X() - v.X(), p.Y() - v.Y(), p.Z() - v.Z());
		}
		transformed.push_back(object);
		const CVornicMatrix parentWorld = object->LocalToWorldMatrix(false);
		// The new world matrix is shift * rotation * w; the parent's inverse in front makes it
		// local.
		object->SetLocalMatrix(parentWorld.Inverse() * shift * rotation * w);
	}

	// Sent even when no object qualified; "affected" also holds the nodes skipped above.
	CVornicMessage message(CVornicString(L"eMessageType_UPDATE_MORPHS"));
	message.PerformSetNamedValue(CVornicString(L"UpdateTransform"), transformed);
	message.PerformSetNamedValue(CVornicString(L"UpdateMorphing"), affected);
	CVornicMessageManager::Instance()->DistributeMessage(message, CVornicString(L"file: Src/VornicMorphController, line #278"));
	return !transformed.empty();
}

bool CVornicMorphController::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// An archive that predates this data is no error: nothing is read and the members keep their
	// values.
	if (archive.Version() < kFirstVersion || !archive.OnBegin())
		return true;
	if (!CVornicControllerNode::ArchiveReadWrite(archive))
		return false;
	return archive.ReadWrite(m_basicLength) && archive.ReadWrite(m_vertexIndex);
}

} // namespace Vornic
