// Scene node operations on whole subtrees: copies, replacement, listings, plane distances and
// the walks done by node visitors.

#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "Vornic3DVertex.h"
#include "VornicCamera.h"
#include "VornicBasicPath.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicHelper.h"
#include "VornicLight.h"
#include "VornicLinePath.h"
#include "VornicLoop.h"
#include "VornicLoops.h"
#include "VornicMaterial.h"
#include "VornicNodeVisitor.h"
#include "VornicPolygonsTable.h"
#include "VornicSceneNode.h"
#include "VornicSolidHint.h"
#include "VornicString3D.h"
#include "VornicTransform.h"
#include "VornicTreeCleaner.h"
#include "VornicVerticiesTable.h"

#include <algorithm>

namespace Vornic
{

// Source-to-copy tables, filled while trees and resources are copied and read afterwards through
// GetLastCopyData. They are static, so all nodes share them: a call with resetTables discards
// earlier entries, and two copies must not run at the same time. The tables hold plain pointers
// and own nothing.
std::map<CVornicDocument*, CVornicDocument*> CVornicSceneNode::documentsProcessed;
std::map<CVornicTransform*, CVornicTransform*> CVornicSceneNode::transformsMap;
std::map<CVornicMaterial*, CVornicMaterial*> CVornicSceneNode::materialsMap;
// A reference to the table kept by CVornicLightSource, so clearing it here clears it there too;
// the two string maps below are bound to CVornicString3D in the same way.
std::map<CVornicLight*, CVornicLight*>& CVornicSceneNode::lightsMap = CVornicLightSource::LightsMap();
std::map<CVornicGeometry*, CVornicGeometry*> CVornicSceneNode::geometriesMap;
std::map<CVornicDecal*, CVornicDecal*> CVornicSceneNode::decalsMap;
std::map<CVornicID, CVornicID>& CVornicSceneNode::m_string3DIDsMap = CVornicString3D::String3DIDsMap();
std::map<CVornicString3DInfo*, CVornicString3DInfo*>& CVornicSceneNode::m_string3DInfosMap = CVornicString3D::String3DInfosMap();
std::map<CVornicSceneNode*, CVornicSceneNode*> CVornicSceneNode::nodesMap;
std::vector<CVornicAction*> CVornicSceneNode::actionsList;

namespace
{

constexpr unsigned int kObjectKinds =
	eEntityType_OBJECT | eEntityType_CHAR3D | eEntityType_DECAL_OBJECT | eEntityType_BASIC_SHAPE_OBJECT | eEntityType_MORPH_CONTROLLER;
constexpr unsigned int kTableKinds = 0x14001BC;
constexpr unsigned int kSceneNodeKinds = 0x5AB38C03;
// Close to the largest double: the result when nothing was measured. The first measured distance
// is smaller and replaces it.
constexpr double kFarAway = 1.79769313e308;

bool IsObjectKind(const CVornicSceneNode* node)
{
	return (static_cast<unsigned int>(node->EntityType()) & kObjectKinds) != 0;
}

CVornicSceneNode* DirectCopy(CVornicSceneNode* node, CVornicDocument* document)
{
	return node->CreateDirectCopy(document, true);
}

} // namespace

// Merges one candidate, or a measured group of n points, into the running minimum. A smaller
// distance replaces point and count; an equal one, compared exactly, moves the point to the
// average weighted by the counts. With closest x = 0 and count 1, a tie at x = 4 with n = 1 gives
// x = 2 and count 2, and another at x = 8 gives (2*2 + 8*1) / 3 = 4 and count 3. The counts must
// not add up to zero, so callers start them at 1.
void FindClosestVertexAndMinimumDistance(double& d, double& minimum, CVornic3DVertex& point, CVornic3DVertex& closest, int& n, int& count)
{
	if (d < minimum)
	{
		minimum = d;
		closest = point;
		count = n;
	}
	else if (d == minimum)
	{
		closest = (closest * static_cast<double>(count) + point * static_cast<double>(n)) / static_cast<double>(count + n);
		count += n;
	}
}

void CVornicSceneNode::ResetCopyTables()
{
	documentsProcessed.clear();
	transformsMap.clear();
	materialsMap.clear();
	lightsMap.clear();
	geometriesMap.clear();
	decalsMap.clear();
	m_string3DIDsMap.clear();
	m_string3DInfosMap.clear();
	nodesMap.clear();
	actionsList.clear();
}

void CVornicSceneNode::GetLastCopyData(std::map<CVornicDocument*, CVornicDocument*>* documents,
	std::map<CVornicTransform*, CVornicTransform*>* transforms, std::map<CVornicMaterial*, CVornicMaterial*>* materials,
	std::map<CVornicGeometry*, CVornicGeometry*>* geometries, std::map<CVornicLight*, CVornicLight*>* lights,
	std::map<CVornicDecal*, CVornicDecal*>* decals, std::map<CVornicID, CVornicID>* string3DIDs,
	std::map<CVornicString3DInfo*, CVornicString3DInfo*>* string3DInfos, std::map<CVornicSceneNode*, CVornicSceneNode*>* nodes,
	std::vector<CVornicAction*>* actions)
{
	// Null skips a table the caller does not want. The others are copied, so later resets do not
	// touch the caller's data.
	auto copyOut = [](auto* target, auto& table) {
		if (target != nullptr && target != &table)
			*target = table;
	};
	copyOut(documents, documentsProcessed);
	copyOut(transforms, transformsMap);
	copyOut(materials, materialsMap);
	copyOut(geometries, geometriesMap);
	copyOut(lights, lightsMap);
	copyOut(decals, decalsMap);
	copyOut(string3DIDs, m_string3DIDsMap);
	copyOut(string3DInfos, m_string3DInfosMap);
	copyOut(nodes, nodesMap);
	copyOut(actions, actionsList);
}

// ---- Copies ----

CVornicSceneNode* CVornicSceneNode::CreateTreeCopy(CVornicDocument* document, CVornicSceneNode* newParent, bool resetTables)
{
	return CopyTree(document, newParent, resetTables);
}

// Copies this node, then its children below the copy, and returns null for a deleted node or when
// the walk goes too deep. A child that gives null is simply missing from the copy. The recursion
// passes resetTables as false, so the tables cover the whole tree.
CVornicSceneNode* CVornicSceneNode::CopyTree(CVornicDocument* document, CVornicSceneNode* newParent, bool resetTables)
{
	CVornicWalkLevel level;
	if (IsDeleted() || !level)
		return nullptr;
	if (resetTables)
	{
		documentsProcessed.clear();
		m_string3DIDsMap.clear();
		nodesMap.clear();
		actionsList.clear();
	}
	if (document == nullptr)
		document = Document();
	// This changes the source too: a node without a transform gets a new one, which the copy then
	// takes over below.
	if (LocalTransform() == nullptr)
		SetLocalTransform(CVornicTransform::Create(Document()));
	// Listed before the copy joins its parent: a copy placed inside its own source is not copied again.
	std::vector<CVornicSceneNode*> children;
	Children(children, false);

	CVornicSceneNode* copy = DirectCopy(this, document);
	if (copy == nullptr)
		return nullptr;
	copy->m_originalNode = this;
	copy->m_nodeType = m_nodeType;
	copy->SetParent(newParent);
	if (CVornicTransform* transform = LocalTransform())
	{
		// The copy normally shares the source's transform, and moving one moves the other, until
		// CreateInstance or CopyResources gives it its own. A transform in the temporary document
		// is duplicated here instead.
		if (transform->Document() == CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument())
			copy->SetLocalTransform(transform->CreateCopy(document));
		else
			copy->SetLocalTransform(transform);
	}
	copy->m_hidden = m_hidden;
	copy->m_fixed = m_fixed;
	copy->m_pivotDefault = m_pivotDefault;
	copy->m_pivot = m_pivot;
	copy->m_hasNonRenderableGeometry = m_hasNonRenderableGeometry;
	if (m_helpers != nullptr)
		for (const CVornicPtr<CVornicHelper>& helper : *m_helpers)
			if (helper.get() != nullptr && helper->IsSaved())
				if (CVornicHelper* added = copy->AddNewHelper(CVornicPtr<CVornicBasicHelper>(helper->BasicHelper())))
					added->SetVisibleOnSelectionOnly(helper->VisibleOnSelectionOnly());
	for (CVornicSceneNode* child : children)
		child->CopyTree(document, copy, false);
	// Runs once, in the call that reset the tables, after the children have been copied and the 3D
	// string table is complete.
	if (resetTables)
		CVornicString3D::ChangeChars3DOwnerStrings3D(copy);
	if (m_solidHint != nullptr)
		copy->SolidHintSet(*m_solidHint);
	if (!m_metaData.IsEmpty())
		copy->m_metaData = m_metaData;
	if (!m_action.IsNull())
	{
		copy->m_action = m_action;
		// Stores the address of the copy's own member, so the entry is good only as long as the
		// copy exists.
		actionsList.push_back(&copy->m_action);
	}
	nodesMap[this] = copy;
	return copy;
}

CVornicSceneNode* CVornicSceneNode::CreateInstance(CVornicDocument* document, CVornicSceneNode* newParent)
{
	CVornicSceneNode* copy = CreateTreeCopy(document, newParent, true);
	if (copy == nullptr)
		return nullptr;
	// Only the root of the instance gets a transform of its own here, so it can be placed
	// independently; the nodes below keep what CopyTree gave them.
	if (CVornicTransform* transform = LocalTransform())
		copy->SetLocalTransform(transform->CreateCopy(copy->Document()));
	return copy;
}

bool CVornicSceneNode::CreateReferencedResourcesCopy(CVornicDocument* document, unsigned int typeMask, bool resetTables)
{
	// Leaves nodesMap and the 3D string IDs in place, so the results of a tree copy made before
	// this call can still be read.
	if (resetTables)
	{
		documentsProcessed.clear();
		transformsMap.clear();
		materialsMap.clear();
		geometriesMap.clear();
		decalsMap.clear();
		lightsMap.clear();
		m_string3DInfosMap.clear();
	}
	if (document == nullptr)
		document = Document();
	if ((typeMask & (eEntityType_TRANSFORM | eEntityType_MATERIAL | eEntityType_DECAL)) == 0)
		return false;
	return CopyResources(document, typeMask);
}

// Works on the tree in place: the nodes stay, and their resources are exchanged for copies made in
// the given document. A walk that goes too deep stops there and still gives true.
bool CVornicSceneNode::CopyResources(CVornicDocument* document, unsigned int typeMask)
{
	CVornicWalkLevel level;
	if (!level)
		return true;
	if ((typeMask & eEntityType_TRANSFORM) != 0)
		if (CVornicTransform* transform = LocalTransform())
		{
			// The table keeps sharing intact: two nodes that refer to transform T both end up with
			// the one copy of T, not with a copy each.
			auto found = transformsMap.find(transform);
			if (found == transformsMap.end())
				found = transformsMap.emplace(transform, transform->CreateCopy(document)).first;
			SetLocalTransform(found->second);
		}
	CreateDirectResourcesCopy(document, typeMask);
	std::vector<CVornicSceneNode*> children;
	Children(children, false);
	for (CVornicSceneNode* child : children)
		child->CopyResources(document, typeMask);
	return true;
}

// Puts this node in the place of other: it takes over the name, parent, transform, flags and
// children, and other is marked as deleted last, once everything has been read from it.
void CVornicSceneNode::ReplaceSceneNode(CVornicSceneNode* other)
{
	if (IsDeleted() || other == nullptr || other == this)
		return;
	m_nodeType = other->m_nodeType;
	SetName(other->Name());
	SetParent(other->Parent(false));
	SetLocalTransform(other->LocalTransform());
	m_hidden = other->m_hidden;
	m_fixed = other->m_fixed;
	m_pivotDefault = other->m_pivotDefault;
	m_pivot = other->m_pivot;
	m_hasNonRenderableGeometry = other->m_hasNonRenderableGeometry;
	std::vector<CVornicSceneNode*> children;
	other->Children(children, false);
	// The test keeps the node from becoming its own parent if it is listed as a child of other.
	for (CVornicSceneNode* child : children)
		if (child != this)
			child->SetParent(this);
	if (other->m_solidHint != nullptr)
		SolidHintSet(*other->m_solidHint);
	other->MarkAsDeleted(true);
}

// ---- Listings ----

void CVornicSceneNode::CollectReferencedEntities(std::set<CVornicEntity*>& found, std::vector<CVornicEntity*>* order, unsigned int typeMask,
	std::set<CVornicDocument*>& documents, std::set<const CVornicSceneNode*>& visited) const
{
	// Each node is expanded once, so shared nodes and loops end here. A node does not add itself:
	// the call for its parent, or for the instance that places it, does.
	CVornicWalkLevel level;
	if (!level || !visited.insert(this).second)
		return;
	// The found set removes duplicates; order, when given, receives an entity only at its first
	// appearance.
	auto add = [&](CVornicEntity* entity) {
		if (found.insert(entity).second && order != nullptr)
			order->push_back(entity);
	};
	if (auto* instance = dynamic_cast<const CVornicDocumentInstance*>(this))
	{
		CVornicDocument* definition = instance->DefinitionDocument();
		CVornicPlacementScope into(definition);
		// A document placed ten times is entered once, as its entities are the same ones at each
		// placement.
		if (into && documents.insert(definition).second)
		{
			// The placed document's roots count as entities below the instance.
			std::vector<CVornicSceneNode*> roots;
			definition->ListRootSceneNodes(roots);
			for (CVornicSceneNode* root : roots)
			{
				if (root == nullptr)
					continue;
				if ((static_cast<unsigned int>(root->EntityType()) & typeMask) != 0)
					add(root);
				root->CollectReferencedEntities(found, order, typeMask, documents, visited);
			}
		}
	}
	if ((typeMask & kTableKinds) != 0 && IsObjectKind(this))
	{
		auto* object = dynamic_cast<const CVornic3DObject*>(this);
		if (object != nullptr && !object->IsPortal())
		{
			// Compared for equality: a material or geometry is added only when the mask asks for
			// that single kind.
			if (typeMask == eEntityType_MATERIAL)
			{
				if (CVornicMaterial* material = object->Material())
					add(material);
			}
			else if (typeMask == eEntityType_GEOMETRY)
			{
				if (CVornicGeometry* geometry = object->Geometry())
					add(geometry);
			}
		}
	}
	if ((typeMask & eEntityType_TRANSFORM) != 0)
		if (CVornicTransform* transform = LocalTransform())
			add(transform);
	std::vector<CVornicSceneNode*> children;
	Children(children, false);
	for (CVornicSceneNode* child : children)
	{
		// A child found for the first time goes in before its own subtree, so it precedes its
		// descendants in the ordered list.
		if ((static_cast<unsigned int>(child->EntityType()) & typeMask) != 0)
			add(child);
		child->CollectReferencedEntities(found, order, typeMask, documents, visited);
	}
}

void CVornicSceneNode::ListAllReferencedEntities(std::set<CVornicEntity*>& out, unsigned int typeMask) const
{
	// out itself serves as the duplicate check: entities already in it are kept, and the walk
	// still goes below them.
	std::set<CVornicDocument*> documents;
	std::set<const CVornicSceneNode*> visited;
	CollectReferencedEntities(out, nullptr, typeMask, documents, visited);
}

// In the order of discovery (depth first), so that results do not depend on addresses.
void CVornicSceneNode::ListAllReferencedEntities(std::vector<CVornicEntity*>& out, unsigned int typeMask) const
{
	// Starts empty whatever out holds, so only duplicates within this walk are dropped; earlier
	// entries of out may appear again.
	std::set<CVornicEntity*> found;
	std::set<CVornicDocument*> documents;
	std::set<const CVornicSceneNode*> visited;
	CollectReferencedEntities(found, &out, typeMask, documents, visited);
}

void CVornicSceneNode::ListAllReferencedSceneNodes(std::vector<CVornicSceneNode*>& out) const
{
	std::vector<CVornicEntity*> entities;
	ListAllReferencedEntities(entities, kSceneNodeKinds);
	for (CVornicEntity* entity : entities)
		if (auto* node = dynamic_cast<CVornicSceneNode*>(entity))
			out.push_back(node);
}

bool CVornicSceneNode::VisibleVerticies(std::set<const CVornicSceneNode*>& visited) const
{
	CVornicWalkLevel level;
	// A hidden or deleted node hides its whole subtree. Giving false for a node met again loses
	// nothing: had its first visit found a vertex, the walk would have ended there.
	if (IsHidden() || IsDeleted() || !level || !visited.insert(this).second)
		return false;
	if (IsObjectKind(this))
		if (auto* object = dynamic_cast<const CVornic3DObject*>(this))
			if (CVornicGeometry* geometry = object->Geometry())
				if (CVornicVerticiesTable* vertices = geometry->VerticiesTable(); vertices != nullptr && vertices->Size() > 0)
					return true;
	if (auto* instance = dynamic_cast<const CVornicDocumentInstance*>(this))
		if (CVornicDocument* definition = instance->DefinitionDocument(); definition != nullptr && definition->HasVisibleVerticies())
			return true;
	std::vector<CVornicSceneNode*> children;
	Children(children, false);
	for (CVornicSceneNode* child : children)
		if (child->VisibleVerticies(visited))
			return true;
	return false;
}

bool CVornicSceneNode::HasVisibleVerticies() const
{
	std::set<const CVornicSceneNode*> visited;
	return VisibleVerticies(visited);
}

// ---- Distances to a plane ----

double CVornicSceneNode::ComputeDistanceToPlane(CVornic3DVertex& planePoint, CVornic3DVertex& planeNormal, CVornicMatrix& m,
	CVornic3DVertex* closestPoint, int* pointCount)
{
	return DistanceToPlane(planePoint, planeNormal, m, closestPoint, pointCount);
}

// Finds the smallest distance between the plane and the points measured in this subtree, with the
// closest point and the number of points averaged into it. m is the matrix of the parent; the
// node's own transform is multiplied on here, so callers must leave it out.
double CVornicSceneNode::DistanceToPlane(CVornic3DVertex& planePoint, CVornic3DVertex& planeNormal, const CVornicMatrix& m,
	CVornic3DVertex* closestPoint, int* pointCount)
{
	CVornicWalkLevel level;
	// Returns without writing closestPoint or pointCount, which keep the caller's values.
	if (IsHidden() || IsDeleted() || !level)
		return kFarAway;
	double minimum = kFarAway;
	CVornic3DVertex closest(0, 0, 0);
	int count = 1;
	CVornicMatrix matrix = m;
	if (CVornicTransform* transform = LocalTransform(); transform != nullptr && !transform->IsIdentity())
		matrix = m * transform->Matrix();

	// p is in the node's own coordinates; matrix is applied for both the distance and the reported
	// position, so the two belong together.
	auto candidate = [&](const CVornic3DVertex& p) {
		double d = p.ComputeDistanceToPlane(planePoint, planeNormal, matrix);
		CVornic3DVertex position = p * matrix;
		int one = 1;
		FindClosestVertexAndMinimumDistance(d, minimum, position, closest, one, count);
	};
	// A subtree measured as one candidate: its distance, point and count. A subtree that reports
	// nothing leaves the point and count of the previous candidate to the merge.
	CVornic3DVertex subPoint = closest;
	int subCount = count;
	auto subtree = [&](CVornicSceneNode* node) {
		double d = node->DistanceToPlane(planePoint, planeNormal, matrix, &subPoint, &subCount);
		FindClosestVertexAndMinimumDistance(d, minimum, subPoint, closest, subCount, count);
	};

	const unsigned int type = static_cast<unsigned int>(EntityType());
	if ((type & kObjectKinds) != 0)
	{
		if (auto* object = dynamic_cast<CVornic3DObject*>(this))
		{
			CVornicGeometry* geometry = object->Geometry();
			CVornicVerticiesTable* vertices = geometry != nullptr ? geometry->VerticiesTable() : nullptr;
			CVornicPolygonsTable* polygons = geometry != nullptr ? geometry->PolygonsTable() : nullptr;
			// Only vertices that some polygon uses count, so stray vertices cannot win. The 2D
			// geometry is tried only when there is no mesh to measure.
			if (vertices != nullptr && vertices->Size() > 0 && polygons != nullptr)
			{
				std::vector<unsigned long> used;
				polygons->UsedIndexes(used);
				for (unsigned long index : used)
					if (index < vertices->Size())
						candidate(*vertices->At(index));
			}
			else if (CVornic2DGeometry* flat = object->Get2DGeometry())
			{
				if (auto* loops = dynamic_cast<CVornicLoops*>(flat->GetBasic2DGeometry()))
					if (CVornicBasicVerticesTable* table = loops->VerticiesTable())
					{
						std::vector<CVornicLoop*> list;
						loops->LoopsTable(list);
						for (CVornicLoop* loop : list)
						{
							if (loop == nullptr)
								continue;
							std::vector<unsigned long> used;
							loop->UsedIndexes(used);
							for (unsigned long index : used)
								if (index < table->Size())
									candidate(*table->At(index));
						}
					}
			}
		}
	}
	else if (type == eEntityType_CAMERA)
	{
		auto* camera = dynamic_cast<CVornicCamera*>(this);
		if (camera != nullptr && camera->IsVRCamera())
		{
			std::vector<CVornic3DVertex> corners;
			// The box is taken without the node's own transform, as matrix already contains it.
			BoundingBox(false, 0).ListCorners(corners);
			for (const CVornic3DVertex& corner : corners)
				candidate(corner);
		}
		else
		{
			candidate(CVornic3DVertex(0, 0, 0));
		}
	}
	else if (type == eEntityType_LIGHT_SOURCE || type == eEntityType_EMITTER)
	{
		candidate(CVornic3DVertex(0, 0, 0));
	}
	else if (type == eEntityType_BSPLINE)
	{
		if (auto* spline = dynamic_cast<CVornicBSpline*>(this))
		{
			// Measures the control points, which need not lie on the curve itself.
			std::vector<CVornicNormal> points;
			spline->ListControlPoints(points);
			for (const CVornicNormal& point : points)
				candidate(point.Point());
		}
	}
	else if (type == eEntityType_LINE_PATH)
	{
		auto* path = dynamic_cast<CVornicLinePath*>(this);
		// The path is sampled at 0, 0.05, 0.1 and so on below 1, so a nearest point between two
		// samples is not seen; a neighbouring sample stands for it.
		if (path != nullptr && path->BasicPath() != nullptr)
			for (double t = 0.0; t < 1.0; t += 0.05)
				candidate(path->BasicPath()->Evaluate(t, true));
	}
	else if (type == eEntityType_DOCUMENT_INSTANCE)
	{
		auto* instance = dynamic_cast<CVornicDocumentInstance*>(this);
		CVornicDocument* definition = instance != nullptr ? instance->DefinitionDocument() : nullptr;
		// The roots get the instance's matrix, which puts them where the instance places them. If
		// the scope is refused, the document is skipped.
		if (CVornicPlacementScope into(definition); into)
		{
			std::vector<CVornicSceneNode*> roots;
			definition->ListRootSceneNodes(roots);
			for (CVornicSceneNode* root : roots)
				if (root != nullptr)
					subtree(root);
		}
	}
	// Reached for each kind of node, so a grouping node without geometry still reports what lies
	// below it.
	std::vector<CVornicSceneNode*> children;
	Children(children, false);
	for (CVornicSceneNode* child : children)
		if (child != this)
			subtree(child);
	// When the result is kFarAway nothing was measured, and the point has no meaning.
	if (closestPoint != nullptr)
		*closestPoint = closest;
	if (pointCount != nullptr)
		*pointCount = count;
	return minimum;
}

double CVornicSceneNode::ComputeDistanceToPlane(std::vector<CVornicNodePath>& paths, CVornic3DVertex& planePoint, CVornic3DVertex& planeNormal,
	CVornic3DVertex* closestPoint, int* pointCount, bool skipFixed)
{
	double minimum = kFarAway;
	CVornic3DVertex closest(0, 0, 0);
	int count = 1;
	CVornic3DVertex point(0, 0, 0);
	int n = 1;
	for (CVornicNodePath& path : paths)
	{
		CVornicSceneNode* end = path.SceneNode();
		if (end == nullptr || (skipFixed && end->IsFixed()))
			continue;
		// Leaves out the end node's transform, because DistanceToPlane applies it itself; with the
		// final transform it would count twice.
		CVornicMatrix matrix = ComputeNodePathPreFinalTransform(path.Nodes());
		double d = end->ComputeDistanceToPlane(planePoint, planeNormal, matrix, &point, &n);
		FindClosestVertexAndMinimumDistance(d, minimum, point, closest, n, count);
	}
	if (closestPoint != nullptr)
		*closestPoint = closest;
	if (pointCount != nullptr)
		*pointCount = count;
	return minimum;
}

// ---- Common parent ----

// The deepest node shared by the paths' chains, as a path to the root. With several paths a plain
// grouping node (type 2) that has a parent itself gives way to that parent.
CVornicNodePath CVornicSceneNode::NearestCommonParent(std::vector<CVornicNodePath> paths)
{
	if (paths.empty() || paths.front().IsEmpty())
		return CVornicNodePath();
	const std::vector<CVornicSceneNode*>& first = paths.front().Nodes();
	// Stays the answer if the other paths all run through the whole of the first one.
	CVornicSceneNode* candidate = first.back();
	bool decided = false;
	// Compares the paths level by level from the root. For R, A, B and R, A, C the difference is
	// at index 2, and B's parent A becomes the candidate. For R, A, B and R, A the second path
	// ends before index 2, and the entry at index 1, again A, is taken.
	for (size_t i = 0; i < first.size() && !decided; ++i)
	{
		for (size_t p = 1; p < paths.size(); ++p)
		{
			const std::vector<CVornicSceneNode*>& other = paths[p].Nodes();
			if (i >= other.size())
			{
				// The other path ends above: its end node is the deepest shared one.
				candidate = i > 0 ? first[i - 1] : nullptr;
				// The break leaves only the inner loop; decided ends the outer one.
				decided = true;
				break;
			}
			if (other[i] != first[i])
			{
				if (first[i] == nullptr)
					return CVornicNodePath();
				candidate = first[i]->Parent(true);
				decided = true;
				break;
			}
		}
	}
	// With one path there is nothing to compare: the answer is the parent of its end node, or an
	// empty path when it has none.
	if (paths.size() == 1)
	{
		CVornicSceneNode* parent = candidate != nullptr ? candidate->Parent(true) : nullptr;
		return parent != nullptr ? parent->NodePathToRoot(true) : CVornicNodePath();
	}
	if (candidate == nullptr)
		return CVornicNodePath();
	if (candidate->NodeType() == eNodeType_TRANSFORM && candidate->Parent(false) != nullptr)
		candidate = candidate->Parent(true);
	return candidate != nullptr ? candidate->NodePathToRoot(true) : CVornicNodePath();
}

// ---- Visitor walks ----

void CVornicSceneNode::CleanUpTree(std::vector<CVornicSceneNode*>& out)
{
	// The visitor is given the address of out and the walk starts from a default matrix, not from
	// the node's place in the world.
	CVornicTreeCleaner cleaner(&out);
	cleaner.Traverse(this, CVornicMatrix(), nullptr);
}

void CVornicSceneNode::SeperateInstances(std::vector<CVornicSceneNode*>& nodes, std::vector<CVornicTransform*>& transforms)
{
	CVornicNodeVisitorSeperateInstances visitor(&nodes, &transforms);
	visitor.Traverse(this, CVornicMatrix(), nullptr);
}

void CVornicSceneNode::ListSubsiding2Dand3Dobjects(std::vector<CVornic3DObject*>& meshes, std::vector<CVornic3DObject*>& others)
{
	CVisitorToList3DObjects visitor(&meshes, &others);
	visitor.Traverse(this, CVornicMatrix(), nullptr);
}

void CVornicSceneNode::VerticesAndPolygonsAndPolyLinesCount(long& vertices, long& polygons, long& polylines)
{
	CVornicVerticeiseAndPolygonsAndPolyLinesCounter counter;
	counter.Traverse(this, CVornicMatrix(), nullptr);
	// The totals replace what the arguments held; they are not added to it.
	vertices = static_cast<long>(counter.m_vertices);
	polygons = static_cast<long>(counter.m_polygons);
	polylines = static_cast<long>(counter.m_polylines);
}

} // namespace Vornic
