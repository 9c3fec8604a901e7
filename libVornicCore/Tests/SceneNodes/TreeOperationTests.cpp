/*
 * Exercises operations that walk or rebuild whole scene trees: copying, instancing, replacing,
 * listing referenced entities, measuring distance to a plane and finding a common parent. A tree
 * copy duplicates nodes but shares their transforms; a separate resources pass then replaces the
 * shared entities of the chosen kinds with copies. Both record pairs of original and copy in
 * static tables, which GetLastCopyData reads, so a test must fetch them before the next copy
 * operation. Nodes marked as deleted stay in their parents' lists, which is why several counts
 * include them while copies and measurements leave them out.
 */
#include "SceneNodeFixture.h"

#include "VornicActionKinds.h"
#include "VornicArchivableFactory.h"
#include "VornicBasicPathLineSegment.h"
#include "VornicCamera.h"
#include "VornicChar3D.h"
#include "VornicDecal.h"
#include "VornicHelper.h"
#include "VornicLight.h"
#include "VornicLinePath.h"
#include "VornicMaterial.h"
#include "VornicSolidHint.h"
#include "VornicString3D.h"

#include <limits>

using namespace Vornic;

namespace SceneNodeTest
{
namespace
{

// Returned as the distance when no vertex counts. It is slightly below the largest double, so
// results are compared with this constant and not with the numeric limit.
constexpr double kFarAway = 1.79769313e308;

TEST_F(SceneNodes, TreeCopyCopiesLiveNodesInOrder)
{
	CVornicTransformNode* root = Group();
	root->SetName(L"Root");
	CVornicTransformNode* a = Group(root);
	// A deleted child between two live ones, with a child of its own: the copy must skip the whole
	// branch and still keep A before C.
	CVornicTransformNode* deleted = Group(root);
	CVornicTransformNode* c = Group(root);
	a->SetName(L"A");
	c->SetName(L"C");
	CVornic3DObject* object = Triangle(c);
	Group(deleted);
	deleted->MarkAsDeleted(true);
	root->Fix();
	root->SetPivoteTransform(Translation(0, 3, 0));
	root->SetTag(5);
	root->MetaData().SetValue(L"1", L"Key", L"", L"0");
	CVornicSolidHint hint;
	hint.m_attributes.m_value1 = 3;
	root->SolidHintSet(hint);
	// Actions are copied through the archivable factory, which the library's client fills.
	registerCoreArchivable();
	CVornicActionUrl url(CVornicString(L"https://example.org/a"));
	root->SetAction(CVornicAction(&url));

	// A deleted source yields null instead of an empty copy.
	EXPECT_EQ(deleted->CreateTreeCopy(nullptr, nullptr, true), nullptr);
	// A source without transform gets one, and the copy shares it.
	ASSERT_EQ(root->LocalTransform(), nullptr);
	CVornicSceneNode* copy = root->CreateTreeCopy(nullptr, nullptr, true);
	ASSERT_NE(copy, nullptr);
	ASSERT_NE(root->LocalTransform(), nullptr);
	EXPECT_EQ(copy->LocalTransform(), root->LocalTransform());
	// One reference from the source and one from its copy.
	EXPECT_EQ(root->LocalTransform()->ReferenceCount(), 2);
	EXPECT_EQ(copy->GetOriginalNode(), root);
	EXPECT_EQ(copy->Name(), CVornicString(L"Root"));
	EXPECT_EQ(copy->NodeType(), root->NodeType());
	EXPECT_TRUE(copy->IsFixed());
	EXPECT_TRUE(SameMatrix(copy->PivoteTransform(), Translation(0, 3, 0)));
	// The tag is not carried over: the source has 5, while the copy has -1. Name, fixing, pivot,
	// metadata and solid hint are.
	EXPECT_EQ(copy->Tag(), -1);
	EXPECT_TRUE(copy->MetaData().IsName(L"Key", L""));
	CVornicSolidHint copied;
	ASSERT_TRUE(copy->SolidHintGet(copied));
	EXPECT_EQ(copied.m_attributes.m_value1, 3);

	std::vector<CVornicSceneNode*> children = ChildrenOf(copy);
	ASSERT_EQ(children.size(), 2u);
	EXPECT_EQ(children[0]->Name(), CVornicString(L"A"));
	EXPECT_EQ(children[1]->Name(), CVornicString(L"C"));
	// The copied children must hang below the copy and not point back to the source's nodes.
	EXPECT_EQ(children[1]->Parent(false), copy);
	// Each kind copies itself: the object is copied as an object.
	const std::vector<CVornicSceneNode*> below = ChildrenOf(children[1]);
	ASSERT_EQ(below.size(), 1u);
	auto* objectCopy = dynamic_cast<CVornic3DObject*>(below[0]);
	ASSERT_NE(objectCopy, nullptr);
	EXPECT_NE(objectCopy, object);
	EXPECT_NE(objectCopy->Geometry(), nullptr);
	EXPECT_EQ(objectCopy->GetOriginalNode(), object);

	std::map<CVornicSceneNode*, CVornicSceneNode*> nodes;
	// The tables are told apart by position alone, and a null pointer skips a table: the nodes
	// come ninth, the actions tenth. Keys are the originals, values their copies.
	CVornicSceneNode::GetLastCopyData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nodes, nullptr);
	// Root, A, C and the object; the deleted group and its child have no entry.
	EXPECT_EQ(nodes.size(), 4u);
	EXPECT_EQ(nodes[a], children[0]);
	// Only the root carries an action: its copy's action is the one listed.
	std::vector<CVornicAction*> actions;
	CVornicSceneNode::GetLastCopyData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &actions);
	ASSERT_EQ(actions.size(), 1u);
	auto* copiedUrl = dynamic_cast<CVornicActionUrl*>(actions[0]->GetBasicAction());
	ASSERT_NE(copiedUrl, nullptr);
	EXPECT_EQ(copiedUrl->GetUrl(), CVornicString(L"https://example.org/a"));
	EXPECT_FALSE(copy->GetAction().IsNull());

	// A copy placed inside its own source is not copied again.
	CVornicSceneNode* nested = root->CreateTreeCopy(nullptr, root, true);
	ASSERT_NE(nested, nullptr);
	EXPECT_EQ(ChildrenOf(nested).size(), 2u);
	// A, the deleted group, C and the nested copy. The first copy was made without a parent and is
	// not among them.
	EXPECT_EQ(ChildrenOf(root).size(), 4u);
}

// The copy tables pair originals with their copies by address: destroying a document empties them,
// so that no destroyed node stays listed (nor a later node at its address taken for it).
TEST_F(SceneNodes, TreeCopiesHandCharactersToTheCopiedStrings)
{
	CVornicTransformNode* root = Group();
	CVornicString3D* text = CVornicString3D::Create(m_doc);
	text->SetParent(root);
	CVornicChar3D* own = CVornicChar3D::Create(m_doc);
	// A character names its string by ID and not by pointer, so a plain copy of the field would
	// leave the new character owned by the original string.
	own->SetOwnerString3DID(text->ID());
	own->SetParent(text);
	// A character whose string stays outside the copied subtree is owned by no string in the copy.
	CVornicString3D* outside = CVornicString3D::Create(m_doc);
	CVornicChar3D* stray = CVornicChar3D::Create(m_doc);
	stray->SetOwnerString3DID(outside->ID());
	stray->SetParent(root);

	ASSERT_NE(root->CreateTreeCopy(nullptr, nullptr, true), nullptr);
	std::map<CVornicSceneNode*, CVornicSceneNode*> nodes;
	CVornicSceneNode::GetLastCopyData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nodes, nullptr);
	auto* textCopy = dynamic_cast<CVornicString3D*>(nodes[text]);
	auto* ownCopy = dynamic_cast<CVornicChar3D*>(nodes[own]);
	auto* strayCopy = dynamic_cast<CVornicChar3D*>(nodes[stray]);
	ASSERT_NE(textCopy, nullptr);
	ASSERT_NE(ownCopy, nullptr);
	ASSERT_NE(strayCopy, nullptr);
	EXPECT_EQ(ownCopy->OwnerString3DID(), textCopy->ID());
	// The owner is reset to the default ID, as keeping the old one would tie the copy to a string
	// that was not copied with it.
	EXPECT_TRUE(strayCopy->OwnerString3DID().IsDefault());
	// The originals keep their owners.
	EXPECT_EQ(own->OwnerString3DID(), text->ID());
	EXPECT_EQ(stray->OwnerString3DID(), outside->ID());
}

// The source tree lives in the document to be destroyed and its copy in m_doc, so the table's keys
// would be left dangling while its values stay valid.
TEST_F(SceneNodes, DestroyingADocumentEmptiesTheCopyTables)
{
	CVornicDocument* other = NewDocument();
	CVornicTransformNode* root = Group(nullptr, other);
	Group(root, other);
	ASSERT_NE(root->CreateTreeCopy(m_doc, nullptr, true), nullptr);
	std::map<CVornicSceneNode*, CVornicSceneNode*> nodes;
	CVornicSceneNode::GetLastCopyData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nodes, nullptr);
	ASSERT_EQ(nodes.size(), 2u);
	// Dropped from m_extra before the document is destroyed by hand. This fits as long as other is
	// the newest entry there.
	m_extra.pop_back();
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(other);
	// The map still holds two entries when passed in, so the call must also clear old content and
	// not just add to it.
	CVornicSceneNode::GetLastCopyData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nodes, nullptr);
	EXPECT_TRUE(nodes.empty());
}

TEST_F(SceneNodes, ResourceCopiesKeepSharingBetweenCopies)
{
	CVornicTransformNode* root = Group();
	CVornicTransformNode* first = Group(root);
	CVornicTransformNode* second = Group(root);
	CVornicTransform* shared = CVornicTransform::Create(m_doc);
	shared->LoadMatrix(Translation(2, 0, 0));
	first->SetLocalTransform(shared);
	second->SetLocalTransform(shared);

	CVornicSceneNode* copy = root->CreateTreeCopy(nullptr, nullptr, true);
	// The tree consists of groups, so there is no geometry to copy: the call returns false and
	// leaves the shared transforms in place.
	EXPECT_FALSE(copy->CreateReferencedResourcesCopy(nullptr, eEntityType_GEOMETRY, true));
	EXPECT_EQ(copy->LocalTransform(), root->LocalTransform());

	ASSERT_TRUE(copy->CreateReferencedResourcesCopy(nullptr, eEntityType_TRANSFORM, true));
	EXPECT_NE(copy->LocalTransform(), root->LocalTransform());
	std::vector<CVornicSceneNode*> copies = ChildrenOf(copy);
	ASSERT_EQ(copies.size(), 2u);
	EXPECT_NE(copies[0]->LocalTransform(), shared);
	// Two nodes that shared a transform before the pass share one new transform after it. The
	// table makes this work: the second node finds the copy already made for the first.
	EXPECT_EQ(copies[0]->LocalTransform(), copies[1]->LocalTransform());
	EXPECT_TRUE(SameMatrix(copies[0]->LocalMatrix(), Translation(2, 0, 0)));
	// The copied nodes have let go of the source transform; first and second remain as its users.
	EXPECT_EQ(shared->ReferenceCount(), 2);

	std::map<CVornicTransform*, CVornicTransform*> transforms;
	CVornicSceneNode::GetLastCopyData(nullptr, &transforms, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
	// One is the shared transform, the other is root's, which CreateTreeCopy created because root
	// had none.
	EXPECT_EQ(transforms.size(), 2u);
	EXPECT_EQ(transforms[shared], copies[0]->LocalTransform());

	// A second pass with reset starts a fresh table: only the copies' own transforms are in it.
	CVornicTransform* firstCopy = copies[0]->LocalTransform();
	ASSERT_TRUE(copy->CreateReferencedResourcesCopy(nullptr, eEntityType_TRANSFORM, true));
	CVornicSceneNode::GetLastCopyData(nullptr, &transforms, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
	EXPECT_EQ(transforms.size(), 2u);
	EXPECT_EQ(transforms.count(shared), 0u);
	EXPECT_EQ(transforms.count(firstCopy), 1u);
}

// A resources copy gives the objects of a tree private copies of their materials, geometries and
// decals, one copy per source within one operation, and each object its own decal placement.
TEST_F(SceneNodes, ResourceCopiesGiveObjectsTheirOwnMaterialsGeometriesAndDecals)
{
	CVornicTransformNode* root = Group();
	CVornic3DObject* a = Triangle(root);
	CVornic3DObject* b = Triangle(root);
	CVornicGeometry* geometry = a->Geometry();
	// Both objects now use one geometry, as they will one material and one decal, so the pass has
	// something to keep shared.
	b->SetGeometry(geometry);
	CVornicMaterial* material = CVornicMaterial::Create(m_doc);
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	for (CVornic3DObject* object : {a, b})
	{
		object->SetMaterial(material);
		object->SetDecal(decal);
	}
	// Setting the decal has already given the object a placement transform and texture
	// coordinates. They are kept here to be compared with the ones after the pass.
	CVornicTransform* placement = a->DecalTransform(nullptr);
	CVornicTextureCoordinatesTable* coordinates = a->DecalTextureCoordinatesTable(nullptr);
	ASSERT_NE(placement, nullptr);
	placement->LoadMatrix(Translation(0, 0, 5));

	// This runs on the original tree and not on a copy of it, so a and b themselves switch to the
	// new entities. The kinds to copy are combined in one mask.
	ASSERT_TRUE(root->CreateReferencedResourcesCopy(nullptr, eEntityType_MATERIAL | eEntityType_GEOMETRY | eEntityType_DECAL, true));
	ASSERT_NE(a->Material(), nullptr);
	EXPECT_NE(a->Material(), material);
	EXPECT_EQ(a->Material(), b->Material());
	ASSERT_NE(a->Geometry(), nullptr);
	EXPECT_NE(a->Geometry(), geometry);
	EXPECT_EQ(a->Geometry(), b->Geometry());
	ASSERT_NE(a->Decal(0), nullptr);
	EXPECT_NE(a->Decal(0), decal);
	EXPECT_EQ(a->Decal(0), b->Decal(0));
	std::vector<CVornic3DObject*> users;
	decal->List3DObjectsReferencingThisDecal(users);
	// Both objects moved to the copy, so the source decal must have lost them as users; stale
	// entries would still lead from it to objects that no longer show it.
	EXPECT_TRUE(users.empty());
	// Decal placements are copied per object, not shared.
	ASSERT_NE(a->DecalTransform(nullptr), nullptr);
	EXPECT_NE(a->DecalTransform(nullptr), placement);
	// The decal is shared by a and b but its placement is not, so moving it on one object leaves
	// the other alone.
	EXPECT_NE(a->DecalTransform(nullptr), b->DecalTransform(nullptr));
	EXPECT_TRUE(SameMatrix(a->DecalTransform(nullptr)->Matrix(), Translation(0, 0, 5)));
	EXPECT_NE(a->DecalTextureCoordinatesTable(nullptr), coordinates);
	EXPECT_NE(a->DecalTextureCoordinatesTable(nullptr), nullptr);
}

TEST_F(SceneNodes, CopiesTakeSavedHelpersAndInstancesTheirOwnTransform)
{
	CVornicTransformNode* root = Group();
	CVornicTransformNode* child = Group(root);
	child->SetLocalMatrix(Translation(0, 1, 0));
	root->SetLocalMatrix(Translation(4, 0, 0));
	CVornicPtr<CVornicBasicHelper> point(new CVornicHelper3DPoint(CVornic3DVertex(0, 0, 2)));
	root->AddNewHelper(point);
	// Of the three helpers the second is marked as not saved and should be missing from the
	// instance; the third must keep its flag for showing on selection.
	root->AddNewHelper(point)->SetIsSaved(false);
	root->AddNewHelper(point)->SetVisibleOnSelectionOnly(true);

	CVornicSceneNode* instance = root->CreateInstance(nullptr, nullptr);
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(instance->GetOriginalNode(), root);
	// The top node gets its own transform with the same matrix, so the instance can be moved
	// without moving its source. Its children still share theirs with the originals.
	EXPECT_NE(instance->LocalTransform(), root->LocalTransform());
	EXPECT_TRUE(SameMatrix(instance->LocalMatrix(), Translation(4, 0, 0)));
	// at() throws when there is no child, which fails the test instead of reading past the end.
	EXPECT_EQ(ChildrenOf(instance).at(0)->LocalTransform(), child->LocalTransform());

	std::vector<CVornicHelper*> helpers;
	instance->ListHelpers(helpers);
	ASSERT_EQ(helpers.size(), 2u);
	// The copied helpers are numbered 0 and 1, with no gap where the unsaved one was.
	EXPECT_EQ(helpers[0]->ID(), 0);
	EXPECT_EQ(helpers[1]->ID(), 1);
	EXPECT_TRUE(helpers[1]->VisibleOnSelectionOnly());
	EXPECT_EQ(dynamic_cast<CVornicHelper3DPoint*>(helpers[1]->BasicHelper())->Position(), CVornic3DVertex(0, 0, 2));
}

TEST_F(SceneNodes, ReplaceTakesOverPlaceAndChildren)
{
	CVornicTransformNode* parent = Group();
	CVornicTransformNode* old = Group(parent);
	old->SetName(L"Old");
	old->SetNodeTypePart();
	old->SetLocalMatrix(Translation(1, 1, 1));
	old->Hide();
	CVornicTransformNode* kid = Group(old);
	CVornicTransformNode* replacement = Group();

	// Called on the new node with the old one as argument. Name, node type, hidden state, parent,
	// transform and children pass over, and the old node ends up deleted and childless.
	replacement->ReplaceSceneNode(old);
	EXPECT_TRUE(old->IsDeleted());
	EXPECT_EQ(replacement->Name(), CVornicString(L"Old"));
	EXPECT_TRUE(replacement->IsPart());
	EXPECT_TRUE(replacement->IsHidden());
	EXPECT_EQ(replacement->Parent(false), parent);
	// The transform is taken over as the same entity, so anything else that shares it stays linked
	// to the replacement.
	EXPECT_EQ(replacement->LocalTransform(), old->LocalTransform());
	EXPECT_EQ(kid->Parent(false), replacement);
	EXPECT_EQ(ChildrenOf(replacement), std::vector<CVornicSceneNode*>{kid});
	EXPECT_EQ(old->ChildrenCount(), 0);
	// The old node keeps its entry in the parent's list, behind the new one's.
	EXPECT_EQ(ChildrenOf(parent), (std::vector<CVornicSceneNode*>{old, replacement}));
}

TEST_F(SceneNodes, ReferencedEntitiesThroughInstances)
{
	CVornicDocument* definition = NewDocument();
	CVornicTransformNode* placedRoot = Group(nullptr, definition);
	Group(placedRoot, definition);

	CVornicTransformNode* top = Group();
	// Two instances of one document, so that its nodes can be reached along two ways and a missing
	// check for duplicates would list four.
	Instance(definition, top);
	Instance(definition, top);
	CVornic3DObject* object = Triangle(top);
	CVornicMaterial* material = CVornicMaterial::Create(m_doc);
	object->SetMaterial(material);
	object->SetLocalMatrix(Translation(1, 0, 0));

	std::vector<CVornicEntity*> nodes;
	top->ListAllReferencedEntities(nodes, eEntityType_TRANSFORM_NODE);
	// The placed document's two nodes once, however many instances place it; top itself not.
	EXPECT_EQ(nodes.size(), 2u);
	EXPECT_EQ(std::count(nodes.begin(), nodes.end(), top), 0);

	std::vector<CVornicEntity*> materials;
	top->ListAllReferencedEntities(materials, eEntityType_MATERIAL);
	EXPECT_EQ(materials, std::vector<CVornicEntity*>{material});
	std::vector<CVornicEntity*> mixed;
	top->ListAllReferencedEntities(mixed, eEntityType_MATERIAL | eEntityType_GEOMETRY);
	// The filter is matched as one type, not as a mask: two types combined give nothing, although
	// both kinds are present below top.
	EXPECT_TRUE(mixed.empty());
	std::vector<CVornicEntity*> transforms;
	top->ListAllReferencedEntities(transforms, eEntityType_TRANSFORM);
	// Just the object has had a local matrix set; the nodes without a transform add no null
	// entries.
	EXPECT_EQ(transforms, std::vector<CVornicEntity*>{object->LocalTransform()});

	// Scene nodes below: instances, groups and the object, but no line paths or B-splines.
	CVornicBSpline::Create(m_doc)->SetParent(top);
	CVornicLinePath::Create(m_doc)->SetParent(top);
	std::vector<CVornicSceneNode*> below;
	top->ListAllReferencedSceneNodes(below);
	// Two instances, the two groups of the placed document and the object make five.
	EXPECT_EQ(below.size(), 5u);
}

TEST_F(SceneNodes, VisibleVerticesAndHiddenSubtrees)
{
	CVornicTransformNode* group = Group();
	// A group has no vertices of its own, so the answer depends on what lies below it, here an
	// object two levels down.
	EXPECT_FALSE(group->HasVisibleVerticies());
	CVornic3DObject* object = Triangle(Group(group));
	EXPECT_TRUE(group->HasVisibleVerticies());
	group->Hide();
	EXPECT_FALSE(group->HasVisibleVerticies());
	group->UnHide();
	object->MarkAsDeleted(true);
	EXPECT_FALSE(group->HasVisibleVerticies());

	// An instance shows what its placed document shows.
	CVornicDocument* definition = NewDocument();
	CVornicTransformNode* placedRoot = Group(nullptr, definition);
	CVornicTransformNode* holder = Group();
	Instance(definition, holder);
	EXPECT_FALSE(holder->HasVisibleVerticies());
	// The triangle is added after the first query, so the second answer must come from the placed
	// document's present state and not from a remembered one.
	Triangle(placedRoot);
	EXPECT_TRUE(holder->HasVisibleVerticies());
}

TEST_F(SceneNodes, DistanceToAPlaneMergesTies)
{
	CVornic3DVertex origin(0, 0, 0);
	CVornic3DVertex up(0, 0, 1);
	CVornicMatrix identity;
	// Two lowest used vertices at exactly z = 1; an unused vertex lower still.
	CVornicTransformNode* group = Group();
	// The polygon uses vertices 0, 1 and 2, so the one at z = -9 must not count. The two at z = 1
	// tie and are merged into their mean: x = (0 + 2) / 2 = 1, with a count of 2.
	CVornic3DObject* object = Object({{0, 0, 1}, {2, 0, 1}, {0, 0, 4}, {9, 9, -9}}, {{0, 1, 2}}, group);
	CVornic3DVertex closest;
	int count = 0;
	EXPECT_EQ(group->ComputeDistanceToPlane(origin, up, identity, &closest, &count), 1.0);
	EXPECT_EQ(closest, CVornic3DVertex(1, 0, 1));
	EXPECT_EQ(count, 2);

	// Transforms along the way and the caller's matrix carry the points.
	object->SetLocalMatrix(Translation(0, 0, -3));
	CVornicMatrix lift = Translation(0, 0, 10);
	// The vertex height 1 is lowered by 3 and lifted by 10, giving 8. Null is accepted for both
	// outputs.
	EXPECT_EQ(group->ComputeDistanceToPlane(origin, up, lift, nullptr, nullptr), 8.0);

	object->Hide();
	closest = CVornic3DVertex(5, 5, 5);
	EXPECT_EQ(object->ComputeDistanceToPlane(origin, up, identity, &closest, &count), kFarAway);
	// When nothing counts, this form leaves the caller's point untouched, so it must not be read
	// unless the distance shows a hit.
	EXPECT_EQ(closest, CVornic3DVertex(5, 5, 5));
	object->UnHide();

	// The path form leaves out fixed end nodes on request.
	std::vector<CVornicNodePath> paths{object->NodePathToRoot(true)};
	// The distance is signed: the vertices at 1 - 3 = -2 lie below the plane.
	EXPECT_EQ(CVornicSceneNode::ComputeDistanceToPlane(paths, origin, up, &closest, &count, false), -2.0);
	object->Fix();
	EXPECT_EQ(CVornicSceneNode::ComputeDistanceToPlane(paths, origin, up, &closest, &count, true), kFarAway);
	// Unlike the form called on a node, the path form overwrites its outputs when nothing counts:
	// the point becomes the origin and the count 1.
	EXPECT_EQ(closest, CVornic3DVertex(0, 0, 0));
	EXPECT_EQ(count, 1);

	// A line path counts its samples at t = 0, 0.05, ... 0.95: a segment going down by 1 is met
	// at its sample 0.95, never at its end.
	CVornicLinePath* line = CVornicLinePath::Create(m_doc);
	line->SetBasicPath(new CVornicBasicPathLineSegment(CVornicNormal(CVornic3DVertex(0, 0, 0), up), CVornicNormal(CVornic3DVertex(0, 0, -1), up)));
	// The expected height is taken from the path itself, so the test does not depend on how the
	// segment maps its parameter. The two assertions confirm that the height falls all the way, so
	// a sample beyond 0.95 would give a lower result and be noticed.
	const double lowest = line->BasicPath()->Evaluate(0.95, true).Z();
	ASSERT_LT(lowest, line->BasicPath()->Evaluate(0.9, true).Z());
	ASSERT_GT(lowest, line->BasicPath()->Evaluate(0.999, true).Z());
	EXPECT_NEAR(line->ComputeDistanceToPlane(origin, up, identity, &closest, &count), lowest, 1e-9);
	EXPECT_NEAR(closest.Z(), lowest, 1e-9);
	EXPECT_EQ(count, 1);

	// A light source counts as its origin.
	CVornicLightSource* lamp = CVornicLightSource::Create(m_doc, true);
	// The plane is z = 0 with its normal upwards, so the distance of a point is its z, found in
	// the matrix at row 2, column 3.
	EXPECT_EQ(lamp->ComputeDistanceToPlane(origin, up, identity, &closest, &count), lamp->LocalMatrix().M(2, 3));
	EXPECT_EQ(count, 1);

	// A camera counts as its origin; a VR camera as the corners of its box, four of them lowest.
	CVornicCamera* camera = CVornicCamera::Create(m_doc);
	const double height = camera->LocalMatrix().M(2, 3);
	EXPECT_EQ(camera->ComputeDistanceToPlane(origin, up, identity, &closest, &count), height);
	EXPECT_EQ(count, 1);
	camera->SetVRCameraFlag(true);
	// The lowest face of the box lies 0.5 below the camera's origin, and its four corners tie.
	EXPECT_EQ(camera->ComputeDistanceToPlane(origin, up, identity, &closest, &count), height - 0.5);
	EXPECT_EQ(count, 4);
	// The mean of the corners' y values. They are floats widened to double, and -1.9f differs from
	// -1.9 by more than the tolerance of 1e-12, so the expected value has to be widened in the
	// same way.
	EXPECT_NEAR(closest.Y(), (static_cast<double>(-1.9f) + static_cast<double>(0.1f)) / 2, 1e-12);

	int n = 3;
	int total = 1;
	double minimum = 2;
	double d = 2;
	CVornic3DVertex point(4, 0, 0);
	CVornic3DVertex mean(0, 0, 0);
	// The distance equals the minimum, so the points are merged by weight: (0 * 1 + 4 * 3) / 4 =
	// 3, and the total becomes 1 + 3 = 4.
	FindClosestVertexAndMinimumDistance(d, minimum, point, mean, n, total);
	EXPECT_EQ(mean, CVornic3DVertex(3, 0, 0));
	EXPECT_EQ(total, 4);
}

TEST_F(SceneNodes, NearestCommonParent)
{
	CVornicTransformNode* r = Group();
	CVornicTransformNode* a = Group(r);
	CVornicTransformNode* b = Group(a);
	CVornicTransformNode* c = Group(a);
	// Paths run from the root down, here r, a, b and r, a, c, so the common part is a shared
	// beginning.
	const CVornicNodePath rab = b->NodePathToRoot(true);
	const CVornicNodePath rac = c->NodePathToRoot(true);

	EXPECT_TRUE(CVornicSceneNode::NearestCommonParent({}).IsEmpty());
	a->SetNodeTypeAssembly();
	// An assembly is kept as the result, in contrast to the plain node below.
	EXPECT_EQ(CVornicSceneNode::NearestCommonParent({rab, rac}).Nodes(), (std::vector<CVornicSceneNode*>{r, a}));
	// A plain grouping node with a parent of its own gives way to that parent.
	a->SetNodeType(eNodeType_TRANSFORM);
	EXPECT_EQ(CVornicSceneNode::NearestCommonParent({rab, rac}).Nodes(), std::vector<CVornicSceneNode*>{r});
	// The common node of a single path is its own end, b. As a plain node it gives way to a, and
	// the step is taken once: a is plain too, yet it stays.
	EXPECT_EQ(CVornicSceneNode::NearestCommonParent({rab}).Nodes(), (std::vector<CVornicSceneNode*>{r, a}));
	// A path that ends above the others: its end node is the common one.
	a->SetNodeTypeAssembly();
	// Both orders are tried, since the shorter path may come first or last and must end the
	// comparison either way.
	EXPECT_EQ(CVornicSceneNode::NearestCommonParent({rab, a->NodePathToRoot(true)}).Nodes(), (std::vector<CVornicSceneNode*>{r, a}));
	EXPECT_EQ(CVornicSceneNode::NearestCommonParent({a->NodePathToRoot(true), rab}).Nodes(), (std::vector<CVornicSceneNode*>{r, a}));
	// Separate trees share nothing.
	EXPECT_TRUE(CVornicSceneNode::NearestCommonParent({rab, Group()->NodePathToRoot(true)}).IsEmpty());
}

TEST_F(SceneNodes, VisitorWalksFromANode)
{
	CVornicTransformNode* group = Group();
	Triangle(group);
	// The second triangle sits one group deeper, so the totals of 6 vertices and 2 polygons
	// require the walk to go below the first level.
	Triangle(Group(group));
	long vertices = 0;
	long polygons = 0;
	long polylines = 0;
	group->VerticesAndPolygonsAndPolyLinesCount(vertices, polygons, polylines);
	EXPECT_EQ(vertices, 6);
	EXPECT_EQ(polygons, 2);
	EXPECT_EQ(polylines, 0);

	std::vector<CVornicSceneNode*> removed;
	CVornicTransformNode* emptied = Group(group);
	// A group whose one child is deleted counts as empty. The group is listed as removed, but
	// neither its deleted child nor the group that holds a triangle is.
	Group(emptied)->MarkAsDeleted(true);
	group->CleanUpTree(removed);
	EXPECT_EQ(removed, std::vector<CVornicSceneNode*>{emptied});
}

} // namespace
} // namespace SceneNodeTest
