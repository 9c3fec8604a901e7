// Read-only questions about a document's scene: its nodes and roots, boxes, the materials,
// textures, cameras, paths and lights it uses, shared geometry definitions, billboards and the
// documents it reaches through document instances.

#include "Vornic3DObject.h"
#include "VornicBasicLight.h"
#include "VornicBasicMaterial.h"
#include "VornicBoundingBox.h"
#include "VornicCamera.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicGeometry.h"
#include "VornicLight.h"
#include "VornicLinePath.h"
#include "VornicMaterial.h"
#include "VornicMaterialVisitor.h"
#include "VornicNodePath.h"
#include "VornicNodeVisitor.h"
#include "VornicWalkBounds.h"
#include "VornicSceneNode.h"
#include "VornicTexture.h"
#include "VornicTransform.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <set>

namespace Vornic
{

namespace
{

// The tables whose entries are scene nodes, in listing order (document instances last).
constexpr enumEntityType kSceneNodeTables[] = {
	eEntityType_CAMERA,
	eEntityType_TRANSFORM_NODE,
	eEntityType_OBJECT,
	eEntityType_LIGHT_SOURCE,
	eEntityType_BSPLINE,
	eEntityType_CHAR3D,
	eEntityType_STRING3D,
	eEntityType_SECTION_PLANE,
	eEntityType_DECAL_OBJECT,
	eEntityType_ANNOTATION,
	eEntityType_BASIC_SHAPE_OBJECT,
	eEntityType_LINE_PATH,
	eEntityType_EMITTER,
	eEntityType_SKELETON_JOINT,
	eEntityType_MORPH_CONTROLLER,
	eEntityType_DOCUMENT_INSTANCE,
};

// The document's scene nodes, table by table; with recursive, each instance is followed by the
// nodes of the document it places.
void ListSceneNodes(const CVornicDocument* document, std::vector<CVornicSceneNode*>& out, bool recursive)
{
	for (enumEntityType type : kSceneNodeTables)
	{
		const unsigned int n = document->TableSize(type);
		// A table with one entry holds just its default, which is not listed.
		if (n <= 1)
			continue;
		for (unsigned int i = 1; i < n; ++i)
		{
			auto* node = dynamic_cast<CVornicSceneNode*>(document->EntityAt(type, i));
			// An entry of another class is passed over, but an empty slot is pushed as null, so
			// users of the list must test each node.
			if (node == nullptr && document->EntityAt(type, i) != nullptr)
				continue;
			out.push_back(node);
			if (!recursive || type != eEntityType_DOCUMENT_INSTANCE || node == nullptr)
				continue;
			CVornicDocument* placed = static_cast<CVornicDocumentInstance*>(node)->DefinitionDocument();
			// The scope lives as long as the recursive call. When it comes out false, the placed
			// document is not entered, while its instance node is already in the list.
			if (CVornicPlacementScope into(placed); into)
				ListSceneNodes(placed, out, true);
		}
	}
}

// Collects the nodes the walk reaches; a null node, a default entity, a deleted node (unless
// asked for) and a hidden node (unless asked for) prune their subtrees.
class CNodeVisitor : public CVornicNodeVisitor
{
public:
	CNodeVisitor(std::vector<CVornicSceneNode*>* nodes, bool includeHidden, bool includeDeleted)
		: m_nodes(nodes), m_includeHidden(includeHidden), m_includeDeleted(includeDeleted)
	{
	}
	bool Apply(CVornicSceneNode* node, CVornicMatrix&, CVornicSceneNode*) override
	{
		// The null test comes first because the others read the node. Returning false also keeps
		// the nodes below out, so a visible child of a hidden node is not collected unless hidden
		// nodes are asked for.
		if (node == nullptr || node->IsDefault() || (node->IsDeleted() && !m_includeDeleted) || (node->IsHidden() && !m_includeHidden))
			return false;
		m_nodes->push_back(node);
		return true;
	}

private:
	// Borrowed from the caller, and must outlive the walk.
	std::vector<CVornicSceneNode*>* m_nodes;
	bool m_includeHidden;
	bool m_includeDeleted;
};

// Groups the live 3D objects of a walk by their geometry definition key.
class CVornicList3DObjectsSharingGeometyDefinitionIDVisitor : public CVornicNodeVisitor
{
public:
	explicit CVornicList3DObjectsSharingGeometyDefinitionIDVisitor(std::vector<std::vector<CVornic3DObject*>>* groups) : m_groups(groups) {}
	bool Apply(CVornicSceneNode* node, CVornicMatrix&, CVornicSceneNode*) override
	{
		if (node == nullptr)
			return true;
		// A deleted object takes its whole subtree out of the grouping; hidden ones are grouped
		// like the others, as the flags below stand.
		if ((m_skipDeleted && node->IsDeleted()) || (m_skipHidden && node->IsHidden()))
			return false;
		if (auto* object = dynamic_cast<CVornic3DObject*>(node))
		{
			const CVornicString key = object->GeometyDefinitionID();
			auto found = m_keys.find(key);
			// A new key gets the index its group is about to have, and the push below creates that
			// group. With an empty vector the first key gets 0; a second object with that key
			// finds index 0 below the size 1 and joins the group.
			if (found == m_keys.end())
				found = m_keys.emplace(key, m_groups->size()).first;
			if (found->second >= m_groups->size())
				m_groups->push_back({object});
			else
				(*m_groups)[found->second].push_back(object);
		}
		return true;
	}

private:
	// Maps a key to an index in the group vector. It knows just the keys of this walk, so groups
	// the caller's vector held before are neither joined nor changed.
	std::map<CVornicString, uint64_t> m_keys;
	std::vector<std::vector<CVornic3DObject*>>* m_groups;
	bool m_skipHidden = false;
	bool m_skipDeleted = true;
};

// Collects the entities of one kind from below all roots into a working list, then appends those
// that are of class Kind and pass the deletion test. The type selects the entities and the cast
// gives them their class, so both must name the same kind.
template <typename Kind>
void ListReferencedOfKind(const CVornicDocument* document, std::vector<Kind*>& out, bool skipDeleted, enumEntityType type)
{
	CVornicPlacementScope scope(document);
	std::vector<CVornicSceneNode*> roots;
	document->ListRootSceneNodes(roots);
	std::vector<CVornicEntity*> working;
	for (CVornicSceneNode* root : roots)
	{
		// The entities of the kind below the root (through placed documents); the root itself last.
		root->ListAllReferencedEntities(working, static_cast<unsigned int>(type));
		if (root->EntityType() == type && !(root->IsDeleted() && skipDeleted))
			working.push_back(root);
	}
	for (CVornicEntity* found : working)
		if (auto* entity = dynamic_cast<Kind*>(found); entity != nullptr && !(entity->IsDeleted() && skipDeleted))
			out.push_back(entity);
}

// Keeps the order in which documents are first found and ignores null. The search also covers what
// the vector held before, so a caller can start with documents of its own.
void AddDocument(std::vector<CVornicDocument*>& documents, CVornicDocument* document)
{
	if (document != nullptr && std::find(documents.begin(), documents.end(), document) == documents.end())
		documents.push_back(document);
}

} // namespace

// The result is appended in the order of the tables above and may contain null entries.
void CVornicDocument::ListAllSceneNodes(std::vector<CVornicSceneNode*>& out, bool recursive) const
{
	ListSceneNodes(this, out, recursive);
}

// A root is a node without a parent, whatever its state: deleted and hidden roots are listed too,
// and callers that do not want them test for it. Null entries are dropped here, so the roots can
// be used without a null test.
void CVornicDocument::ListRootSceneNodes(std::vector<CVornicSceneNode*>& out) const
{
	std::vector<CVornicSceneNode*> nodes;
	ListAllSceneNodes(nodes, false);
	for (CVornicSceneNode* node : nodes)
		if (node != nullptr && node->Parent(false) == nullptr)
			out.push_back(node);
}

unsigned int CVornicDocument::getNumRootSceneNodes() const
{
	std::vector<CVornicSceneNode*> roots;
	ListRootSceneNodes(roots);
	return static_cast<unsigned int>(roots.size());
}

// Copies at most as many roots as the array has room for and returns the number copied: with 5
// roots and a capacity of 3, the first 3 are written and 3 is returned. The full number comes from
// getNumRootSceneNodes.
unsigned int CVornicDocument::getRootSceneNodes(CVornicSceneNode** roots, unsigned int capacity) const
{
	if (roots == nullptr)
		return 0;
	std::vector<CVornicSceneNode*> list;
	ListRootSceneNodes(list);
	const unsigned int n = std::min(capacity, static_cast<unsigned int>(list.size()));
	std::copy(list.begin(), list.begin() + n, roots);
	return n;
}

void CVornicDocument::ListBoundingBoxes(std::vector<CVornicBoundingBox>& boxes, int excludedTypes) const
{
	CVornicPlacementScope scope(this);
	if (!scope)
		return;
	std::vector<CVornicSceneNode*> roots;
	ListRootSceneNodes(roots);
	for (CVornicSceneNode* root : roots)
	{
		if (root->IsDeleted() || root->IsHidden())
			continue;
		// The root's own transform must apply just to the boxes this root adds. If the vector
		// holds 4 boxes and the root adds 2, the transform starts at index 4 and leaves the boxes
		// of earlier roots and of the caller alone.
		const size_t first = boxes.size();
		root->ListBoundingBoxes(boxes, excludedTypes);
		CVornicBoundingBox::ModifyByTransform(boxes, root->LocalTransform(), static_cast<unsigned long>(first));
	}
}

CVornicBoundingBox CVornicDocument::BoundingBox(int excludedTypes) const
{
	std::vector<CVornicBoundingBox> boxes;
	ListBoundingBoxes(boxes, excludedTypes);
	CVornicBoundingBox result;
	for (const CVornicBoundingBox& box : boxes)
		result.Include(box);
	// Validity is set only when there was a box to include; a scene without boxes returns the
	// result as it was constructed.
	if (!boxes.empty())
		result.MarkAsValid(true);
	return result;
}

void CVornicDocument::ListAllReferencedMaterials(std::vector<CVornicMaterial*>& out, bool skipDeleted, bool usedOnly) const
{
	CVornicMaterialVisitor visitor(skipDeleted, usedOnly);
	// The traversal takes a non-const document, hence the cast in this and the other const
	// queries.
	TraverseDocumentWith(visitor, const_cast<CVornicDocument*>(this));
	out.insert(out.end(), visitor.Materials().begin(), visitor.Materials().end());
}

void CVornicDocument::ListAllReferencedTextures(std::vector<CVornicTexture*>& out, bool includeEmpty, bool skipDeleted, bool usedOnly) const
{
	std::vector<CVornicMaterial*> materials;
	ListAllReferencedMaterials(materials, skipDeleted, usedOnly);
	// Works material by material, so a material without a basic material adds nothing.
	for (CVornicMaterial* material : materials)
		if (material != nullptr && material->BasicMaterial() != nullptr)
			material->BasicMaterial()->ListTextures(out, includeEmpty);
}

// Maps textures by value to the materials that use them. Equal textures from several materials
// stay separate entries under equal keys, so one lookup finds all those materials.
void CVornicDocument::ListAllReferencedTextures(std::multimap<CVornicTexture, CVornicMaterial*>& textures, bool includeEmpty, bool skipDeleted,
	bool usedOnly) const
{
	std::vector<CVornicMaterial*> materials;
	// Either flag switches on both filters here: skipDeleted alone also limits the result to used
	// materials. The overload above passes the two on separately.
	const bool flag = skipDeleted || usedOnly;
	ListAllReferencedMaterials(materials, flag, flag);
	for (CVornicMaterial* material : materials)
	{
		if (material == nullptr || material->BasicMaterial() == nullptr)
			continue;
		std::vector<CVornicTexture*> slots;
		material->BasicMaterial()->ListTextures(slots, includeEmpty);
		// The key is a copy of the texture, so the map does not point into the materials.
		for (CVornicTexture* texture : slots)
			if (texture != nullptr)
				textures.emplace(*texture, material);
	}
}

void CVornicDocument::ListAllReferencedCams(std::vector<CVornicCamera*>& out, bool skipDeleted) const
{
	ListReferencedOfKind(this, out, skipDeleted, eEntityType_CAMERA);
}

void CVornicDocument::ListAllReferencedPaths(std::vector<CVornicLinePath*>& out, bool skipDeleted) const
{
	ListReferencedOfKind(this, out, skipDeleted, eEntityType_LINE_PATH);
}

void CVornicDocument::ListAllReferencedLights(std::vector<CVornicLightSource*>& out, bool skipDeleted) const
{
	ListReferencedOfKind(this, out, skipDeleted, eEntityType_LIGHT_SOURCE);
}

void CVornicDocument::ListAllReferencedShownAreaLightPaths(std::vector<CVornicNodePath>& paths, bool skipDeleted) const
{
	// The result replaces what the vector held, unlike the listings above, which append.
	paths.clear();
	std::vector<CVornicLightSource*> sources;
	ListAllReferencedLights(sources, skipDeleted);
	for (CVornicLightSource* source : sources)
	{
		if (source == nullptr || source->IsHidden())
			continue;
		CVornicLight* light = source->Light();
		if (light == nullptr)
			continue;
		// The cast also accepts classes derived from the area light; the comparison of the type
		// name narrows the result to the area light itself. Portals are left out.
		auto* area = dynamic_cast<CVornicBasicAreaLight*>(light->BasicLight());
		if (area == nullptr || area->IsPortal() || light->LightType() != CVornicString(L"CVornicBasicAreaLight"))
			continue;
		paths.push_back(source->NodePathToRoot(true));
	}
}

void CVornicDocument::ListAllReferencedSceneNodes(std::vector<CVornicSceneNode*>& out, bool includeHidden, bool includeDeleted) const
{
	CNodeVisitor visitor(&out, includeHidden, includeDeleted);
	TraverseDocumentWith(visitor, const_cast<CVornicDocument*>(this));
}

// Stops at the first root that has visible vertices. A deleted or hidden root is not asked at all,
// whatever lies below it.
bool CVornicDocument::HasVisibleVerticies() const
{
	CVornicPlacementScope scope(this);
	if (!scope)
		return false;
	std::vector<CVornicSceneNode*> roots;
	ListRootSceneNodes(roots);
	for (CVornicSceneNode* root : roots)
		if (!root->IsDeleted() && !root->IsHidden() && root->HasVisibleVerticies())
			return true;
	return false;
}

void CVornicDocument::List3DObjectsSharingGeometyDefinitionID(std::vector<std::vector<CVornic3DObject*>>& groups) const
{
	CVornicList3DObjectsSharingGeometyDefinitionIDVisitor visitor(&groups);
	TraverseDocumentWith(visitor, const_cast<CVornicDocument*>(this));
}

void CVornicDocument::ListAllSceneBillboards(std::vector<CVornicSceneNode*>& out) const
{
	std::vector<CVornicSceneNode*> nodes;
	// With both flags false, a billboard below a hidden or deleted node is not listed.
	CNodeVisitor visitor(&nodes, false, false);
	TraverseDocumentWith(visitor, const_cast<CVornicDocument*>(this));
	for (CVornicSceneNode* node : nodes)
		if (auto* object = dynamic_cast<CVornic3DObject*>(node); object != nullptr && object->IsBillboard())
			out.push_back(node);
}

// Gathers the owners of the nodes, the geometries and the materials in use, since a node may refer
// to a geometry or material of another document. This document itself is added only if one of
// these belongs to it.
void CVornicDocument::ListReachableDocuments(std::vector<CVornicDocument*>& documents) const
{
	std::vector<CVornicSceneNode*> nodes;
	// Hidden nodes count, as their documents are still needed; deleted ones are pruned.
	CNodeVisitor visitor(&nodes, true, false);
	TraverseDocumentWith(visitor, const_cast<CVornicDocument*>(this));
	for (CVornicSceneNode* node : nodes)
		AddDocument(documents, node->Document());
	// The documents that own the geometries the scene references.
	std::vector<CVornicEntity*> geometries;
	ListAllReferencedEntities(geometries, eEntityType_GEOMETRY);
	for (CVornicEntity* geometry : geometries)
		AddDocument(documents, geometry->Document());
	std::vector<CVornicMaterial*> materials;
	ListAllReferencedMaterials(materials, true, true);
	for (CVornicMaterial* material : materials)
		AddDocument(documents, material->Document());
}

} // namespace Vornic
