/*
 * Declares the text note annotation, which adds two flags to the points and plane held by its base
 * class.
 */
#pragma once

#include "VornicBasicAnnotation.h"

namespace Vornic
{

// A note at p0, with a leader from the annotated point p1 through p2 onwards.
class CVornicTextAnnotation : public CVornicBasicAnnotation
{
public:
	CVornicTextAnnotation();
	CVornicTextAnnotation(const CVornicTextAnnotation& other);
	~CVornicTextAnnotation() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void AsDrawing(CVornicDrawing& drawing) override;
	void ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction, CVornic3DVertex& normal) override;
	CVornicBasicAnnotation* CreateCopy() override;

	bool GetIsFixedSize() const { return m_fixedSize; }
	void SetIsFixedSize(bool fixed) { m_fixedSize = fixed; }
	bool GetIsLeaderDisplayed() const { return m_leaderDisplayed; }
	void SetIsLeaderDisplayed(bool displayed) { m_leaderDisplayed = displayed; }

private:
	// Archived after the base part and before m_leaderDisplayed; another order would no longer
	// match existing records.
	bool m_fixedSize = false;
	// While false, ComputeTextCoordinate takes the text direction from the plane, however many
	// points there are.
	bool m_leaderDisplayed = false;
};

} // namespace Vornic
