#pragma once

#include "VornicAction.h"
#include "VornicBehavior.h"
#include "VornicEntity.h"
#include "VornicMatrix.h"
#include "VornicMetaData.h"
#include "VornicNodePath.h"
#include "VornicPtr.h"
#include "VornicWalkBounds.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornic3DVertex;
class CVornicBasicHelper;
class CVornicBoundingBox;
class CVornicControllerNode;
class CVornicDecal;
class CVornicGeometry;
class CVornicHelper;
class CVornicLight;
class CVornicMaterial;
class CVornicSkeletonJoint;
class CVornicSolidHint;
class CVornicString3DInfo;
class CVornicTransform;

enum enumNodeType : int
{
	eNodeType_PART = 0,
	eNodeType_ASSEMBLY = 1,
	eNodeType_TRANSFORM = 2,
};

// The base of every node of a document's scene tree. Parent, children and local transform are
// held as IDs and resolved at each use, so that nodes, transforms and children can be stored,
// deleted, undeleted, copied and archived independently. A document instance places the scene of
// another document; walks that cross instances say so with their crossInstances flag.
//
// Trees are kept acyclic: a parent or child that would close a loop is refused, and every walk
// keeps a visited set and the shared depth bound (CVornicWalkLevel), and enters placed documents
// through CVornicPlacementScope, so a damaged file cannot make one endless.
class CVornicSceneNode : public CVornicEntity
{
public:
	using enumNodeType = Vornic::enumNodeType;

	// The deepest chain any walk follows.
	static constexpr int kMaxTreeDepth = CVornicWalkLevel::kMaximumDepth;

	CVornicSceneNode();
	// Non-renderable geometry (camera, emitter, path outlines) starts shown; other nodes have none.
	explicit CVornicSceneNode(bool hasNonRenderableGeometry);
	~CVornicSceneNode() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	// The entity's members, then "Hide Geometry" for a node with non-renderable geometry.
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	CVornicString EntityTypeName() override;
	// Marks the node, its transform ID and its child IDs (which propagate); nothing when unchanged.
	void MarkAsDeleted(bool deleted) override;

	// Scene nodes share no base data: this does nothing (it hides the entity's name copy, so that a
	// call on two nodes leaves the names alone).
	void CopySharedBaseFrom(const CVornicSceneNode*) {}

	// Identity and type.
	enumNodeType NodeType() const { return m_nodeType; }
	void SetNodeType(enumNodeType type) { m_nodeType = type; }
	bool IsAssembly() const { return m_nodeType == eNodeType_ASSEMBLY; }
	bool IsPart() const { return m_nodeType == eNodeType_PART; }
	void SetNodeTypeAssembly() { m_nodeType = eNodeType_ASSEMBLY; }
	void SetNodeTypePart() { m_nodeType = eNodeType_PART; }
	int Tag() const { return m_tag; }
	void SetTag(int tag) { m_tag = tag; }
	CVornicSceneNode* GetOriginalNode() const { return m_originalNode; }
	CVornicMetaData& MetaData() { return m_metaData; }
	const CVornicMetaData& MetaData() const { return m_metaData; }

	// Hierarchy.
	// The parent; for a root with crossInstances, the first instance that places its document.
	CVornicSceneNode* Parent(bool crossInstances) const;
	const CVornicID& ParentID() const { return m_parent; }
	// Moves the node under parent (null: makes it a root) and returns the new parent ID. A parent
	// that is the node itself or lies below it is refused: nothing changes.
	CVornicID SetParent(CVornicSceneNode* parent);
	// Appends the child's ID (duplicates allowed); the child's parent ID is not set. A child that
	// is this node or one of its ancestors is refused.
	void AddChild(const CVornicSceneNode* child);
	void RemoveChild(const CVornicSceneNode* child);
	int ChildIndex(const CVornicSceneNode* child) const;
	// Moves the child to the position among the children, clamped to the first and last.
	void PlaceChild(const CVornicSceneNode* child, int position);
	// Appends the children that resolve, then for a document instance with crossInstances the
	// root nodes of its definition document.
	void Children(std::vector<CVornicSceneNode*>& out, bool crossInstances) const;
	// The same for a walk that goes below the children: the placed document is entered in into for
	// as long as the walk keeps it, and adds no roots when the walk may not enter it.
	void Children(std::vector<CVornicSceneNode*>& out, bool crossInstances, std::optional<CVornicPlacementScope>& into) const;
	int getNumChildren(bool crossInstances) const;
	// Writes the nodes Children would list into the caller's array, at most capacity of them, and
	// answers how many it wrote (0 for a null array). The capacity keeps a short array from being
	// written past its end.
	int getChildren(CVornicSceneNode** out, int capacity, bool crossInstances) const;
	// Entries of the child-ID list, unresolvable ones included.
	int ChildrenCount() const { return static_cast<int>(m_children.size()); }
	const std::vector<CVornicID>& ChildIDs() const { return m_children; }
	// The nodes from the topmost ancestor (through document instances) down to this node.
	CVornicNodePath NodePathToRoot(bool includeSelf) const;
	void NodePathToRoot(std::vector<CVornicSceneNode*>& path, bool includeSelf) const;
	// Every descendant without entering document instances: the children, then the first child's
	// descendants, then the second's, and so on.
	std::vector<CVornicSceneNode*> ListAllChildrenTrees() const;
	bool IsChildOf(CVornicSceneNode* node, bool includeSelf) const;

	// Placement.
	// Counts the reference on the new transform and releases the old one; a transform of the
	// temporary document is copied into the node's own document first.
	void SetLocalTransform(CVornicTransform* transform);
	CVornicTransform* LocalTransform() const;
	const CVornicID& LocalTransformID() const { return m_localTransform; }
	// Loads the matrix into the node's transform, which is created when the node has none.
	void SetLocalMatrix(const CVornicMatrix& matrix);
	CVornicMatrix LocalMatrix() const;
	// A new transform of the temporary document with the world matrix through parent IDs.
	CVornicTransform* CalculateTransform() const;
	// m x the world matrix through parent IDs.
	CVornicMatrix CalculateTransformIncluding(const CVornicMatrix& m) const;
	// t x CalculateTransform(), a temporary-document transform.
	CVornicTransform* CalculateTransformIncluding(const CVornicTransform* t) const;
	// The product along the path to the root through instances, with or without the node's own.
	CVornicMatrix LocalToWorldMatrix(bool includeOwn) const;
	// Products of the local matrices along a root-first list, with and without the last node's.
	static CVornicMatrix ComputeNodePathFinalTransform(const std::vector<CVornicSceneNode*>& path);
	static CVornicMatrix ComputeNodePathPreFinalTransform(const std::vector<CVornicSceneNode*>& path);

	// Pivot: relative to the node while not fixed, in world space while fixed.
	void SetPivoteTransform(const CVornicMatrix& pivot) { m_pivot = pivot; }
	CVornicMatrix PivoteTransform() const { return m_pivot; }
	bool IsPivotDefault() const { return m_pivotDefault; }
	void SetPivotDefault(bool isDefault) { m_pivotDefault = isDefault; }
	bool IsPivotFixed() const { return m_pivotFixed; }
	void FixPivot(bool fix);
	CVornicMatrix GetPivotGlobalTransform() const;

	// Boxes of the content in the node's own coordinates; the mask names kinds left out.
	virtual void ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int excludedTypes);
	CVornicBoundingBox BoundingBox(bool applyOwnTransform, int excludedTypes);

	// Flags.
	bool IsHidden() const { return m_hidden; }
	void Hide() { m_hidden = true; }
	void UnHide() { m_hidden = false; }
	bool IsFixed() const { return m_fixed; }
	void Fix() { m_fixed = true; }
	void UnFix() { m_fixed = false; }
	bool HasNonRenderableGeometry() const { return m_hasNonRenderableGeometry; }
	bool IsNonRenderableGeometryHidden() const { return m_nonRenderableGeometryHidden; }
	void HideNonRenderableGeometry(bool hide) { m_nonRenderableGeometryHidden = hide; }
	bool IsVisibleInObjectTree() const { return m_visibleInObjectTree; }
	void SetVisibilityInObjectTree(bool visible, bool recursive);
	bool HasAHiddenDescendantChild(bool crossInstances) const;

	// Helpers, numbered by their position in the list.
	virtual CVornicHelper* AddNewHelper(CVornicPtr<CVornicBasicHelper> shape);
	void ClearHelpersList();
	CVornicHelper* Helper(int number) const;
	void ListHelpers(std::vector<CVornicHelper*>& out) const;

	// Behaviours, held by reference in the node's table.
	void AddBehavior(CVornicBehavior* behavior);
	// The behaviour is deleted when the table held its last reference.
	void RemoveBehavior(CVornicBehavior* behavior);
	// ownOnly false: the behaviours of every shown node of the subtree.
	void ListBehaviors(std::vector<CVornicBehavior*>& out, bool ownOnly);
	CVornicBehaviorsTable& BehaviorsTable() { return m_behaviors; }

	CVornicAction GetAction() const { return m_action; }
	void SetAction(const CVornicAction& action) { m_action = action; }

	void AddControllerNode(CVornicControllerNode* controller);
	void RemoveControllerNode(CVornicControllerNode* controller);
	void ListControllerNodes(std::vector<CVornicControllerNode*>& out) const;
	bool IsAffectedByControllerNodes() const { return !m_controllers.empty(); }

	void SolidHintSet(const CVornicSolidHint& hint);
	bool SolidHintGet(CVornicSolidHint& out) const;
	void SolidHintRemove();

	// Skeleton queries, up through parent IDs.
	CVornicSkeletonJoint* GetNearestJointParent() const;
	CVornicSkeletonJoint* GetMySkeletonRoot() const;
	virtual bool isFlex() const;

	// Copies. A derived class makes a node of its own class with its own data in the document,
	// and copies the resources only it knows for the entity-type mask.
	virtual CVornicSceneNode* CreateDirectCopy(CVornicDocument* document, bool flag) const;
	virtual void CreateDirectResourcesCopy(CVornicDocument* document, unsigned int typeMask);

	// Tree operations.
	// The copy of this node and its live subtree under newParent (null: the node's document);
	// resetTables empties the node, document, 3D-string ID and action copy tables first.
	CVornicSceneNode* CreateTreeCopy(CVornicDocument* document, CVornicSceneNode* newParent, bool resetTables);
	// A tree copy whose top node has a transform of its own.
	CVornicSceneNode* CreateInstance(CVornicDocument* document, CVornicSceneNode* newParent);
	// Copies the subtree's transforms, materials and decals (and what the classes add) into the
	// document, once per original; false when the mask names none of the three.
	bool CreateReferencedResourcesCopy(CVornicDocument* document, unsigned int typeMask, bool resetTables);
	// Takes over the other node's place, transform, flags and children; the other is deleted.
	void ReplaceSceneNode(CVornicSceneNode* other);
	// The entities of the mask below this node, through document instances (each placed document
	// once); the node itself is not listed. The list form appends in the order found, each once.
	void ListAllReferencedEntities(std::set<CVornicEntity*>& out, unsigned int typeMask) const;
	void ListAllReferencedEntities(std::vector<CVornicEntity*>& out, unsigned int typeMask) const;
	void ListAllReferencedSceneNodes(std::vector<CVornicSceneNode*>& out) const;
	bool HasVisibleVerticies() const;
	// The smallest signed distance of the subtree's points (carried by m) to the plane; the point
	// at that distance (the mean of ties) and how many points share it.
	double ComputeDistanceToPlane(CVornic3DVertex& planePoint, CVornic3DVertex& planeNormal, CVornicMatrix& m, CVornic3DVertex* closestPoint,
		int* pointCount);
	static double ComputeDistanceToPlane(std::vector<CVornicNodePath>& paths, CVornic3DVertex& planePoint, CVornic3DVertex& planeNormal,
		CVornic3DVertex* closestPoint, int* pointCount, bool skipFixed);
	// The path to the deepest node above the end nodes of all paths (see the .cpp for grouping nodes).
	static CVornicNodePath NearestCommonParent(std::vector<CVornicNodePath> paths);
	void CleanUpTree(std::vector<CVornicSceneNode*>& out);
	void SeperateInstances(std::vector<CVornicSceneNode*>& nodes, std::vector<CVornicTransform*>& transforms);
	void ListSubsiding2Dand3Dobjects(std::vector<CVornic3DObject*>& meshes, std::vector<CVornic3DObject*>& others);
	void VerticesAndPolygonsAndPolyLinesCount(long& vertices, long& polygons, long& polylines);

	// The class-wide tables that pair originals with their copies during one copy pass.
	static std::map<CVornicDocument*, CVornicDocument*> documentsProcessed;
	static std::map<CVornicTransform*, CVornicTransform*> transformsMap;
	static std::map<CVornicMaterial*, CVornicMaterial*> materialsMap;
	static std::map<CVornicLight*, CVornicLight*>& lightsMap;
	static std::map<CVornicGeometry*, CVornicGeometry*> geometriesMap;
	static std::map<CVornicDecal*, CVornicDecal*> decalsMap;
	static std::map<CVornicID, CVornicID>& m_string3DIDsMap;
	static std::map<CVornicString3DInfo*, CVornicString3DInfo*>& m_string3DInfosMap;
	static std::map<CVornicSceneNode*, CVornicSceneNode*> nodesMap;
	static std::vector<CVornicAction*> actionsList;
	// The version that gates the older fields of records read: the container's file version while
	// it reads a scene file, the archive's own version for any other read.
	static unsigned int RecordFileVersion(const CVornicArchiveBase* archive);

	// Copies out the tables; null pointers (and the tables themselves) are passed over.
	static void GetLastCopyData(std::map<CVornicDocument*, CVornicDocument*>* documents, std::map<CVornicTransform*, CVornicTransform*>* transforms,
		std::map<CVornicMaterial*, CVornicMaterial*>* materials, std::map<CVornicGeometry*, CVornicGeometry*>* geometries,
		std::map<CVornicLight*, CVornicLight*>* lights, std::map<CVornicDecal*, CVornicDecal*>* decals,
		std::map<CVornicID, CVornicID>* string3DIDs, std::map<CVornicString3DInfo*, CVornicString3DInfo*>* string3DInfos,
		std::map<CVornicSceneNode*, CVornicSceneNode*>* nodes, std::vector<CVornicAction*>* actions);
	// Empties every copy table (used when a copy pass is abandoned or the library is reset).
	static void ResetCopyTables();

private:
	bool IsAncestorOrSelf(const CVornicSceneNode* node) const;
	bool ReachesByChildren(const CVornicSceneNode* node) const;
	bool WouldCloseLoop(const CVornicSceneNode* parent, const CVornicSceneNode* child) const;
	void CollectDescendants(std::vector<CVornicSceneNode*>& out, std::set<const CVornicSceneNode*>& visited) const;
	CVornicSceneNode* CopyTree(CVornicDocument* document, CVornicSceneNode* newParent, bool resetTables);
	bool CopyResources(CVornicDocument* document, unsigned int typeMask);
	void CollectReferencedEntities(std::set<CVornicEntity*>& found, std::vector<CVornicEntity*>* order, unsigned int typeMask,
		std::set<CVornicDocument*>& documents, std::set<const CVornicSceneNode*>& visited) const;
	double DistanceToPlane(CVornic3DVertex& planePoint, CVornic3DVertex& planeNormal, const CVornicMatrix& m, CVornic3DVertex* closestPoint,
		int* pointCount);
	bool VisibleVerticies(std::set<const CVornicSceneNode*>& visited) const;
	bool HiddenDescendant(bool crossInstances, std::set<const CVornicSceneNode*>& visited) const;
	void SetObjectTreeVisibility(bool visible);

	CVornicMetaData m_metaData;
	CVornicID m_parent;
	CVornicID m_localTransform;
	std::vector<CVornicID> m_children;
	CVornicMatrix m_pivot;
	enumNodeType m_nodeType = eNodeType_TRANSFORM;
	bool m_hidden = false;
	bool m_fixed = false;
	bool m_pivotDefault = true;
	bool m_hasNonRenderableGeometry = false;
	bool m_nonRenderableGeometryHidden = true;
	bool m_pivotFixed = false;
	bool m_visibleInObjectTree = true;
	int m_tag = -1;
	CVornicBehaviorsTable m_behaviors;
	CVornicAction m_action;
	std::unique_ptr<std::vector<CVornicPtr<CVornicHelper>>> m_helpers;
	std::unique_ptr<CVornicSolidHint> m_solidHint;
	CVornicSceneNode* m_originalNode = nullptr;
	// Insertion order (pointer order would differ from run to run).
	std::vector<CVornicControllerNode*> m_controllers;
};

// Merges one candidate point into a running minimum: a smaller distance replaces it, an equal one
// joins it as the count-weighted mean.
void FindClosestVertexAndMinimumDistance(double& d, double& minimum, CVornic3DVertex& point, CVornic3DVertex& closest, int& n, int& count);

} // namespace Vornic
