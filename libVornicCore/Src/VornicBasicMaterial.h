#pragma once

#include "VornicDataMembersManager.h"
#include "VornicString.h"

#include <vector>

namespace Vornic
{

class CVornicBasicGeneralMaterial;
class CVornicTexture;
class CVornicVariantValue;

// The abstract description of how a surface looks. Kinds answer MaterialType with a fixed name;
// further kinds join through registered creation functions keyed by that name.
class CVornicBasicMaterial : public CVornicDataMembersManager
{
public:
	using CreationFunction = CVornicBasicMaterial* (*)(CVornicString& typeName);

	CVornicBasicMaterial();
	CVornicBasicMaterial(const CVornicBasicMaterial& other);
	~CVornicBasicMaterial() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	virtual CVornicString MaterialType() const = 0;
	virtual void Clear();
	virtual CVornicBasicMaterial* CreateCopy() const = 0;
	virtual void ParameterChanged(CVornicString key, CVornicVariantValue& value) = 0;
	// A new blend of this material and other; the caller owns it.
	virtual CVornicBasicMaterial* Interpolate(CVornicBasicMaterial* other, double t, bool takeDiscreteFromThis);
	virtual void Emulate(CVornicBasicGeneralMaterial* source, bool texturesOnly, bool enabledTexturesOnly, bool unused);
	virtual CVornicBasicGeneralMaterial* ApproximateToVornicGeneralMaterial() const = 0;
	virtual void ListTextures(std::vector<CVornicTexture*>& out, bool includeEmpty);
	virtual void SetDefaultTexture(CVornicTexture texture);

	// "CVornicGeneralMaterial" or a registered kind; null for names no one knows.
	static CVornicBasicMaterial* CreateBasicMaterial(CVornicString typeName);
	static void RegisterBasicMaterialCreationFunction(CreationFunction function);
	static void Destroy(CVornicBasicMaterial* material);
	// The blend from a (t = 0) to b (t = 1), across kinds through the general material.
	static CVornicBasicMaterial* Interpolate(CVornicBasicMaterial* a, CVornicBasicMaterial* b, double t);
};

// A reflectable, archivable handle to a material description. The handle does not own what it
// holds except that reading replaces (and destroys) the held material.
class CVornicBasicMaterialPtr : public CVornicDataMembersManager
{
public:
	CVornicBasicMaterialPtr();
	CVornicBasicMaterialPtr(const CVornicBasicMaterialPtr& other);
	CVornicBasicMaterialPtr& operator=(const CVornicBasicMaterialPtr& other);
	~CVornicBasicMaterialPtr() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	CVornicBasicMaterial* Material() const { return m_material; }
	void SetMaterial(CVornicBasicMaterial* material) { m_material = material; }

private:
	CVornicBasicMaterial* m_material = nullptr;
};

// A record of two names; nothing in the library reads it.
struct MaterialAppearnaceTypeNames
{
	MaterialAppearnaceTypeNames(CVornicString first, CVornicString second)
		: m_first(first), m_second(second)
	{
	}
	CVornicString m_first;
	CVornicString m_second;
};

// The type-name record shared by the material entity and the handle: type name, general
// approximation, structure description, then the material itself.
bool WriteTypedBasicMaterial(CVornicArchiveBase* archive, CVornicBasicMaterial* material);
// Reads that record; a kind nobody knows is stepped over and its approximation kept. On success
// result holds a new material that the caller owns.
bool ReadTypedBasicMaterial(CVornicArchiveBase* archive, CVornicBasicMaterial*& result);

} // namespace Vornic
