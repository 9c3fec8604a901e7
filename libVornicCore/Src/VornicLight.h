#pragma once

#include "VornicEntity.h"
#include "VornicID.h"
#include "VornicSceneNode.h"

#include <map>
#include <set>
#include <vector>

namespace Vornic
{

class CVornicBasicLight;
class CVornicLightSource;

// A light of the document's light table: owns its basic light and keeps the IDs of the light
// sources that show it.
class CVornicLight : public CVornicEntity
{
public:
	CVornicLight();
	~CVornicLight() override;

	// A basic light of the named kind; a name of no kind leaves the light without one.
	static CVornicLight* Create(CVornicDocument* document, CVornicString lightType);

	enumEntityType EntityType() const override { return eEntityType_LIGHT; }
	CVornicString EntityTypeName() override;
	void MarkAsDeleted(bool deleted) override;
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	void RestoreFromCopy(CVornicDataMembersManager* snapshot) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	virtual CVornicString LightType() const;
	// A copy in document (null: the temporary document); the references are not copied.
	virtual CVornicLight* CreateCopy(CVornicDocument* document) const;

	bool LoadBasicLight(const CVornicBasicLight* light);
	CVornicBasicLight* BasicLight() const { return m_basicLight; }
	CVornicString UniqueName() const;
	void CopySharedBaseFrom(const CVornicLight* other);

	void InsertLightSourceReference(const CVornicLightSource* source);
	void RemoveLightSourceReference(const CVornicLightSource* source);
	unsigned int NumberOfLightSourcesReferencingThisLight() const { return static_cast<unsigned int>(m_sources.size()); }
	unsigned int NumberOfUndeletedLightSourcesReferencingThisLight() const;
	// Appends, in the set's order, each light source the set names that still exists.
	void GetLightSourcesReferencingThisLight(std::vector<CVornicLightSource*>& sources) const;
	// The same sources as their paths from the root (NodePathToRoot with the source itself).
	void GetLightSourcesReferencingThisLight(std::vector<CVornicNodePath>& paths) const;
	void ReplaceWith(CVornicLight* other);

private:
	CVornicString m_keptUniqueName;
	std::set<CVornicID> m_sources;
	CVornicBasicLight* m_basicLight = nullptr;
};

// The scene node that places a light in the tree.
class CVornicLightSource : public CVornicSceneNode
{
public:
	explicit CVornicLightSource(bool flag);
	~CVornicLightSource() override;

	static CVornicLightSource* Create(CVornicDocument* document, bool flag);

	enumEntityType EntityType() const override { return eEntityType_LIGHT_SOURCE; }
	CVornicString EntityTypeName() override;
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	void RestoreFromCopy(CVornicDataMembersManager* snapshot) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	void ListBoundingBoxes(std::vector<CVornicBoundingBox>& boxes, int flags) override;

	CVornicLight* Light() const;
	void SetLight(CVornicLight* light);
	CVornicLightSource* CreateDirectCopy(CVornicDocument* document, bool) const;
	// Gives the node its own copy of its light, shared among the nodes of one copy operation.
	void CreateDirectResourcesCopy(CVornicDocument* document, unsigned int mask);

	// Source light to its copy during one copy operation; emptied by the copying code.
	static std::map<CVornicLight*, CVornicLight*>& LightsMap();

private:
	CVornicID m_light;
};

} // namespace Vornic
