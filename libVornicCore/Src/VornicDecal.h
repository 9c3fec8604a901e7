#pragma once

#include "Vornic3DVertex.h"
#include "VornicEntity.h"
#include "VornicID.h"
#include "VornicMatrix.h"
#include "VornicBoundingBox.h"
#include "VornicTexture.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;

// An image projected onto 3D objects: a texture and a mask with a placement, and the objects that
// show it. The decal follows its reference object, the first object that was given it.
class CVornicDecal : public CVornicEntity
{
public:
	CVornicDecal();
	~CVornicDecal() override;

	static CVornicDecal* Create(CVornicDocument* document);
	// A copy in document (null: the temporary document) without users or reference.
	CVornicDecal* CreateCopy(CVornicDocument* document) const;

	enumEntityType EntityType() const override { return eEntityType_DECAL; }
	CVornicString EntityTypeName() override;
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	void RestoreFromCopy(CVornicDataMembersManager* copy) override;
	// "Name", then the texture's members, then the mask texture's (each named "Mask File").
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	const CVornicTexture& Texture() const { return m_texture; }
	const CVornicTexture& MaskTexture() const { return m_maskTexture; }
	void SetTexture(const CVornicTexture& texture) { m_texture = texture; }
	void SetMaskTexture(const CVornicTexture& texture) { m_maskTexture = texture; }
	double AspectRatio() const { return m_aspectRatio; }
	void SetAspectRatio(double ratio) { m_aspectRatio = ratio; }
	const CVornicMatrix& LocalTransform() const { return m_localTransform; }
	void SetLocalTransform(const CVornicMatrix& matrix) { m_localTransform = matrix; }
	void SetProjectionPlane(const CVornic3DVertex& up, const CVornic3DVertex& right);
	CVornic3DVertex UpVector() const { return m_up; }
	CVornic3DVertex RightVector() const { return m_right; }
	const CVornicMatrix& ReferenceMatrix() const { return m_referenceMatrix; }
	CVornicID ReferenceObject() const { return m_reference; }

	void Add3DObjectToObjectsReferencingThisTable(CVornic3DObject* object);
	void Remove3DObjectFromObjectsReferencingThisDecal(CVornic3DObject* object);
	void List3DObjectsReferencingThisDecal(std::vector<CVornic3DObject*>& out) const;
	// How the reference object moved since it became the reference (identity without one); with
	// the flag, expressed in the reference frame.
	CVornicMatrix ComputeReference3DObjectModificationMatrix(bool inReferenceFrame) const;
	// The users' boxes brought back to where the decal was placed, optionally widened to the
	// aspect ratio and placed by the local transform.
	CVornicBoundingBox BoundingBox(bool applyLocalTransform, bool fitAspect) const;

private:
	void MakeReference(CVornic3DObject* object);

	std::set<CVornicID> m_users;
	CVornicTexture m_texture;
	CVornicTexture m_maskTexture;
	double m_aspectRatio = 4.0 / 3.0;
	CVornicMatrix m_localTransform;
	CVornic3DVertex m_up{0, 0, 1};
	CVornic3DVertex m_right{1, 0, 0};
	CVornicMatrix m_referenceMatrix;
	CVornicID m_reference;
};

} // namespace Vornic
