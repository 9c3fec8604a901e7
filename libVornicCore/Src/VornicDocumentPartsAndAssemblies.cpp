// Part and assembly types over a whole document, and folding or removal of grouping nodes
// that carry nothing.
#include "VornicDocument.h"

#include "Vornic3DObject.h"
#include "VornicCamera.h"
#include "VornicDocumentInstance.h"
#include "VornicMetaData.h"
#include "VornicWalkBounds.h"
#include "VornicSceneNode.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"

#include <set>

namespace Vornic
{

namespace
{

// Entity kinds that count as content of a subtree.
constexpr unsigned int kContentKinds = 0x52A3E003;
// Bounds each walk towards the root, so that a parent chain looping back on itself still ends.
constexpr int kMaximumClimb = 4096;

// Names given at storing time: type name, "-", index.
bool IsAutomaticName(CVornicString name)
{
	// The last dash splits the name: "Assembly-12" has the stem "Assembly" and counts as
	// automatic, "-7" has an empty stem and counts too, while "Left-Door-3" has the stem
	// "Left-Door" and is kept.
	const int dash = name.FindLast(L'-');
	CVornicString stem = dash < 0 ? name : name.SubString(0, dash);
	return stem.IsEmpty() || stem == L"3DGeom" || stem == L"Assembly" || stem == L"Transform";
}

// The lookup goes by the transform, not the node, so one listed transform shields every node that
// has it as local transform.
bool InSet(const std::set<CVornicTransform*>& used, const CVornicSceneNode* node)
{
	return used.count(node->LocalTransform()) != 0;
}

} // namespace

void CVornicDocument::SetPartsAndAssemblies(std::set<CVornicTransform*>& usedTransforms)
{
	CVornicPlacementScope scope(this);
	if (m_partsAndAssembliesSet || !scope)
		return;
	// Set before the work starts, so that a document reached again through its own instances
	// returns at once.
	m_partsAndAssembliesSet = true;
	// Shared by all climbs: a climb stops at the first node an earlier one has handled, as
	// everything above it was handled then.
	std::set<CVornicSceneNode*> visited;
	CVornicTransformNode* newRoot = nullptr;

	// Every node above a content node becomes an assembly, folded when nothing shields it.
	auto climb = [&](CVornicSceneNode* from) {
		int steps = 0;
		for (CVornicSceneNode* node = from; node != nullptr && steps < kMaximumClimb; ++steps)
		{
			if (!visited.insert(node).second)
				break;
			node->SetNodeTypeAssembly();
			// Read before the fold, which may detach the node and lose the way up.
			CVornicSceneNode* next = node->Parent(false);
			if (!InSet(usedTransforms, node))
				FixUnusedAssembly(node);
			node = next;
		}
	};
	auto content = [&](CVornicSceneNode* node, bool isObject) {
		if (node == nullptr || node->IsDeleted())
			return;
		CVornicSceneNode* parent = node->Parent(false);
		if (parent == nullptr)
		{
			// A parentless assembly stays a root as it is.
			if (!node->IsAssembly() && isObject)
			{
				// One new part takes in all the parentless objects of this call; parentless
				// cameras stay roots.
				if (newRoot == nullptr)
				{
					newRoot = CVornicTransformNode::Create(this);
					newRoot->SetNodeTypePart();
				}
				node->SetParent(newRoot);
			}
			return;
		}
		// The direct holder of content becomes a part, and the climb starts one level higher so
		// that it does not turn into an assembly.
		if (!parent->IsAssembly())
			parent->SetNodeTypePart();
		climb(parent->Parent(false));
		// A holder that was already an assembly becomes a part after all when it has a single
		// child.
		if (CVornicSceneNode* holder = node->Parent(false); holder != nullptr && holder->ChildrenCount() == 1)
			holder->SetNodeTypePart();
	};

	const unsigned int objects = TableSize(eEntityType_OBJECT);
	for (unsigned int i = 1; i < objects; ++i)
		content(Objects(i), true);
	const unsigned int cameras = TableSize(eEntityType_CAMERA);
	for (unsigned int i = 1; i < cameras; ++i)
		content(Cams(i), false);

	const unsigned int instances = TableSize(eEntityType_DOCUMENT_INSTANCE);
	for (unsigned int i = 1; i < instances; ++i)
	{
		CVornicDocumentInstance* instance = DocumentsInstances(i);
		if (instance == nullptr)
			continue;
		instance->SetNodeTypeAssembly();
		// The placed document gets the same set of used transforms, so its shielded nodes stay as
		// well.
		CVornicDocument* placed = instance->DefinitionDocument();
		if (placed != nullptr && !placed->m_partsAndAssembliesSet)
			placed->SetPartsAndAssemblies(usedTransforms);
		climb(instance->Parent(false));
	}

	CleanUnusedTransformNodes(usedTransforms);
}

// An assembly without children is dropped. One with a single child and an automatic name is folded
// into that child, which takes over its transform and its place. Any other node stays as it is.
void CVornicDocument::FixUnusedAssembly(CVornicSceneNode* node)
{
	if (node == nullptr || !node->IsAssembly())
		return;
	std::vector<CVornicSceneNode*> children;
	node->Children(children, false);
	if (children.empty())
	{
		node->SetParent(nullptr);
		node->MarkAsDeleted(true);
		return;
	}
	if (children.size() != 1 || !IsAutomaticName(node->Name()))
		return;

	CVornicSceneNode* child = children.front();
	CVornicTransform* t = node->LocalTransform();
	if (t != nullptr && !t->IsIdentity())
	{
		if (child->LocalTransform() == nullptr)
			child->SetLocalTransform(t);
		else
		{
			CVornicTransform* c = child->LocalTransform();
			// Copied by value, because the node's own transform may be set to identity before the
			// product is formed.
			const CVornicMatrix m = t->Matrix();
			std::vector<CVornicSceneNode*> users;
			c->ListSceneNodesReferencingThisTransform(users, false);
			// The child's transform can be changed in place only if all its users sit under a node
			// with this same transform; otherwise users elsewhere would move, and the child gets a
			// transform of its own.
			bool sharedBeyond = false;
			for (CVornicSceneNode* user : users)
			{
				CVornicSceneNode* above = user->Parent(false);
				if (above == nullptr || above->LocalTransform() != t)
					sharedBeyond = true;
			}
			CVornicTransform* target = c;
			if (sharedBeyond)
			{
				target = CVornicTransform::Create(child->Document());
				target->LoadMatrix(c->Matrix());
				child->SetLocalTransform(target);
			}
			else
				t->LoadMatrix(CVornicMatrix());
			// The node's matrix goes on the left, as the outer placement: a shift of 10 above a
			// shift of 5 leaves the child shifted by 15.
			target->LoadMatrix(m * target->Matrix());
		}
	}
	// The child moves up before the node is detached; afterwards the node would have no parent to
	// hand over.
	child->SetParent(node->Parent(false));
	node->SetParent(nullptr);
	node->MarkAsDeleted(true);
}

void CVornicDocument::CleanUnusedTransformNodes(std::set<CVornicTransform*>& usedTransforms)
{
	const unsigned int size = TableSize(eEntityType_TRANSFORM_NODE);
	for (unsigned int i = 0; i < size; ++i)
	{
		CVornicTransformNode* node = TransformNodes(i);
		if (node == nullptr || node->IsDeleted())
			continue;
		std::vector<CVornicSceneNode*> children;
		node->Children(children, false);

		// An empty part goes, and so do the assemblies it leaves empty or pass-through.
		if (node->IsPart() && node->MetaData().IsEmpty() && children.empty())
		{
			// Kept from before the detachment, since the walk over the emptied assemblies starts
			// here.
			CVornicSceneNode* parent = node->Parent(false);
			node->SetParent(nullptr);
			node->MarkAsDeleted(true);
			int steps = 0;
			for (CVornicSceneNode* up = parent; up != nullptr && steps < kMaximumClimb; ++steps)
			{
				CVornicSceneNode* next = up->Parent(false);
				if (!InSet(usedTransforms, up))
					FixUnusedAssembly(up);
				up = next;
			}
		}
		// A pass-through node hands its name and place to its only child.
		if (children.size() == 1 && node->LocalMatrix().IsIdentity() && !InSet(usedTransforms, node) && node->MetaData().IsEmpty())
		{
			CVornicSceneNode* child = children.front();
			child->SetName(node->Name());
			child->SetParent(node->Parent(true));
			node->SetParent(nullptr);
			node->MarkAsDeleted(true);
		}
		// Nothing live below.
		std::vector<CVornicEntity*> referenced;
		node->ListAllReferencedEntities(referenced, kContentKinds);
		bool anyLive = false;
		// Deleted entities do not count as content, and an empty list leaves the node without any.
		for (const CVornicEntity* entity : referenced)
			anyLive = anyLive || (entity != nullptr && !entity->IsDeleted());
		if (!anyLive)
		{
			node->SetParent(nullptr);
			node->MarkAsDeleted(true);
		}
	}
}

} // namespace Vornic
