#pragma once

#include "VornicControllerNode.h"

namespace Vornic
{

// One of a pair of controllers (types 1 and 2) bound to two vertices of each object they drive.
// Moving either turns the driven objects (and, for type 1, shifts them) so that the line between
// the bound vertices follows the line between the controllers, and sets each object's length
// target weight from the controllers' distance.
class CVornicMorphController : public CVornicControllerNode
{
public:
	CVornicMorphController();
	~CVornicMorphController() override;

	static CVornicMorphController* Create(CVornicDocument* document);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	enumEntityType EntityType() const override { return eEntityType_MORPH_CONTROLLER; }
	// A controller with this one's vertex index and basic length, synchronised with this one.
	virtual CVornicMorphController* CreateDirectCopy(CVornicDocument* document, bool unused) const;
	// True when at least one object was updated; listeners hear "eMessageType_UPDATE_MORPHS".
	bool ApplyTransformChanges() override;

	void SetVertexIndex(unsigned int index) { m_vertexIndex = index; }
	unsigned int GetVertexIndex() const { return m_vertexIndex; }
	void SetBasicLength(double length) { m_basicLength = length; }
	double GetBasicLength() const { return m_basicLength; }

private:
	unsigned int m_vertexIndex = 0;
	double m_basicLength = 0.0;
};

} // namespace Vornic
