/*
 * Implements the node of the scene tree: links to parent and children, walks over the tree, the
 * helpers, behaviours, controllers and hint attached to a node, and its archive record. Parent and
 * children are held as IDs and resolved on use, and the two sides are stored separately, so
 * SetParent is the call that keeps them in step while AddChild and RemoveChild change the list
 * alone. Walks can cross from a document instance into the document it places, and back up through
 * the first instance found. Stored links may form loops, so walks are bounded by a visited set, a
 * depth limit or a walk level. Reading and writing must follow the same field order, with version
 * tests for the later fields.
 */
#include "VornicSceneNode.h"

#include "VornicArchiveBase.h"
#include "VornicControllerNode.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicDocumentsContainer.h"
#include "VornicHelper.h"
#include "VornicNodeVisitor.h"
#include "VornicSkeletonJoint.h"
#include "VornicSolidHint.h"
#include "VornicTransform.h"

#include <algorithm>

namespace Vornic
{

CVornicSceneNode::CVornicSceneNode()
	: CVornicSceneNode(false)
{
}

// A node that has such geometry starts with it shown; one that has none starts with the flag set
// to hidden.
CVornicSceneNode::CVornicSceneNode(bool hasNonRenderableGeometry)
	: m_hasNonRenderableGeometry(hasNonRenderableGeometry)
	, m_nonRenderableGeometryHidden(!hasNonRenderableGeometry)
{
}

CVornicSceneNode::~CVornicSceneNode()
{
	ClearHelpersList();
	m_helpers.reset();
	m_solidHint.reset();
	// The client-facing sets hold plain pointers: a destroyed node must not stay in them.
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	// ReadFromArchive puts tagged nodes into these sets. Erasing a node that was never in them
	// does nothing.
	container->ViewerSearchableNodes().erase(this);
	container->MRElementNodes().erase(this);
}

CVornicString CVornicSceneNode::EntityTypeName()
{
	// There is no default case: the type is cast from a stored integer, and a value outside the
	// three cases falls through to "Node".
	switch (m_nodeType)
	{
	case eNodeType_PART:
		return CVornicString(L"Part");
	case eNodeType_ASSEMBLY:
		return CVornicString(L"Assembly");
	case eNodeType_TRANSFORM:
		return CVornicString(L"Transform");
	}
	return CVornicString(L"Node");
}

void CVornicSceneNode::MarkAsDeleted(bool deleted)
{
	// Marking runs down the child IDs, one level per node.
	CVornicWalkLevel level;
	// A node already in the wanted state ends the walk, which also stops it on a loop that leads
	// back to a node marked earlier.
	if (IsDeleted() == deleted || !level)
		return;
	// The node itself is marked before its children, so the state test above can see it when a
	// child link returns here.
	CVornicEntity::MarkAsDeleted(deleted);
	m_localTransform.MarkAsDeleted(deleted, true);
	for (CVornicID& child : m_children)
		child.MarkAsDeleted(deleted, true);
}

void* CVornicSceneNode::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	// Asks the base for its count first, because the extra member takes the index just after the
	// base's last: with 5 base members it is index 5.
	CVornicEntity::DataMemberSearch(kCountQuery, type, name, update);
	const int count = MemberCountField();
	if (index < count)
		return CVornicEntity::DataMemberSearch(index, type, name, update);
	if (m_hasNonRenderableGeometry && index == count)
	{
		type = eDataMemberType_Bool;
		name = CVornicString(L"Hide Geometry");
		return &m_nonRenderableGeometryHidden;
	}
	if (index == kCountQuery)
		SetMemberCountField(m_hasNonRenderableGeometry ? count + 1 : count);
	return nullptr;
}

// ---- Hierarchy ----

CVornicSceneNode* CVornicSceneNode::Parent(bool crossInstances) const
{
	// An ID that does not resolve to a scene node is treated like no parent, so the search goes on
	// to the instances if crossing is allowed.
	if (!m_parent.IsDefault())
		if (auto* parent = dynamic_cast<CVornicSceneNode*>(m_parent.Entity()))
			return parent;
	if (!crossInstances)
		return nullptr;
	CVornicDocument* document = ID().Document();
	if (document == nullptr)
		return nullptr;
	std::vector<CVornicDocumentInstance*> instances;
	document->ListInstancesReferencingThisDocument(instances);
	// A document can be placed several times; the first non-null instance stands for all of them,
	// so an upward path shows one placement.
	for (CVornicDocumentInstance* instance : instances)
		if (instance != nullptr)
			return instance;
	return nullptr;
}

bool CVornicSceneNode::IsAncestorOrSelf(const CVornicSceneNode* node) const
{
	// Whether this node lies on the parent chain of node (node itself included).
	std::set<const CVornicSceneNode*> visited;
	// Climbs from node by parent IDs, staying within the document. The visited set ends a loop and
	// kMaxTreeDepth bounds a very long chain; both give false, as does a null node.
	for (int depth = 0; node != nullptr && depth < kMaxTreeDepth; ++depth)
	{
		if (node == this)
			return true;
		if (!visited.insert(node).second)
			return false;
		node = node->Parent(false);
	}
	return false;
}

// Whether node is this one or lies below it in the child lists.
bool CVornicSceneNode::ReachesByChildren(const CVornicSceneNode* node) const
{
	// Uses its own stack instead of recursion, so a deep tree does not use up the call stack. Each
	// node is queued once, even when several lists name it.
	std::set<const CVornicSceneNode*> visited{this};
	std::vector<const CVornicSceneNode*> pending{this};
	while (!pending.empty())
	{
		const CVornicSceneNode* current = pending.back();
		pending.pop_back();
		if (current == node)
			return true;
		std::vector<CVornicSceneNode*> children;
		current->Children(children, false);
		for (CVornicSceneNode* child : children)
			if (visited.insert(child).second)
				pending.push_back(child);
	}
	return false;
}

// Whether hanging child below parent would make a loop, by parent IDs or by child lists.
bool CVornicSceneNode::WouldCloseLoop(const CVornicSceneNode* parent, const CVornicSceneNode* child) const
{
	// Both directions are tested because the sides can disagree: AddChild makes a list entry
	// without setting the child's parent ID, so a loop may show in the child lists alone.
	return child->IsAncestorOrSelf(parent) || child->ReachesByChildren(parent);
}

CVornicID CVornicSceneNode::SetParent(CVornicSceneNode* parent)
{
	// Tested before anything is detached, so a refused move leaves the node where it was. The
	// caller sees a refusal by comparing the returned ID with the one it asked for.
	if (parent != nullptr && WouldCloseLoop(parent, this))
		return m_parent;
	if (CVornicSceneNode* old = Parent(false))
	{
		const CVornicID own = ID();
		// Removes every entry with this ID, so repeated entries go too. Setting the current parent
		// again therefore moves the node to the end of the list.
		old->m_children.erase(std::remove(old->m_children.begin(), old->m_children.end(), own), old->m_children.end());
	}
	if (parent != nullptr)
	{
		m_parent = parent->ID();
		parent->AddChild(this);
	}
	else
	{
		m_parent.setDefault();
	}
	return m_parent;
}

void CVornicSceneNode::AddChild(const CVornicSceneNode* child)
{
	// Repeated entries are not looked for, and the child's own parent ID is left alone; use
	// SetParent to link both sides.
	if (child == nullptr || WouldCloseLoop(this, child))
		return;
	m_children.push_back(child->ID());
	// A new ID starts marked deleted; the child comes back if only deleted references held it.
	m_children.back().MarkAsDeleted(false, true);
}

void CVornicSceneNode::RemoveChild(const CVornicSceneNode* child)
{
	if (child == nullptr)
		return;
	const CVornicID id = child->ID();
	// Changes the list alone; the child still names this node as its parent until SetParent is
	// called on it.
	m_children.erase(std::remove(m_children.begin(), m_children.end(), id), m_children.end());
}

int CVornicSceneNode::ChildIndex(const CVornicSceneNode* child) const
{
	if (child == nullptr)
		return -1;
	const CVornicID id = child->ID();
	// Counts raw entries, including IDs that do not resolve, so the index can be higher than the
	// child's place in the result of Children().
	for (size_t i = 0; i < m_children.size(); ++i)
		if (m_children[i] == id)
			return static_cast<int>(i);
	return -1;
}

void CVornicSceneNode::PlaceChild(const CVornicSceneNode* child, int position)
{
	if (child == nullptr)
		return;
	const CVornicID id = child->ID();
	auto entry = std::find(m_children.begin(), m_children.end(), id);
	if (entry == m_children.end())
		return;
	// The inserted ID is a new copy, and new IDs start marked deleted, so the entry's mark is
	// saved here and put back after the insert.
	const bool mark = entry->IsMarkedAsDeleted();
	CVornicID moved = *entry;
	m_children.erase(entry);
	// The position counts in the list without the moved child. Moving A to 2 in [A, B, C, D]
	// leaves [B, C, D] and then gives [B, C, A, D]; a position of 9 is cut to 3, the end, and a
	// negative one goes to the front.
	const size_t target = position <= 0 ? 0 : std::min(static_cast<size_t>(position), m_children.size());
	m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(target), moved);
	m_children[target].MarkAsDeleted(mark, false);
}

void CVornicSceneNode::Children(std::vector<CVornicSceneNode*>& out, bool crossInstances) const
{
	// Appends to out without clearing it. Default IDs and those that do not resolve to a scene
	// node are skipped, so the result can be shorter than m_children.
	for (const CVornicID& id : m_children)
		if (!id.IsDefault())
			if (auto* child = dynamic_cast<CVornicSceneNode*>(id.Entity()))
				out.push_back(child);
	if (!crossInstances)
		return;
	// An instance adds the root nodes of the document it places after its own children.
	if (auto* instance = dynamic_cast<const CVornicDocumentInstance*>(this))
		if (CVornicDocument* definition = instance->DefinitionDocument())
			definition->ListRootSceneNodes(out);
}

void CVornicSceneNode::Children(std::vector<CVornicSceneNode*>& out, bool crossInstances, std::optional<CVornicPlacementScope>& into) const
{
	Children(out, false);
	auto* instance = crossInstances ? dynamic_cast<const CVornicDocumentInstance*>(this) : nullptr;
	CVornicDocument* definition = instance != nullptr ? instance->DefinitionDocument() : nullptr;
	if (definition == nullptr)
		return;
	// The scope is handed to the caller through into, so that it stays open while the placed roots
	// are walked. If it tests false, the roots are left out and just the direct children are
	// returned.
	into.emplace(definition);
	if (*into)
		definition->ListRootSceneNodes(out);
}

int CVornicSceneNode::getNumChildren(bool crossInstances) const
{
	std::vector<CVornicSceneNode*> children;
	Children(children, crossInstances);
	return static_cast<int>(children.size());
}

int CVornicSceneNode::getChildren(CVornicSceneNode** out, int capacity, bool crossInstances) const
{
	if (out == nullptr || capacity <= 0)
		return 0;
	std::vector<CVornicSceneNode*> children;
	Children(children, crossInstances);
	// The result is the number written, not the number present: 5 children with a capacity of 3
	// return 3. Call getNumChildren with the same flag to size the array.
	const size_t written = std::min(children.size(), static_cast<size_t>(capacity));
	std::copy_n(children.begin(), written, out);
	return static_cast<int>(written);
}

void CVornicSceneNode::NodePathToRoot(std::vector<CVornicSceneNode*>& path, bool includeSelf) const
{
	// Remembers where the new part begins, so that nodes already in path keep their place. For C
	// below B below A, a path holding X becomes X, A, B, C.
	const size_t first = path.size();
	std::set<const CVornicSceneNode*> visited;
	// Climbs across instances, so the path can start in a document that places this one.
	const CVornicSceneNode* node = includeSelf ? this : Parent(true);
	// A document placed inside itself would make the chain endless: stop at the first repeat.
	for (int depth = 0; node != nullptr && depth < kMaxTreeDepth && visited.insert(node).second; ++depth)
	{
		path.push_back(const_cast<CVornicSceneNode*>(node));
		node = node->Parent(true);
	}
	std::reverse(path.begin() + static_cast<std::ptrdiff_t>(first), path.end());
}

CVornicNodePath CVornicSceneNode::NodePathToRoot(bool includeSelf) const
{
	std::vector<CVornicSceneNode*> nodes;
	NodePathToRoot(nodes, includeSelf);
	return CVornicNodePath(std::move(nodes));
}

void CVornicSceneNode::CollectDescendants(std::vector<CVornicSceneNode*>& out, std::set<const CVornicSceneNode*>& visited) const
{
	CVornicWalkLevel level;
	if (!level)
		return;
	std::vector<CVornicSceneNode*> children;
	Children(children, false);
	std::vector<CVornicSceneNode*> fresh;
	// Marked as visited before any recursion, so a node that is also found deeper down is listed
	// once, here.
	for (CVornicSceneNode* child : children)
		if (visited.insert(child).second)
			fresh.push_back(child);
	// All children go in ahead of their own descendants: for A with children B and C, and D below
	// B, the order is B, C, D.
	out.insert(out.end(), fresh.begin(), fresh.end());
	for (CVornicSceneNode* child : fresh)
		child->CollectDescendants(out, visited);
}

std::vector<CVornicSceneNode*> CVornicSceneNode::ListAllChildrenTrees() const
{
	std::vector<CVornicSceneNode*> out;
	// Starting with this node in the set keeps it out of its own list when a loop leads back to
	// it.
	std::set<const CVornicSceneNode*> visited{this};
	CollectDescendants(out, visited);
	return out;
}

bool CVornicSceneNode::IsChildOf(CVornicSceneNode* node, bool includeSelf) const
{
	if (node == nullptr)
		return false;
	// Follows the path across instances, so a node in a placed document counts as below the nodes
	// above its first instance. A null node is never an ancestor.
	return NodePathToRoot(includeSelf).Includes(node);
}

// ---- Flags ----

void CVornicSceneNode::SetVisibilityInObjectTree(bool visible, bool recursive)
{
	if (recursive)
		SetObjectTreeVisibility(visible);
	else
		m_visibleInObjectTree = visible;
}

// Every descendant takes the flag; a node without children of its own (a document instance)
// passes it on to the roots of the scene it places.
void CVornicSceneNode::SetObjectTreeVisibility(bool visible)
{
	// Set ahead of the level test, so the node takes the flag even when the walk may go no deeper.
	m_visibleInObjectTree = visible;
	CVornicWalkLevel level;
	if (!level)
		return;
	std::vector<CVornicSceneNode*> nodes = ListAllChildrenTrees();
	// No descendants means either a plain leaf or an instance. For a plain leaf the crossing call
	// below adds nothing and the walk ends.
	if (nodes.empty())
	{
		// Must live until the loop below is done, because the placed roots are visited inside this
		// scope.
		std::optional<CVornicPlacementScope> into;
		Children(nodes, true, into);
		for (CVornicSceneNode* node : nodes)
			node->SetObjectTreeVisibility(visible);
		return;
	}
	for (CVornicSceneNode* node : nodes)
	{
		node->m_visibleInObjectTree = visible;
		// The list above stops at instances, so each childless node is asked again to reach a
		// scene it may place. Nodes with children are skipped, since their descendants are already
		// in the list.
		if (node->getNumChildren(false) == 0)
			node->SetObjectTreeVisibility(visible);
	}
}

// A node met twice (a repeated entry, or a document placed twice) has already answered.
bool CVornicSceneNode::HiddenDescendant(bool crossInstances, std::set<const CVornicSceneNode*>& visited) const
{
	CVornicWalkLevel level;
	if (!level || !visited.insert(this).second)
		return false;
	std::vector<CVornicSceneNode*> children;
	std::optional<CVornicPlacementScope> into;
	Children(children, crossInstances, into);
	// Tests children but not the starting node, so a hidden node with visible descendants gives
	// false.
	for (CVornicSceneNode* child : children)
		if (child->IsHidden() || child->HiddenDescendant(crossInstances, visited))
			return true;
	return false;
}

bool CVornicSceneNode::HasAHiddenDescendantChild(bool crossInstances) const
{
	std::set<const CVornicSceneNode*> visited;
	return HiddenDescendant(crossInstances, visited);
}

// ---- Helpers, behaviours, controllers, solid hint ----

CVornicHelper* CVornicSceneNode::AddNewHelper(CVornicPtr<CVornicBasicHelper> shape)
{
	if (shape.get() == nullptr)
		return nullptr;
	if (m_helpers == nullptr)
		m_helpers = std::make_unique<std::vector<CVornicPtr<CVornicHelper>>>();
	auto* helper = new CVornicHelper(shape);
	// Numbers start at 0 and come from the list size: the fourth helper gets 3. Helper() finds it
	// by this number.
	helper->SetID(static_cast<int>(m_helpers->size()));
	// The list holds the helper from here on; the returned pointer is for use, not for the caller
	// to delete.
	m_helpers->push_back(CVornicPtr<CVornicHelper>(helper));
	helper->SetSceneNode(this);
	return helper;
}

void CVornicSceneNode::ClearHelpersList()
{
	if (m_helpers == nullptr)
		return;
	// Releases the helpers from last to first and keeps the empty list, so the next helper added
	// gets number 0 again.
	while (!m_helpers->empty())
		m_helpers->pop_back();
}

CVornicHelper* CVornicSceneNode::Helper(int number) const
{
	if (number < 0 || m_helpers == nullptr)
		return nullptr;
	// Searches by stored number instead of using it as an index, and passes over null entries.
	for (const CVornicPtr<CVornicHelper>& helper : *m_helpers)
		if (helper.get() != nullptr && helper->ID() == number)
			return helper.get();
	return nullptr;
}

void CVornicSceneNode::ListHelpers(std::vector<CVornicHelper*>& out) const
{
	if (m_helpers == nullptr)
		return;
	for (const CVornicPtr<CVornicHelper>& helper : *m_helpers)
		if (helper.get() != nullptr)
			out.push_back(helper.get());
}

void CVornicSceneNode::AddBehavior(CVornicBehavior* behavior)
{
	if (behavior == nullptr)
		return;
	m_behaviors.AddBehavior(behavior);
	behavior->SetOwnerSceneNode(this);
}

void CVornicSceneNode::RemoveBehavior(CVornicBehavior* behavior)
{
	if (behavior == nullptr)
		return;
	// The owner is cleared first, so the behaviour is not touched after it has left the list.
	behavior->SetOwnerSceneNode(nullptr);
	m_behaviors.RemoveBehavior(behavior);
}

void CVornicSceneNode::ListBehaviors(std::vector<CVornicBehavior*>& out, bool ownOnly)
{
	if (ownOnly)
	{
		m_behaviors.ListBehaviors(out);
		return;
	}
	// Without ownOnly a finder traverses from this node and adds what it finds to out; the node's
	// own list is not read directly here.
	CVornicBehaviorsFinder finder(&out);
	finder.Traverse(this, CVornicMatrix(), nullptr);
}

void CVornicSceneNode::AddControllerNode(CVornicControllerNode* controller)
{
	// Adding a controller twice keeps one entry, so a single RemoveControllerNode undoes it.
	if (controller != nullptr && std::find(m_controllers.begin(), m_controllers.end(), controller) == m_controllers.end())
		m_controllers.push_back(controller);
}

void CVornicSceneNode::RemoveControllerNode(CVornicControllerNode* controller)
{
	m_controllers.erase(std::remove(m_controllers.begin(), m_controllers.end(), controller), m_controllers.end());
}

void CVornicSceneNode::ListControllerNodes(std::vector<CVornicControllerNode*>& out) const
{
	out.insert(out.end(), m_controllers.begin(), m_controllers.end());
}

void CVornicSceneNode::SolidHintSet(const CVornicSolidHint& hint)
{
	if (m_solidHint == nullptr)
	{
		m_solidHint = std::make_unique<CVornicSolidHint>(hint);
		return;
	}
	m_solidHint->m_attributes = hint.m_attributes;
	// The caller may pass the node's own stored hint; the IDs are then left alone instead of being
	// assigned to themselves.
	if (&hint != m_solidHint.get())
		m_solidHint->m_ids = hint.m_ids;
}

bool CVornicSceneNode::SolidHintGet(CVornicSolidHint& out) const
{
	// On false, out keeps what the caller had in it.
	if (m_solidHint == nullptr)
		return false;
	out.m_attributes = m_solidHint->m_attributes;
	if (&out != m_solidHint.get())
		out.m_ids = m_solidHint->m_ids;
	return true;
}

void CVornicSceneNode::SolidHintRemove()
{
	m_solidHint.reset();
}

// ---- Skeleton queries ----

CVornicSkeletonJoint* CVornicSceneNode::GetNearestJointParent() const
{
	std::set<const CVornicSceneNode*> visited{this};
	// The search begins at the parent, so a joint never finds itself.
	const CVornicSceneNode* node = Parent(false);
	for (int depth = 0; node != nullptr && depth < kMaxTreeDepth && visited.insert(node).second; ++depth)
	{
		// A deleted node on the way up ends the search, even if a live joint stands above it.
		// GetMySkeletonRoot differs: it climbs past deleted nodes.
		if (node->IsDeleted())
			return nullptr;
		if (auto* joint = dynamic_cast<const CVornicSkeletonJoint*>(node))
			return const_cast<CVornicSkeletonJoint*>(joint);
		node = node->Parent(false);
	}
	return nullptr;
}

CVornicSkeletonJoint* CVornicSceneNode::GetMySkeletonRoot() const
{
	std::set<const CVornicSceneNode*> visited{this};
	const CVornicSceneNode* node = Parent(false);
	for (int depth = 0; node != nullptr && depth < kMaxTreeDepth && visited.insert(node).second; ++depth)
	{
		auto* joint = dynamic_cast<const CVornicSkeletonJoint*>(node);
		// Live joints of other types are passed over until one of root type is met; without one
		// the result is null.
		if (joint != nullptr && !joint->IsDeleted() && joint->GetJointType() == eJointType_ROOT)
			return const_cast<CVornicSkeletonJoint*>(joint);
		node = node->Parent(false);
	}
	return nullptr;
}

bool CVornicSceneNode::isFlex() const
{
	if (GetNearestJointParent() == nullptr)
		return false;
	std::vector<CVornicSceneNode*> children;
	Children(children, false);
	// The first child decides, so the question runs down the chain of first children, and this
	// code gives false at a node without any. The comparison with this stops a node that is its
	// own first child.
	return !children.empty() && children.front() != this && children.front()->isFlex();
}

CVornicSceneNode* CVornicSceneNode::CreateDirectCopy(CVornicDocument*, bool) const
{
	// No copy is made at this level, so callers must expect null.
	return nullptr;
}

void CVornicSceneNode::CreateDirectResourcesCopy(CVornicDocument*, unsigned int)
{
}

// ---- Archive record ----

unsigned int CVornicSceneNode::RecordFileVersion(const CVornicArchiveBase* archive)
{
	// While a simulation file is being read, the version that matters is that of the file, which
	// the documents container remembers, and not that of the archive object. The same source
	// serves when there is no archive.
	if (CVornicID::IsReadingSimFile() || archive == nullptr)
		return CVornicDocumentsContainer::DocumentsContainer()->VersionOfLastSimFileReadFromArchive();
	return archive->Version();
}

// Fixed and hidden flags, the entity, parent and transform IDs, the set child IDs, the node type,
// the pivot, the two non-renderable-geometry flags, behaviours, saved helpers; then, as the
// archive version allows, metadata, action, solid hint, pivot-default and object-tree flags.
bool CVornicSceneNode::WriteIntoArchive(CVornicArchiveBase* archive)
{
	// The chain stops at the first failure, and its order is the stored layout; ReadFromArchive
	// must be changed in step with it.
	if (!archive->WriteBool(m_fixed) || !archive->WriteBool(m_hidden) || !CVornicEntity::WriteIntoArchive(archive) ||
		!m_parent.WriteIntoArchive(archive) || !m_localTransform.WriteIntoArchive(archive))
		return false;
	// Default IDs are not written, so they must be left out of the count as well, or the reader
	// would take the following fields for child IDs.
	unsigned int count = 0;
	for (const CVornicID& child : m_children)
		if (!child.IsDefault())
			++count;
	if (!archive->WriteInt(count))
		return false;
	for (CVornicID& child : m_children)
		if (!child.IsDefault() && !child.WriteIntoArchive(archive))
			return false;
	if (!archive->WriteInt(static_cast<unsigned int>(m_nodeType)) || !m_pivot.WriteIntoArchive(archive) ||
		!archive->WriteBool(m_hasNonRenderableGeometry) || !archive->WriteBool(m_nonRenderableGeometryHidden) ||
		!m_behaviors.WriteIntoArchive(archive))
		return false;
	// Collected first because the count comes before the records. Numbers are not kept for
	// certain: if helper 1 of 0, 1 and 2 is not saved, helper 2 comes back as 1.
	std::vector<CVornicHelper*> saved;
	if (m_helpers != nullptr)
		for (const CVornicPtr<CVornicHelper>& helper : *m_helpers)
			if (helper.get() != nullptr && helper->IsSaved())
				saved.push_back(helper.get());
	if (!archive->WriteInt(static_cast<unsigned int>(saved.size())))
		return false;
	for (CVornicHelper* helper : saved)
		if (!helper->WriteIntoArchive(archive))
			return false;
	const unsigned int version = archive->Version();
	if (version >= 10214 && !m_metaData.ArchiveReadWrite(*archive))
		return false;
	if (version >= 10217 && !m_action.ArchiveReadWrite(*archive))
		return false;
	if (version >= 10260)
	{
		// The pointer may be null, for a node without a hint; the reader starts from null and
		// stores a hint if it gets one.
		CVornicSolidHint* hint = m_solidHint.get();
		if (!archive->ReadWrite(hint))
			return false;
	}
	if (version >= 10414 && !archive->ReadWrite(m_pivotDefault))
		return false;
	// Versions before 12506 have no such field and end here with success.
	return version < 12506 || archive->ReadWrite(m_visibleInObjectTree);
}

bool CVornicSceneNode::ReadFromArchive(CVornicArchiveBase* archive)
{
	// Two versions are in play: the earlier fields are tested against the file version, the later
	// ones against the archive's own. They can differ while a simulation file is read.
	const unsigned int fileVersion = RecordFileVersion(archive);
	const unsigned int version = archive->Version();
	if (!archive->ReadBool(&m_fixed) || !archive->ReadBool(&m_hidden) || !CVornicEntity::ReadFromArchive(archive) ||
		!m_parent.ReadFromArchive(archive) || !m_localTransform.ReadFromArchive(archive))
		return false;
	m_localTransform.MarkAsDeleted(false, true);
	unsigned int count = 0;
	if (!archive->ReadInt(&count))
		return false;
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicID child;
		if (!child.ReadFromArchive(archive))
			return false;
		// The mark is cleared on the entry in the list, not on the local ID, because the copy made
		// by push_back starts marked deleted. Links are stored without a loop test, which is why
		// the walks above need their bounds.
		m_children.push_back(child);
		m_children.back().MarkAsDeleted(false, true);
	}
	unsigned int type = 0;
	if (!archive->ReadInt(&type))
		return false;
	m_nodeType = static_cast<enumNodeType>(static_cast<int>(type));
	if (fileVersion >= 10001)
	{
		if (!m_pivot.ReadFromArchive(archive))
			return false;
		// Archives up to 10413 do not hold the flag, so it is derived from the pivot: an identity
		// pivot counts as the default. From 10414 on it is read near the end of the record.
		if (version <= 10413)
			m_pivotDefault = m_pivot.IsIdentity();
	}
	// This flag comes first in the record although its version is the later one. A file of version
	// 10020 holds just the hidden flag below, and this member keeps its earlier value.
	if (fileVersion >= 10031 && !archive->ReadBool(&m_hasNonRenderableGeometry))
		return false;
	if (fileVersion >= 10012 && !archive->ReadBool(&m_nonRenderableGeometryHidden))
		return false;
	if (fileVersion >= 10016 && !m_behaviors.ReadFromArchive(archive))
		return false;
	if (fileVersion >= 10026)
	{
		unsigned int helpers = 0;
		if (!archive->ReadInt(&helpers))
			return false;
		if (helpers != 0)
		{
			m_helpers = std::make_unique<std::vector<CVornicPtr<CVornicHelper>>>();
			for (unsigned int i = 0; i < helpers; ++i)
			{
				// Made without a shape; the archive record fills it in. It enters the list after a
				// successful read, so a failed one is released with this pointer.
				CVornicPtr<CVornicHelper> helper(new CVornicHelper(CVornicPtr<CVornicBasicHelper>()));
				if (!helper->ReadFromArchive(archive))
					return false;
				// Numbered by list position, as in AddNewHelper.
				helper->SetID(static_cast<int>(m_helpers->size()));
				m_helpers->push_back(helper);
			}
		}
	}
	if (version >= 10214)
	{
		if (!m_metaData.ArchiveReadWrite(*archive))
			return false;
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		// Metadata tags decide which client-facing sets the node joins. The sets keep the bare
		// pointer, which the destructor takes out again.
		if (m_metaData.IsName(CVornicString(L"ViewerSearchable"), CVornicString(L"")))
			container->ViewerSearchableNodes().insert(this);
		if (m_metaData.IsName(CVornicString(L"MRElement"), CVornicString(L"")))
			container->MRElementNodes().insert(this);
	}
	if (version >= 10217 && !m_action.ArchiveReadWrite(*archive))
		return false;
	if (version >= 10260)
	{
		CVornicSolidHint* hint = nullptr;
		const bool ok = archive->ReadWrite(hint);
		// Taken over before the result is tested, so that a hint created by a read that then
		// failed is still owned by the node and not leaked.
		if (hint != nullptr)
			m_solidHint.reset(hint);
		if (!ok)
			return false;
	}
	if (version >= 10414 && !archive->ReadWrite(m_pivotDefault))
		return false;
	return version < 12506 || archive->ReadWrite(m_visibleInObjectTree);
}

} // namespace Vornic
