/*
 * Creates parts and stores them in a document, and passes the physics settings through an archive.
 * The same calls serve reading and writing, so their order is the stored format.
 */
#include "VornicPart.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

CVornicPart* CVornicPart::Create(CVornicDocument* document)
{
	auto* part = new CVornicPart();
	part->Store(document);
	return part;
}

CVornicPart::CVornicPart() = default;
CVornicPart::~CVornicPart() = default;

CVornicPhysicsParameters::CVornicPhysicsParameters() = default;
CVornicPhysicsParameters::~CVornicPhysicsParameters() = default;

bool CVornicPhysicsParameters::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	const unsigned int v = archive.Version();
	// An archive below this version leaves the members as they are, which is not a failure.
	if (v < 10313 || !archive.OnBegin())
		return true;
	// The chain stops at the first failure, so a failed read can leave earlier members already
	// replaced.
	if (!archive.ReadWrite(m_solverMode) || !archive.ReadWrite(m_collisionMode) || !archive.ReadWrite(m_timeStep) ||
		!archive.ReadWrite(m_duration) || !archive.ReadWrite(m_gravityX) || !archive.ReadWrite(m_gravityY) ||
		!archive.ReadWrite(m_gravityZ) || !archive.ReadWrite(m_solverIterations) || !archive.ReadWrite(m_subSteps) ||
		!archive.ReadWrite(m_frameRate) || !archive.ReadWrite(m_friction) || !archive.ReadWrite(m_defaultMass) ||
		!archive.ReadWrite(m_massScale) || !archive.ReadWrite(m_restitution) || !archive.ReadWrite(m_useContinuousCollision) ||
		!archive.ReadWrite(m_sleepingEnabled))
		return false;
	// Later additions follow in version order: 10350, for instance, has the speed pair but neither
	// ground plane nor damping.
	if (v >= 10318 && (!archive.ReadWrite(m_limitSpeed) || !archive.ReadWrite(m_maxSpeed)))
		return false;
	if (v >= 10400 && !archive.ReadWrite(m_useGroundPlane))
		return false;
	if (v >= 10408 && !archive.ReadWrite(m_useDamping))
		return false;
	return true;
}

} // namespace Vornic
