/*
 * Gives an annotation description a place in the scene, so that it can be hidden, deleted, copied
 * and stored like other nodes.
 */
#pragma once

#include "VornicBasicAnnotation.h"
#include "VornicPtr.h"
#include "VornicSceneNode.h"

namespace Vornic
{

// The scene-node entity of the annotation table that holds one annotation description.
class CVornicAnnotation : public CVornicSceneNode
{
public:
	static CVornicAnnotation* Create(CVornicDocument* document);

	CVornicAnnotation();
	~CVornicAnnotation() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	enumEntityType EntityType() const override;
	CVornicString EntityTypeName() override;
	void ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int mask) override;
	CVornicAnnotation* CreateDirectCopy(CVornicDocument* target, bool flag) const;
	void CreateDirectResourcesCopy(CVornicDocument* target, unsigned int mask);

	CVornicBasicAnnotation* GetBasicAnnotation() const { return m_basicAnnotation.get(); }
	// Replaces the description held so far.
	void SetBasicAnnotation(CVornicBasicAnnotation* annotation);

private:
	// May be null: a node from Create has no description until one is set or read, and the methods
	// test for that.
	CVornicPtr<CVornicBasicAnnotation> m_basicAnnotation;
};

} // namespace Vornic
