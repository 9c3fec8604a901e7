/*
 * Exercises the live scene tree: parent and child links, loops, ordering, instances, and what
 * hangs on a node, such as helpers, behaviours, controllers and solid hints. Parent IDs and child
 * lists are separate data: SetParent updates both, while AddChild and RemoveChild touch only the
 * list, and many checks look at one side after changing the other. Small behaviour classes with a
 * destruction counter make ownership visible. The last tests cover deletion marks and the upward
 * search for skeleton joints.
 */
#include "SceneNodeFixture.h"

#include "VornicBehavior.h"
#include "VornicControllerNode.h"
#include "VornicEmitter.h"
#include "VornicHelper.h"
#include "VornicSkeletonJoint.h"
#include "VornicSolidHint.h"

#include <algorithm>
#include <string>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace SceneNodeTest
{
namespace
{

// A behaviour that reports its destruction.
class CountedBehavior : public CVornicBehavior
{
public:
	// The counter is borrowed, so it has to outlive each behaviour that points to it.
	explicit CountedBehavior(int* destroyed) : m_destroyed(destroyed) {}
	~CountedBehavior() override { ++*m_destroyed; }
	unsigned int BehaviorType() const override { return 7; }

private:
	int* m_destroyed;
};

// A behaviour of another kind, which the factory below does not make.
class OtherBehavior : public CVornicBehavior
{
public:
	unsigned int BehaviorType() const override { return 9; }
};

// Makes the counted behaviours (type 7) only.
class CountedFactory : public CVornicBehaviorFactory
{
public:
	explicit CountedFactory(int* destroyed) : m_destroyed(destroyed) {}
	CVornicBehavior* CreateBehavior(unsigned int type) const override
	{
		// A null answer tells the reader of a behaviours table that this kind cannot be made.
		return type == 7 ? new CountedBehavior(m_destroyed) : nullptr;
	}

private:
	int* m_destroyed;
};

// Turns nodes into their names in the same order, so that a failed comparison prints readable
// text. The nodes must not be null.
std::vector<std::string> Names(const std::vector<CVornicSceneNode*>& nodes)
{
	std::vector<std::string> names;
	for (CVornicSceneNode* node : nodes)
		names.push_back(node->Name().toStdString());
	return names;
}

TEST_F(SceneNodes, NewNodeDefaultsAndTypeNames)
{
	// A node built directly starts as a plain transform, whereas Create() below turns out an
	// assembly.
	CVornicTransformNode plain;
	EXPECT_EQ(plain.NodeType(), eNodeType_TRANSFORM);
	EXPECT_EQ(plain.EntityTypeName(), CVornicString(L"Transform"));
	EXPECT_EQ(plain.Tag(), -1);
	EXPECT_TRUE(plain.IsPivotDefault());
	EXPECT_TRUE(plain.IsVisibleInObjectTree());
	EXPECT_FALSE(plain.HasNonRenderableGeometry());
	EXPECT_TRUE(plain.IsNonRenderableGeometryHidden());
	EXPECT_FALSE(plain.IsPivotFixed());
	EXPECT_TRUE(plain.PivoteTransform().IsIdentity());

	CVornicTransformNode* created = CVornicTransformNode::Create(m_doc);
	EXPECT_EQ(created->NodeType(), eNodeType_ASSEMBLY);
	EXPECT_TRUE(created->IsAssembly());

	// Values outside 0 to 2, here 3 and -1, fall back to the name "Node".
	const std::pair<int, const wchar_t*> names[] = {{0, L"Part"}, {1, L"Assembly"}, {2, L"Transform"}, {3, L"Node"}, {-1, L"Node"}};
	for (const auto& [type, name] : names)
	{
		created->SetNodeType(static_cast<enumNodeType>(type));
		EXPECT_EQ(created->EntityTypeName(), CVornicString(name)) << type;
	}
}

TEST_F(SceneNodes, ParentAndChildListsStayConsistent)
{
	CVornicTransformNode* p = Group();
	CVornicTransformNode* q = Group();
	CVornicTransformNode* c = Group();
	c->SetParent(p);
	// Setting the same parent again must not add a second entry to its list, so the count stays 1.
	c->SetParent(p);
	EXPECT_EQ(p->ChildrenCount(), 1);
	EXPECT_EQ(c->Parent(false), p);

	// Moving takes the node out of the old parent's list.
	const CVornicID id = c->SetParent(q);
	// SetParent answers the ID of the parent the node has afterwards.
	EXPECT_EQ(id, q->ID());
	EXPECT_EQ(p->ChildrenCount(), 0);
	EXPECT_EQ(ChildrenOf(q), std::vector<CVornicSceneNode*>{c});

	// AddChild allows repeats; one RemoveChild takes them all and leaves the parent ID alone.
	p->AddChild(c);
	p->AddChild(c);
	EXPECT_EQ(p->ChildrenCount(), 2);
	p->RemoveChild(c);
	EXPECT_EQ(p->ChildrenCount(), 0);
	// The list entries in p were made without SetParent, so c has belonged to q all along and
	// removing them changes nothing there.
	EXPECT_EQ(c->Parent(false), q);

	EXPECT_EQ(p->ChildIndex(nullptr), -1);
	EXPECT_EQ(p->ChildIndex(c), -1);
	// Null is accepted by both calls and ignored.
	p->AddChild(nullptr);
	p->RemoveChild(nullptr);
	EXPECT_EQ(p->ChildrenCount(), 0);

	c->SetParent(nullptr);
	EXPECT_EQ(c->Parent(false), nullptr);
	EXPECT_TRUE(c->ParentID().IsDefault());
	EXPECT_EQ(q->ChildrenCount(), 0);
}

TEST_F(SceneNodes, LoopsAreRefused)
{
	CVornicTransformNode* root = Group();
	CVornicTransformNode* middle = Group(root);
	CVornicTransformNode* leaf = Group(middle);

	// leaf lies below root, so the move is refused. root had no parent, and the answer is
	// therefore the default ID.
	EXPECT_EQ(root->SetParent(leaf), CVornicID());
	EXPECT_EQ(root->Parent(false), nullptr);
	EXPECT_EQ(leaf->ChildrenCount(), 0);
	// A refused move keeps the present parent, and the answer is that parent's ID.
	EXPECT_EQ(middle->SetParent(middle), root->ID());
	leaf->AddChild(root);
	leaf->AddChild(leaf);
	EXPECT_EQ(leaf->ChildrenCount(), 0);
	// Child lists alone (without parent IDs) cannot close a loop either.
	CVornicTransformNode* x = Group();
	CVornicTransformNode* y = Group();
	// AddChild gives y no parent ID, so a check that only walked up from x or y would miss this
	// link. The child list has to be searched as well.
	x->AddChild(y);
	y->AddChild(x);
	EXPECT_EQ(y->ChildrenCount(), 0);
	EXPECT_EQ(x->SetParent(y), CVornicID());
	EXPECT_EQ(Names(root->NodePathToRoot(true).Nodes()).size(), 1u);
	EXPECT_EQ(leaf->NodePathToRoot(true).Nodes(), (std::vector<CVornicSceneNode*>{root, middle, leaf}));
	// With false the node itself is left out and the path ends at its parent.
	EXPECT_EQ(leaf->NodePathToRoot(false).Nodes(), (std::vector<CVornicSceneNode*>{root, middle}));
	EXPECT_TRUE(leaf->IsChildOf(root, false));
	// The second argument says whether a node counts as a child of itself.
	EXPECT_FALSE(leaf->IsChildOf(leaf, false));
	EXPECT_TRUE(leaf->IsChildOf(leaf, true));
	EXPECT_FALSE(leaf->IsChildOf(nullptr, true));
}

TEST_F(SceneNodes, PlaceChildMovesToTheClampedPosition)
{
	struct Case
	{
		int moved; // index into the initial [0, 1, 2]
		int position;
		std::vector<int> expected;
	};
	// The position is the one after the move: taking 0 out of [0, 1, 2] leaves [1, 2], and putting
	// it back at 1 gives [1, 0, 2]. Position 99 is clamped to the end, giving [1, 2, 0], and -5 to
	// the front, which gives [2, 0, 1] for child 2.
	const Case cases[] = {
		{1, 0, {1, 0, 2}}, {0, 1, {1, 0, 2}}, {0, 99, {1, 2, 0}}, {2, -5, {2, 0, 1}}, {1, 1, {0, 1, 2}}, {0, 0, {0, 1, 2}}, {2, 1, {0, 2, 1}},
	};
	for (const Case& test : cases)
	{
		CVornicTransformNode* parent = Group();
		std::vector<CVornicSceneNode*> children;
		for (int i = 0; i < 3; ++i)
			children.push_back(Group(parent));
		parent->PlaceChild(children[test.moved], test.position);
		std::vector<CVornicSceneNode*> expected;
		for (int i : test.expected)
			expected.push_back(children[i]);
		EXPECT_EQ(ChildrenOf(parent), expected) << test.moved << " to " << test.position;
	}
	CVornicTransformNode* parent = Group();
	parent->PlaceChild(Group(), 0); // not a child: nothing
	EXPECT_EQ(parent->ChildrenCount(), 0);
}

TEST_F(SceneNodes, DescendantsInListingOrder)
{
	CVornicTransformNode* r = Group();
	r->SetName(L"R");
	auto named = [&](const wchar_t* name, CVornicSceneNode* parent) {
		CVornicTransformNode* node = Group(parent);
		node->SetName(name);
		return node;
	};
	CVornicTransformNode* a = named(L"A", r);
	CVornicTransformNode* b = named(L"B", r);
	CVornicTransformNode* a1 = named(L"A1", a);
	named(L"A2", a);
	named(L"B1", b);
	named(L"A1a", a1);
	// This is neither plain depth-first nor breadth-first order. A node first lists all its direct
	// children, A and B, and then the tree of each in turn: A1, A2 and A1a from A, then B1 from B.
	// Breadth-first order would put B1 before A1a.
	EXPECT_EQ(Names(r->ListAllChildrenTrees()), (std::vector<std::string>{"A", "B", "A1", "A2", "A1a", "B1"}));
	EXPECT_TRUE(a1->ListAllChildrenTrees().size() == 1u);

	// A removed child still has its entry but no longer resolves.
	CVornicEntity::Destroy(b);
	// ChildrenCount counts entries, including the one whose node is gone; getNumChildren and
	// getChildren count only those that still resolve to a node.
	EXPECT_EQ(r->ChildrenCount(), 2);
	EXPECT_EQ(r->getNumChildren(false), 1);
	CVornicSceneNode* listed[1] = {};
	EXPECT_EQ(r->getChildren(listed, 1, false), 1);
	EXPECT_EQ(listed[0], a);
}

// The caller's array is filled up to the capacity it names, never beyond; the count written is
// answered.
TEST_F(SceneNodes, ChildArraysAreFilledUpToTheirCapacity)
{
	CVornicTransformNode* parent = Group();
	std::vector<CVornicSceneNode*> children;
	for (int i = 0; i < 3; ++i)
		children.push_back(Group(parent));
	// The parent serves as the filler because it cannot appear among its own children, so an
	// untouched slot is easy to tell from a written one.
	CVornicSceneNode* sentinel = parent;
	// The capacities lie below, at and above the three children. The array always has six slots,
	// so a write past the named capacity shows up as a changed filler.
	for (int capacity : {0, 2, 3, 5})
	{
		SCOPED_TRACE(capacity);
		std::vector<CVornicSceneNode*> out(6, sentinel);
		const int written = parent->getChildren(out.data(), capacity, false);
		EXPECT_EQ(written, std::min(capacity, 3));
		for (int i = 0; i < 6; ++i)
			EXPECT_EQ(out[i], i < written ? children[i] : sentinel) << i;
	}
	// A null array or a negative capacity writes nothing and answers 0.
	EXPECT_EQ(parent->getChildren(nullptr, 3, false), 0);
	EXPECT_EQ(parent->getChildren(children.data(), -1, false), 0);
}

// Scene nodes share no base data through CopySharedBaseFrom: names stay the node's own.
TEST_F(SceneNodes, CopyingTheSharedBaseOfANodeDoesNothing)
{
	CVornicTransformNode* source = Group();
	source->SetName(CVornicString(L"Source"));
	source->SetDisplayName(CVornicString(L"Shown"));
	CVornicTransformNode* target = Group();
	target->SetName(CVornicString(L"Target"));
	target->CopySharedBaseFrom(source);
	// The call is repeated through the base class so that both static types are covered.
	static_cast<CVornicSceneNode*>(target)->CopySharedBaseFrom(static_cast<const CVornicSceneNode*>(source));
	EXPECT_EQ(target->Name(), CVornicString(L"Target"));
	// No display name was set on the target, so its own name is answered; "Shown" must not have
	// come across.
	EXPECT_EQ(target->DisplayName(), CVornicString(L"Target"));
}

TEST_F(SceneNodes, InstancesJoinTheTwoTrees)
{
	CVornicDocument* definition = NewDocument();
	CVornicTransformNode* placedRoot = Group(nullptr, definition);
	Group(placedRoot, definition);
	CVornicTransformNode* secondRoot = Group(nullptr, definition);

	CVornicTransformNode* top = Group();
	CVornicDocumentInstance* first = Instance(definition, top);
	CVornicTransformNode* own = Group(first);
	// A second instance of the same document. Parent(true) below still answers the first one, so
	// the placed roots lead up to a single instance.
	Instance(definition);

	EXPECT_EQ(ChildrenOf(first, false), std::vector<CVornicSceneNode*>{own});
	// The instance's own children come first, followed by the root nodes of the placed document in
	// creation order. The child of placedRoot is not a root and is therefore absent.
	EXPECT_EQ(ChildrenOf(first, true), (std::vector<CVornicSceneNode*>{own, placedRoot, secondRoot}));
	EXPECT_EQ(first->getNumChildren(true), 3);
	// Without crossing instances, a root of the placed document has no parent.
	EXPECT_EQ(placedRoot->Parent(false), nullptr);
	EXPECT_EQ(placedRoot->Parent(true), first);
	EXPECT_EQ(secondRoot->NodePathToRoot(true).Nodes(), (std::vector<CVornicSceneNode*>{top, first, secondRoot}));

	// Object-tree visibility reaches the placed scene from an instance without own children.
	CVornicDocumentInstance* bare = Instance(definition);
	// This turns the flag off in the placed document itself, so the placed roots read as invisible
	// whichever instance they are reached through.
	bare->SetVisibilityInObjectTree(false, true);
	EXPECT_FALSE(placedRoot->IsVisibleInObjectTree());
	EXPECT_FALSE(secondRoot->IsVisibleInObjectTree());
	// An instance with children of its own passes the flag to them only.
	top->SetVisibilityInObjectTree(true, true);
	EXPECT_TRUE(first->IsVisibleInObjectTree());
	EXPECT_TRUE(own->IsVisibleInObjectTree());
	// The flag ran from top through first to own and stopped there, so placedRoot keeps the false
	// set through the bare instance.
	EXPECT_FALSE(placedRoot->IsVisibleInObjectTree());

	placedRoot->Hide();
	// The hidden node lies in the placed document, so it is found only when the search crosses the
	// instance.
	EXPECT_FALSE(top->HasAHiddenDescendantChild(false));
	EXPECT_TRUE(top->HasAHiddenDescendantChild(true));
}

TEST_F(SceneNodes, HelpersAreNumberedByPosition)
{
	CVornicTransformNode* node = Group();
	// A null shape creates no helper, and the node's list stays empty.
	EXPECT_EQ(node->AddNewHelper(CVornicPtr<CVornicBasicHelper>()), nullptr);
	EXPECT_EQ(node->Helper(0), nullptr);
	CVornicPtr<CVornicBasicHelper> shape(new CVornicHelper3DPoint(CVornic3DVertex(1, 2, 3)));
	for (int i = 0; i < 3; ++i)
		ASSERT_NE(node->AddNewHelper(shape), nullptr);
	EXPECT_EQ(node->Helper(-1), nullptr);
	EXPECT_EQ(node->Helper(3), nullptr);
	std::vector<CVornicHelper*> helpers;
	node->ListHelpers(helpers);
	ASSERT_EQ(helpers.size(), 3u);
	for (int i = 0; i < 3; ++i)
	{
		// The ID given on adding equals the position in the list, so it can be used directly with
		// Helper().
		EXPECT_EQ(helpers[i]->ID(), i);
		EXPECT_EQ(node->Helper(i), helpers[i]);
		EXPECT_EQ(helpers[i]->SceneNode(), node);
		// Each helper keeps a shape of its own.
		EXPECT_NE(helpers[i]->BasicHelper(), shape.get());
	}
	node->ClearHelpersList();
	helpers.clear();
	node->ListHelpers(helpers);
	EXPECT_TRUE(helpers.empty());
	// Clearing the list restarts the numbering at 0.
	EXPECT_EQ(node->AddNewHelper(shape)->ID(), 0);
}

TEST_F(SceneNodes, BehavioursControllersAndSolidHints)
{
	int destroyed = 0;
	CVornicTransformNode* node = Group();
	CVornicTransformNode* child = Group(node);
	// The behaviours are handed over as plain pointers. Once added, they are kept alive by the
	// table, and the test must not delete them.
	auto* own = new CountedBehavior(&destroyed);
	auto* below = new CountedBehavior(&destroyed);
	node->AddBehavior(own);
	// Adding the same behaviour again has no effect, which is why the list below holds it once.
	node->AddBehavior(own);
	child->AddBehavior(below);
	EXPECT_EQ(own->OwnerSceneNode(), node);
	std::vector<CVornicBehavior*> listed;
	node->ListBehaviors(listed, true);
	EXPECT_EQ(listed, std::vector<CVornicBehavior*>{own});
	listed.clear();
	// With false the behaviours of the nodes below are listed too: own from node and below from
	// child.
	node->ListBehaviors(listed, false);
	EXPECT_EQ(listed.size(), 2u);
	// The table held the only reference: removing destroys the behaviour.
	node->RemoveBehavior(own);
	// The pointer own is dangling from here on and must not be used again.
	EXPECT_EQ(destroyed, 1);
	node->RemoveBehavior(nullptr);

	// Made-up addresses that stand for no object. They work here because these calls only store
	// and compare the pointers, and both are taken out again before the node is destroyed.
	auto* a = reinterpret_cast<CVornicControllerNode*>(0x1000);
	auto* b = reinterpret_cast<CVornicControllerNode*>(0x10);
	EXPECT_FALSE(node->IsAffectedByControllerNodes());
	node->AddControllerNode(a);
	node->AddControllerNode(b);
	node->AddControllerNode(a);
	node->RemoveControllerNode(reinterpret_cast<CVornicControllerNode*>(0x20));
	std::vector<CVornicControllerNode*> controllers;
	node->ListControllerNodes(controllers);
	// The order is that of adding and not of the addresses, since a has the higher one. The
	// repeated a is ignored, and removing the unknown 0x20 changes nothing.
	EXPECT_EQ(controllers, (std::vector<CVornicControllerNode*>{a, b}));
	node->RemoveControllerNode(a);
	node->RemoveControllerNode(b);
	EXPECT_FALSE(node->IsAffectedByControllerNodes());

	CVornicSolidHint hint;
	EXPECT_FALSE(node->SolidHintGet(hint));
	hint.m_attributes.m_value1 = 4;
	hint.m_attributes.m_point = CVornic3DVertex(1, 2, 3);
	hint.m_ids.push_back(child->ID());
	node->SolidHintSet(hint);
	hint.m_attributes.m_value1 = 5;
	hint.m_ids = {node->ID()};
	// Setting a hint replaces the earlier one completely: the list of IDs ends up with one entry,
	// not two. The point survives only because the same hint object is passed again.
	node->SolidHintSet(hint);
	CVornicSolidHint out;
	ASSERT_TRUE(node->SolidHintGet(out));
	EXPECT_EQ(out.m_attributes.m_value1, 5);
	EXPECT_EQ(out.m_attributes.m_point, CVornic3DVertex(1, 2, 3));
	EXPECT_EQ(out.m_ids, (std::vector<CVornicID>{node->ID()}));
	node->SolidHintRemove();
	EXPECT_FALSE(node->SolidHintGet(out));
}

TEST_F(SceneNodes, BehavioursTableRecordSkipsKindsTheFactoryCannotMake)
{
	// Declared before the tables, so that it still exists when their destructors release the
	// behaviours and count them.
	int destroyed = 0;
	CVornicBehaviorsTable table;
	auto* known = new CountedBehavior(&destroyed);
	known->SetName(L"Spin");
	auto* other = new OtherBehavior();
	other->SetName(L"Glow");
	table.AddBehavior(known);
	table.AddBehavior(other);
	// False opens the archive for writing; the later one takes true and the written bytes for
	// reading.
	MemoryArchive out(false);
	ASSERT_TRUE(table.WriteIntoArchive(&out));

	CountedFactory factory(&destroyed);
	CVornicBehaviorFactory* previous = CVornicBehaviorFactory::getInstance();
	CVornicBehaviorFactory::SetInstance(&factory);
	MemoryArchive in(true, out.Bytes());
	CVornicBehaviorsTable read;
	const bool ok = read.ReadFromArchive(&in);
	// The earlier factory goes back before the ASSERT, because a failing ASSERT leaves the
	// function and would leave the global pointer aimed at a destroyed local factory.
	CVornicBehaviorFactory::SetInstance(previous);
	ASSERT_TRUE(ok);
	std::vector<CVornicBehavior*> behaviours;
	read.ListBehaviors(behaviours);
	ASSERT_EQ(behaviours.size(), 1u);
	EXPECT_EQ(behaviours[0]->BehaviorType(), 7u);
	EXPECT_EQ(behaviours[0]->Name(), CVornicString(L"Spin"));
	EXPECT_EQ(in.RemainingBytes(), 0u); // the unknown kind's fields were passed over
}

TEST_F(SceneNodes, HideGeometryMemberOnlyWithNonRenderableGeometry)
{
	// Gives the test a node whose base constructor argument it can choose directly.
	struct Probe : CVornicSceneNode
	{
		explicit Probe(bool geometry) : CVornicSceneNode(geometry) {}
		enumEntityType EntityType() const override { return eEntityType_TRANSFORM_NODE; }
	};
	Probe without(false);
	Probe with(true);
	EXPECT_FALSE(with.IsNonRenderableGeometryHidden());
	// The members are numbered from 0, so base is one past the end for the node without geometry
	// and the number of the additional member for the node with it.
	const int base = without.DataMembersCount();
	EXPECT_EQ(with.DataMembersCount(), base + 1);
	CVornicDataMembersManager::enumDataMemberType type{};
	CVornicString name;
	EXPECT_EQ(without.DataMemberSearch(base, type, name, false), nullptr);
	void* member = with.DataMemberSearch(base, type, name, false);
	ASSERT_NE(member, nullptr);
	EXPECT_EQ(static_cast<int>(type), 32);
	EXPECT_EQ(name, CVornicString(L"Hide Geometry"));
	*static_cast<bool*>(member) = true;
	EXPECT_TRUE(with.IsNonRenderableGeometryHidden());
	EXPECT_NE(with.DataMemberSearch(0, type, name, false), nullptr); // the entity's name
}

TEST_F(SceneNodes, EmittersMarkTheirPlaceWithATinyBoxAndCopyTheirType)
{
	CVornicEmitter* emitter = CVornicEmitter::Create(m_doc);
	EXPECT_EQ(emitter->GetEmitterType(), eVornicEmitterType_NONE);
	// A new emitter builds its default name from the index in its ID.
	EXPECT_EQ(emitter->Name(), CVornicString(L"Emitter-") + CVornicString::FromInt(static_cast<int>(emitter->ID().Index())));

	std::vector<CVornicBoundingBox> boxes;
	emitter->ListBoundingBoxes(boxes, 0);
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_TRUE(boxes[0].IsValid());
	// An emitter has no extent of its own, so it reports a box reaching 0.001 to each side of the
	// origin.
	EXPECT_DOUBLE_EQ(boxes[0].Min().X(), -0.001);
	EXPECT_DOUBLE_EQ(boxes[0].Max().Z(), 0.001);
	boxes.clear();
	// Passing the emitter's own type leaves its box out, while 0 above let it through.
	emitter->ListBoundingBoxes(boxes, eEntityType_EMITTER);
	EXPECT_TRUE(boxes.empty());

	emitter->SetName(L"Sparks");
	emitter->SetEmitterType(static_cast<eVornicEmitterType>(3));
	CVornicEmitter* copy = emitter->CreateDirectCopy(m_doc, false);
	EXPECT_EQ(static_cast<int>(copy->GetEmitterType()), 3);
	// The copy takes over the name rather than getting a default one from its new ID.
	EXPECT_EQ(copy->Name(), CVornicString(L"Sparks"));
	EXPECT_NE(copy, emitter);
}

TEST_F(SceneNodes, DeletionMarksPropagateOnlyOnChange)
{
	CVornicTransformNode* parent = Group();
	CVornicTransformNode* child = Group(parent);
	parent->SetLocalMatrix(Translation(1, 0, 0));
	CVornicTransform* transform = parent->LocalTransform();

	// The mark spreads from the node to its transform and its child through the references it
	// holds.
	parent->MarkAsDeleted(true);
	EXPECT_TRUE(parent->IsDeleted());
	// The child and transform were held only by deleted references.
	EXPECT_TRUE(child->IsDeleted());
	EXPECT_TRUE(transform->IsDeleted());

	// Bring the child back by hand: a repeated mark does not touch it again.
	child->MarkAsDeleted(false);
	// The parent is marked already, so this call changes nothing and does not spread.
	parent->MarkAsDeleted(true);
	EXPECT_FALSE(child->IsDeleted());
	// A child added to the deleted node holds a live entry; marking again leaves that entry alone.
	CVornicTransformNode* late = Group();
	parent->AddChild(late);
	parent->MarkAsDeleted(true);
	EXPECT_FALSE(late->IsDeleted());

	// Clearing the mark is a change again, so it does reach the transform.
	parent->MarkAsDeleted(false);
	EXPECT_FALSE(transform->IsDeleted());
}

TEST_F(SceneNodes, SkeletonQueriesWalkUpThroughParents)
{
	CVornicSkeletonJoint* root = CVornicSkeletonJoint::Create(m_doc);
	root->SetJointType(eJointType_ROOT);
	CVornicSkeletonJoint* inner = CVornicSkeletonJoint::Create(m_doc);
	inner->SetParent(root);
	CVornicTransformNode* group = Group(inner);
	CVornicTransformNode* leaf = Group(group);

	EXPECT_EQ(leaf->GetNearestJointParent(), inner);
	// The search for the root passes inner, which is a joint but not of the root type.
	EXPECT_EQ(leaf->GetMySkeletonRoot(), root);
	// The search starts above the node, so a root joint does not find itself.
	EXPECT_EQ(root->GetMySkeletonRoot(), nullptr);
	EXPECT_EQ(Group()->GetNearestJointParent(), nullptr);
	// A node under a joint answers for its first child; a joint answers false.
	EXPECT_FALSE(group->isFlex());
	EXPECT_FALSE(leaf->isFlex());

	// A deleted ancestor ends the search for the nearest joint; the root search passes over it.
	group->MarkAsDeletedNoTraversal(true);
	EXPECT_EQ(leaf->GetNearestJointParent(), nullptr);
	EXPECT_EQ(leaf->GetMySkeletonRoot(), root);
	inner->SetJointType(eJointType_ROOT);
	inner->MarkAsDeletedNoTraversal(true);
	// inner now has the root type and lies nearer, but it is deleted, so the search goes on to
	// root.
	EXPECT_EQ(leaf->GetMySkeletonRoot(), root);
}

} // namespace
} // namespace SceneNodeTest
