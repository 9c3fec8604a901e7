/*
 * Checks transforms as shared entities and the placement that scene nodes derive from them. A
 * transform holds a matrix and a uniformization matrix, and keeps a reference count and the IDs of
 * the nodes using it, which SetLocalTransform updates on both the old and the new transform. World
 * matrices are then products of local matrices from the root down, continued through document
 * instances. Derived transforms are created in the container's temporary document, so the tests
 * compare documents as well as matrices. Record tests write to a memory archive and read the bytes
 * back, including layouts of older file versions.
 */
#include "SceneNodeFixture.h"

#include "VornicArchiveBase.h"
#include "VornicBoundingBox.h"
#include "VornicLight.h"

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace SceneNodeTest
{
namespace
{

// Read row by row, this takes (1, 0, 0) to (0, 1, 0). Translations sit in the last column, so the
// product with a translation depends on the order of the factors.
CVornicMatrix Rotation90AboutZ()
{
	return CVornicMatrix(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

TEST_F(SceneNodes, TransformMatrixOperations)
{
	CVornicTransform* t = CVornicTransform::Create(m_doc);
	EXPECT_TRUE(t->IsIdentity());
	EXPECT_TRUE(t->UniformizationMatrix().IsIdentity());
	EXPECT_EQ(t->ReferenceCount(), 0);
	EXPECT_TRUE(t->ReferencingNodes().empty());
	EXPECT_EQ(t->EntityTypeName(), CVornicString(L"Transform"));
	EXPECT_EQ(t->EntityType(), 0x40);

	// Products keep their side; null or a near-identity other leaves the matrix exactly alone.
	const CVornicMatrix start = Translation(1, 2, 3);
	// The rotation on the right leaves the translation at (1, 2, 3); on the left it turns it into
	// (-2, 1, 3). The last of the three checks confirms that the two products differ, without
	// which the first two could not tell one side from the other.
	CVornicTransform* rotation = CVornicTransform::Create(m_doc);
	rotation->LoadMatrix(Rotation90AboutZ());
	t->LoadMatrix(start);
	t->MultiplyBy(rotation);
	EXPECT_TRUE(SameMatrix(t->Matrix(), start * Rotation90AboutZ()));
	t->LoadMatrix(start);
	t->MultiplyFromLeftBy(rotation);
	EXPECT_TRUE(SameMatrix(t->Matrix(), Rotation90AboutZ() * start));
	EXPECT_FALSE(SameMatrix(start * Rotation90AboutZ(), Rotation90AboutZ() * start));

	CVornicTransform* nearIdentity = CVornicTransform::Create(m_doc);
	nearIdentity->SetM(0, 3, 1e-10);
	t->LoadMatrix(start);
	// The calls are chained, so each must return the transform even when its argument is null.
	t->MultiplyBy(nullptr)->MultiplyBy(nearIdentity)->MultiplyFromLeftBy(nearIdentity);
	// The elements are compared for exact equality: had the product with 1e-10 been taken, M(0, 3)
	// would be 1.0000000001 instead of 1.
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(t->M(i), start.M(i / 4, i % 4)) << i;
	// Just outside the tolerance the product is taken.
	nearIdentity->SetM(0, 3, 1e-8);
	t->MultiplyBy(nearIdentity);
	EXPECT_NE(t->M(0, 3), start.M(0, 3));

	// With values 0 to 15, each element shows the index it was loaded from. Load fills row by row,
	// so M(0, 3) is 3; LoadTranspose takes the same element from index 12.
	double values[16];
	for (int i = 0; i < 16; ++i)
		values[i] = i;
	t->Load(values);
	EXPECT_EQ(t->M(0, 3), 3);
	EXPECT_EQ(t->M(7), 7);
	t->LoadTranspose(values);
	EXPECT_EQ(t->M(0, 3), 12);
	CVornic3DVertex v(4, 5, 6);
	// Replaces the whole matrix instead of multiplying onto it: nothing of the values loaded
	// before remains.
	t->Translation(v);
	EXPECT_TRUE(SameMatrix(t->Matrix(), Translation(4, 5, 6)));

	t->SetUniformizationMatrix(Rotation90AboutZ());
	CVornicTransformData data = t->TransformData();
	EXPECT_TRUE(data == t->TransformData());
	// The matrices still agree here, so the inequality shows that the comparison also covers the
	// uniformization matrix.
	data.m_uniformizationMatrix = CVornicMatrix();
	EXPECT_TRUE(data != t->TransformData());
	// The reset has to clear both matrices, which is why a uniformization matrix was set
	// beforehand.
	t->ResetToIdentity();
	EXPECT_TRUE(t->IsIdentity());
	EXPECT_TRUE(t->UniformizationMatrix().IsIdentity());
	t->SetTransformData(CVornicTransformData(Translation(1, 0, 0), Rotation90AboutZ()));
	EXPECT_TRUE(SameMatrix(t->UniformizationMatrix(), Rotation90AboutZ()));

	// Inverse and transpose are new temporary transforms; the source is unchanged.
	CVornicDocument* temporary = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicTransform* inverse = t->Inverse();
	EXPECT_EQ(inverse->Document(), temporary);
	EXPECT_TRUE(SameMatrix(inverse->Matrix(), Translation(-1, 0, 0)));
	EXPECT_TRUE(SameMatrix(t->Transpose()->Matrix(), Translation(1, 0, 0).Transpose()));
	EXPECT_TRUE(SameMatrix(t->Matrix(), Translation(1, 0, 0)));
}

TEST_F(SceneNodes, TransformCopyTakesNamesAndMatrixOnly)
{
	CVornicTransform* t = CVornicTransform::Create(m_doc);
	t->SetName(L"Placement");
	t->SetDisplayName(L"Shown");
	t->LoadMatrix(Translation(1, 2, 3));
	t->SetUniformizationMatrix(Rotation90AboutZ());
	// Gives the source a user and thereby a reference, so the empty user list and the zero count
	// of the copy are real differences from its source.
	Group()->SetLocalTransform(t);
	// A null document means the temporary one; the last check passes m_doc and gets the copy
	// there.
	CVornicTransform* copy = t->CreateCopy(nullptr);
	EXPECT_EQ(copy->Document(), CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument());
	EXPECT_EQ(copy->Name(), CVornicString(L"Placement"));
	EXPECT_EQ(copy->DisplayName(), CVornicString(L"Shown"));
	EXPECT_TRUE(SameMatrix(copy->Matrix(), t->Matrix()));
	EXPECT_TRUE(copy->UniformizationMatrix().IsIdentity());
	EXPECT_EQ(copy->ReferenceCount(), 0);
	EXPECT_TRUE(copy->ReferencingNodes().empty());
	EXPECT_EQ(t->CreateCopy(m_doc)->Document(), m_doc);
}

TEST_F(SceneNodes, TransformUsersAndTheObjectsTheyPlace)
{
	CVornicTransform* shared = CVornicTransform::Create(m_doc);
	CVornicTransformNode* first = Group();
	CVornicTransformNode* second = Group();
	CVornic3DObject* object = Triangle(first);
	second->AddChild(object);
	first->SetLocalTransform(shared);
	second->SetLocalTransform(shared);
	object->SetLocalTransform(shared);
	// One reference for each SetLocalTransform call, whether the user is a group or an object.
	EXPECT_EQ(shared->ReferenceCount(), 3);

	// The list goes in already holding the object and must come out with exactly two entries,
	// although the transform has three users.
	std::vector<CVornic3DObject*> objects{object};
	shared->ListAll3DObjectsThisTransformAffect(objects);
	EXPECT_EQ(objects, (std::vector<CVornic3DObject*>{object, object}));

	// Light sources: those below the users, then a user that is one itself; each once.
	CVornicLightSource* below = CVornicLightSource::Create(m_doc, false);
	below->SetParent(first);
	CVornicLightSource* user = CVornicLightSource::Create(m_doc, false);
	user->SetLocalTransform(shared);
	user->AddChild(below);
	std::vector<CVornicLightSource*> lights;
	shared->ListAllLightSourcesThisTransformAffect(lights);
	EXPECT_EQ(lights, (std::vector<CVornicLightSource*>{below, user}));
	// Takes the light source out of the users again, so that the counts below concern just the two
	// groups and the object.
	user->SetLocalTransform(nullptr);

	// Marks second alone. The object added below it stays live, so leaving out deleted users gives
	// two of three; had the mark spread to the object, just one would remain.
	second->MarkAsDeletedNoTraversal(true);
	std::vector<CVornicSceneNode*> users;
	shared->ListSceneNodesReferencingThisTransform(users, true);
	EXPECT_EQ(users.size(), 2u);
	users.clear();
	shared->ListSceneNodesReferencingThisTransform(users, false);
	EXPECT_EQ(users.size(), 3u);

	// Replacing counts one reference down on the old transform and up on the new.
	object->SetLocalTransform(nullptr);
	EXPECT_EQ(shared->ReferenceCount(), 2);
	EXPECT_EQ(object->LocalTransform(), nullptr);
	// A node without a transform reports an identity local matrix, so callers need no null check
	// to read it.
	EXPECT_TRUE(object->LocalMatrix().IsIdentity());
}

TEST_F(SceneNodes, TransformRecordRoundTrip)
{
	CVornicTransform* t = CVornicTransform::Create(m_doc);
	t->LoadMatrix(Translation(1, 2, 3));
	t->SetUniformizationMatrix(Rotation90AboutZ());
	CVornicTransformNode* user = Group();
	user->SetLocalTransform(t);
	// Raises the count without adding a user. The count of 2 and the single user ID must both
	// survive the round trip, which shows that the count is stored in the record and not derived
	// from the list.
	t->IncrementReferenceCount();

	MemoryArchive writer(false);
	ASSERT_TRUE(t->WriteIntoArchive(&writer));
	CVornicTransform read;
	MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(read.ReadFromArchive(&reader));
	// A reader that stops early would leave bytes behind and misplace whatever follows the record
	// in a larger archive.
	EXPECT_EQ(reader.RemainingBytes(), 0u);
	EXPECT_TRUE(SameMatrix(read.Matrix(), t->Matrix()));
	EXPECT_TRUE(SameMatrix(read.UniformizationMatrix(), Rotation90AboutZ()));
	EXPECT_EQ(read.ReferenceCount(), 2);
	ASSERT_EQ(read.ReferencingNodes().size(), 1u);
	EXPECT_EQ(*read.ReferencingNodes().begin(), user->ID());

	// A record cut inside its user IDs fails.
	std::vector<uint8_t> cut = writer.Bytes();
	cut.resize(cut.size() - 2);
	CVornicTransform broken;
	MemoryArchive short_(true, cut);
	EXPECT_FALSE(broken.ReadFromArchive(&short_));
}

// An older transform record: entity part, matrix, [uniformization matrix], count, the IDs given.
std::vector<uint8_t> OldRecord(CVornicTransform& t, bool uniformization, const std::vector<CVornicID>& ids)
{
	MemoryArchive writer(false);
	writer.SetVersion(11005);
	// The qualified call writes the entity part alone and bypasses the transform's own current
	// layout. EXPECT is used since ASSERT needs a function returning void.
	EXPECT_TRUE(t.CVornicEntity::WriteIntoArchive(&writer));
	CVornicMatrix matrix = Translation(4, 0, 0);
	matrix.WriteIntoArchive(&writer);
	if (uniformization)
		Rotation90AboutZ().WriteIntoArchive(&writer);
	// The reference count comes first, then the number of IDs, then the IDs themselves.
	writer.WriteInt(1);
	writer.WriteInt(static_cast<unsigned int>(ids.size()));
	for (CVornicID id : ids)
		id.WriteIntoArchive(&writer);
	return writer.Bytes();
}

// Two versions are in play: the archive version stays at 11005 for writing and reading, while the
// file version set for the read decides which layout is expected.
TEST_F(SceneNodes, TransformRecordOfOlderFiles)
{
	CVornicTransform source;
	const CVornicID user = Group()->ID();
	struct Case
	{
		unsigned int fileVersion;
		bool uniformization;
		size_t usersKept; // of {default ID, user}
	};
	// The cases sit on both sides of two boundaries. From 10009 on, the record has a
	// uniformization matrix. Up to 10014 the default ID is dropped from the users, leaving one of
	// two; at 10015 both are kept.
	const Case cases[] = {{10008, false, 1}, {10009, true, 1}, {10014, true, 1}, {10015, true, 2}};
	for (const Case& test : cases)
	{
		const std::vector<uint8_t> bytes = OldRecord(source, test.uniformization, {CVornicID(), user});
		CVornicTransform read;
		{
			// The inner block ends the life of this object before the checks and before the next
			// case sets another version.
			OldFileRead file(test.fileVersion);
			MemoryArchive reader(true, bytes);
			reader.SetVersion(11005);
			ASSERT_TRUE(read.ReadFromArchive(&reader)) << test.fileVersion;
			// Reading a matrix that is absent, or skipping one that is present, would shift
			// everything after it; the leftover count exposes that.
			EXPECT_EQ(reader.RemainingBytes(), 0u) << test.fileVersion;
		}
		EXPECT_TRUE(SameMatrix(read.Matrix(), Translation(4, 0, 0)));
		EXPECT_EQ(read.UniformizationMatrix().IsIdentity(), !test.uniformization) << test.fileVersion;
		EXPECT_EQ(read.ReferencingNodes().size(), test.usersKept) << test.fileVersion;
	}
}

TEST_F(SceneNodes, TemporaryTransformsAreCopiedIntoTheNodesDocument)
{
	CVornicDocument* temporary = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicTransform* scratch = CVornicTransform::Create(temporary);
	scratch->LoadMatrix(Translation(0, 0, 7));
	CVornicTransformNode* node = Group();
	node->SetLocalTransform(scratch);
	ASSERT_NE(node->LocalTransform(), nullptr);
	EXPECT_NE(node->LocalTransform(), scratch);
	EXPECT_EQ(node->LocalTransform()->Document(), m_doc);
	EXPECT_TRUE(SameMatrix(node->LocalMatrix(), Translation(0, 0, 7)));
	// The node refers to the copy, so the scratch transform gains no reference.
	EXPECT_EQ(scratch->ReferenceCount(), 0);

	// Here node and transform share the temporary document, so no copy is needed and the node
	// takes the scratch transform itself.
	CVornicTransformNode* temporaryNode = CVornicTransformNode::Create(temporary);
	temporaryNode->SetLocalTransform(scratch);
	EXPECT_EQ(temporaryNode->LocalTransform(), scratch);
	// This node lives in the container's temporary document and not in m_doc, so the test removes
	// it itself.
	CVornicEntity::Destroy(temporaryNode);
}

TEST_F(SceneNodes, WorldMatricesThroughParentsAndPaths)
{
	CVornicTransformNode* top = Group();
	CVornicTransformNode* middle = Group(top);
	CVornicTransformNode* node = Group(middle);
	top->SetLocalMatrix(Translation(1, 0, 0));
	middle->SetLocalMatrix(Translation(0, 2, 0));
	node->SetLocalMatrix(Translation(0, 0, 3));

	EXPECT_TRUE(SameMatrix(node->LocalToWorldMatrix(true), Translation(1, 2, 3)));
	// With false the node's own matrix is left out and the product ends at its parent, so z stays
	// 0.
	EXPECT_TRUE(SameMatrix(node->LocalToWorldMatrix(false), Translation(1, 2, 0)));
	CVornicTransform* world = node->CalculateTransform();
	EXPECT_EQ(world->Document(), CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument());
	EXPECT_TRUE(SameMatrix(world->Matrix(), Translation(1, 2, 3)));
	EXPECT_TRUE(SameMatrix(node->CalculateTransformIncluding(CVornicMatrix()), Translation(1, 2, 3)));
	// The extra matrix is applied from the left, outside the whole chain: the result has its
	// translation at (-2, 1, 3). The overloads for a transform and for a matrix must agree.
	CVornicTransform* outer = CVornicTransform::Create(m_doc);
	outer->LoadMatrix(Rotation90AboutZ());
	EXPECT_TRUE(SameMatrix(node->CalculateTransformIncluding(outer)->Matrix(), Rotation90AboutZ() * Translation(1, 2, 3)));
	EXPECT_TRUE(SameMatrix(node->CalculateTransformIncluding(Rotation90AboutZ()), Rotation90AboutZ() * Translation(1, 2, 3)));

	// Products along explicit lists; null entries and missing transforms count as identity.
	EXPECT_TRUE(CVornicSceneNode::ComputeNodePathFinalTransform({}).IsIdentity());
	// The pre-final product leaves out the last node, so nothing remains of a path with one node.
	EXPECT_TRUE(CVornicSceneNode::ComputeNodePathPreFinalTransform({node}).IsIdentity());
	// The list alone decides, not the parent links: middle is missing from it, so its y of 2 does
	// not appear.
	EXPECT_TRUE(SameMatrix(CVornicSceneNode::ComputeNodePathFinalTransform({top, nullptr, Group(), node}), Translation(1, 0, 3)));

	// A transform shared by two nodes moves both.
	CVornicTransformNode* twin = Group();
	twin->SetLocalTransform(middle->LocalTransform());
	// Writes into the shared transform instead of giving twin a new one, so middle moves along and
	// the y of node's world matrix goes from 2 to 5.
	twin->SetLocalMatrix(Translation(0, 5, 0));
	EXPECT_TRUE(SameMatrix(node->LocalToWorldMatrix(true), Translation(1, 5, 3)));

	// Through an instance: the placed root's world matrix includes the instance's.
	CVornicDocument* definition = NewDocument();
	CVornicTransformNode* placed = Group(nullptr, definition);
	placed->SetLocalMatrix(Translation(0, 0, 1));
	CVornicDocumentInstance* instance = Instance(definition, node);
	instance->SetLocalMatrix(Translation(10, 0, 0));
	// The instance hangs below node at (1, 5, 3), adds 10 in x, and the placed root adds 1 in z.
	EXPECT_TRUE(SameMatrix(placed->LocalToWorldMatrix(true), Translation(11, 5, 4)));
	// ... while CalculateTransform stays inside the node's own document.
	EXPECT_TRUE(SameMatrix(placed->CalculateTransform()->Matrix(), Translation(0, 0, 1)));
}

TEST_F(SceneNodes, PivotAndBoxes)
{
	// A 2 x 1 x 1 box centred at (5, 0, 0), below a root without transform.
	CVornicTransformNode* root = Group();
	// One triangle is enough, as its first two vertices are opposite corners of the box.
	CVornic3DObject* box = Object({{4, -0.5, -0.5}, {6, 0.5, 0.5}, {4, 0.5, -0.5}}, {{0, 1, 2}}, root);
	CVornicBoundingBox bounds = root->BoundingBox(false, 0);
	ASSERT_TRUE(bounds.IsValid());
	EXPECT_EQ(bounds.Center(), CVornic3DVertex(5, 0, 0));

	// The default pivot sits at the centre of the box and is scaled evenly on the three axes.
	const CVornicMatrix expected = Translation(5, 0, 0) * CVornicMatrix::CreateScalling(2.1, 2.1, 2.1);
	EXPECT_TRUE(SameMatrix(root->GetPivotGlobalTransform(), expected));
	// With the default switched off, the stored pivot is returned as it is, without centre or
	// scale.
	root->SetPivotDefault(false);
	root->SetPivoteTransform(Translation(0, 1, 0));
	EXPECT_TRUE(SameMatrix(root->GetPivotGlobalTransform(), Translation(0, 1, 0)));

	// Fixing and unfixing convert the pivot between the node's space and world space.
	root->SetLocalMatrix(Translation(0, 0, 4));
	const CVornicMatrix relative = root->PivoteTransform();
	// Fixing puts the node's matrix in front of the pivot and the box centre behind it: (0, 0, 4),
	// (0, 1, 0) and (5, 0, 0) add up to (5, 1, 4).
	root->FixPivot(true);
	EXPECT_TRUE(root->IsPivotFixed());
	EXPECT_TRUE(SameMatrix(root->PivoteTransform(), Translation(0, 0, 4) * relative * Translation(5, 0, 0)));
	EXPECT_TRUE(SameMatrix(root->GetPivotGlobalTransform(), root->PivoteTransform() * CVornicMatrix::CreateScalling(2.1, 2.1, 2.1)));
	// Fixing a fixed pivot must change nothing. A second conversion would leave a remainder after
	// the single unfixing below, and the relative matrix would not come back.
	root->FixPivot(true);
	root->FixPivot(false);
	EXPECT_FALSE(root->IsPivotFixed());
	EXPECT_TRUE(SameMatrix(root->PivoteTransform(), relative));

	// Boxes: the own transform on request, hidden and deleted children left out.
	EXPECT_EQ(root->BoundingBox(true, 0).Center(), CVornic3DVertex(5, 0, 4));
	box->Hide();
	// With no visible content the box is invalid, not a zero box at the origin, so callers must
	// test IsValid before using it.
	EXPECT_FALSE(root->BoundingBox(false, 0).IsValid());
	box->UnHide();
	// A hidden group hides the visible content below it.
	CVornicTransformNode* group = Group(root);
	box->SetParent(group);
	group->Hide();
	EXPECT_FALSE(root->BoundingBox(false, 0).IsValid());
	group->UnHide();
	EXPECT_TRUE(root->BoundingBox(false, 0).IsValid());
	box->SetLocalMatrix(Translation(-5, 0, 0));
	// The child's own transform moves the centre from x = 5 to 0. The root's z of 4 is absent, as
	// its transform was not asked for.
	EXPECT_EQ(root->BoundingBox(false, 0).Center(), CVornic3DVertex(0, 0, 0));
}

} // namespace
} // namespace SceneNodeTest
