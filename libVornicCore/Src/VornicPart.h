#pragma once

#include "VornicArchivable.h"
#include "VornicTransformNode.h"

namespace Vornic
{

// A transform node of its own class. Copies made through the transform node are transform nodes.
class CVornicPart : public CVornicTransformNode
{
public:
	// A new part stored in the document; its node type stays the scene-node default.
	static CVornicPart* Create(CVornicDocument* document);

	CVornicPart();
	~CVornicPart() override;
};

// A block of simulation settings with fixed defaults and an archive record; the library gives
// the values no meaning beyond storing them.
class CVornicPhysicsParameters : public CVornicArchivable
{
public:
	CVornicPhysicsParameters();
	~CVornicPhysicsParameters() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	int m_solverMode = 2;
	int m_collisionMode = 0;
	int m_frameRate = 30;
	int m_solverIterations = 10;
	int m_subSteps = 1;
	int m_maxSubSteps = 30;
	double m_timeStep = 0.01;
	double m_duration = 5.0;
	double m_gravityX = 0;
	double m_gravityY = 0;
	double m_gravityZ = -9.8;
	double m_defaultMass = 1.0;
	double m_massScale = 1.0;
	double m_friction = 0.6;
	double m_restitution = 0.15;
	double m_collisionMargin = 0.04;
	bool m_debugDraw = false;
	bool m_useContinuousCollision = false;
	bool m_sleepingEnabled = false;
	bool m_useGroundPlane = false;
	bool m_limitSpeed = true;
	double m_maxSpeed = 200000.0;
	bool m_useDamping = true;
};

} // namespace Vornic
